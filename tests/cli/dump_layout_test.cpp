// quillmark-cli dump-layout, run as its own process on PDF files generated here.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "tests/support/pdf_builder.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace quillmark {
namespace {

namespace fs = std::filesystem;

struct RunResult {
    int status = -1;
    std::vector<std::string> lines;  // standard output
    std::string errors;              // standard error
};

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// The value of one field of a JSON Lines object as printed by the dump commands (numbers and
// strings without escapes are all these tests read).
std::string field(const std::string& line, const std::string& key) {
    const std::string marker = "\"" + key + "\":";
    const auto at = line.find(marker);
    if (at == std::string::npos) return "<missing>";
    auto start = at + marker.size();
    if (line[start] == '"') {
        const auto end = line.find('"', start + 1);
        return line.substr(start + 1, end - start - 1);
    }
    const auto end = line.find_first_of(",}", start);
    return line.substr(start, end - start);
}

// Each test gets a program directory of its own: a copy of quillmark-cli with the shipped
// resources linked beside it, so it can hold its own "Settings.ini".
class DumpLayout : public ::testing::Test {
protected:
    void SetUp() override {
        programDir_ = dir_.file("program");
        fs::create_directory(programDir_);
        for (const auto& entry : fs::directory_iterator(QUILLMARK_PROGRAM_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name == "quillmark-cli") {
                fs::copy_file(entry.path(), programDir_ + "/" + name);
            } else if (name == "config.ini" || name == "config.lst" || name == "pdfrc" || name == "Resource") {
                fs::create_symlink(entry.path(), programDir_ + "/" + name);
            }
        }
    }

    void writeSettings(const std::string& text) const { dir_.write("program/Settings.ini", text); }

    RunResult run(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {programDir_ + "/quillmark-cli", "dump-layout"});
        const std::string out = dir_.file("stdout.txt");
        const std::string err = dir_.file("stderr.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        RunResult result;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        result.lines = splitLines(test::readFile(out));
        result.errors = test::readFile(err);
        return result;
    }

    test::TempDir dir_;
    std::string programDir_;
};

std::string twoPages() {
    test::PdfBuilder pdf;
    const int helvetica = pdf.addStandardFont("Helvetica");
    for (const char* text : {"(One)", "(Two)"}) {
        test::PdfPage page;
        page.fonts = {{"F1", helvetica}};
        page.content = std::string("BT /F1 12 Tf 72 700 Td ") + text + " Tj ET";
        pdf.addPage(page);
    }
    return pdf.build();
}

TEST_F(DumpLayout, OpensProtectedFilesWithThePasswordFile) {
    const std::string plain = dir_.write("plain.pdf", twoPages());
    const std::string locked = dir_.file("locked.pdf");
    ASSERT_TRUE(test::encryptPdf(plain, locked, "view", "master"));
    for (const std::string& passwords : {std::string("master\n"), std::string("\nview\n"), std::string("\r\nview\r\n")}) {
        const RunResult result = run({locked, "--password-file", dir_.write("passwords.txt", passwords)});
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(field(result.lines.at(0), "type"), "page");
    }
    const RunResult wrong = run({locked, "--password-file", dir_.write("passwords.txt", "nope\nnope\n")});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.errors.find("cannot open"), std::string::npos) << wrong.errors;
}

TEST_F(DumpLayout, ErrorsAreOneLineAndExitStatusOne) {
    const std::string pdf = dir_.write("two.pdf", twoPages());
    const std::string notPdf = dir_.write("notes.txt", "no PDF here");
    const std::vector<std::vector<std::string>> cases = {
        {},
        {dir_.file("missing.pdf")},
        {notPdf},
        {pdf, "--pages", "x"},
        {pdf, "--pages", "2-1"},
        {pdf, "--pages", "0-1"},
        {pdf, "--pages", "3-4"},
        {pdf, "--pages"},
        {pdf, "--password-file", dir_.file("missing.txt")},
        {pdf, "--colour"},
        {pdf, pdf},
    };
    for (const auto& arguments : cases) {
        const RunResult result = run(arguments);
        const std::string shown = arguments.empty() ? "(none)" : arguments.back();
        EXPECT_EQ(result.status, 1) << shown;
        EXPECT_TRUE(result.lines.empty()) << shown;
        EXPECT_EQ(result.errors.rfind("quillmark-cli: dump-layout: ", 0), 0u) << shown << ": " << result.errors;
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << shown << ": " << result.errors;
    }
}

}  // namespace
}  // namespace quillmark
