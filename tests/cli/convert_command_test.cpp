// quillmark-cli convert as a user runs it: real files, the real companion writer, no office suite
// (--rtf-only); the office phase has its own test.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/file_info.h"
#include "platform/process_runner.h"
#include "platform/process_table.h"
#include "tests/cli/cli_run.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

using test::runCli;

std::string writePdf(const test::TempDir& dir, const std::string& name, int pages, const std::string& word = "Page") {
    test::PdfBuilder pdf;
    int font = pdf.addStandardFont("Helvetica");
    for (int p = 1; p <= pages; ++p) {
        test::PdfPage page;
        page.fonts = {{"F1", font}};
        page.content = "BT /F1 24 Tf 72 700 Td (" + word + " " + std::to_string(p) + ") Tj ET";
        pdf.addPage(page);
    }
    std::string path = dir.file(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    pdf.write(path);
    return path;
}

// Every run reads an empty settings file, so Settings.ini in the program directory does not matter.
std::vector<std::string> convertArguments(const test::TempDir& dir, std::vector<std::string> more) {
    std::string settings = dir.file("Settings.ini");
    if (!fileExists(settings)) dir.write("Settings.ini", "");
    std::vector<std::string> arguments = {"convert", "--settings", settings, "--rtf-only"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

TEST(ConvertCommand, FolderWithPasswordsFromAFileAndAList) {
    test::TempDir dir;
    writePdf(dir, "in/plain.pdf", 2);
    std::string source = writePdf(dir, "src/locked.pdf", 3);
    std::filesystem::create_directories(dir.file("in/deep"));
    ASSERT_TRUE(test::encryptPdf(source, dir.file("in/deep/locked-a.PDF"), "user-a", "owner-a"));
    ASSERT_TRUE(test::encryptPdf(source, dir.file("in/locked-b.pdf"), "user-b", "owner-b"));
    dir.write("in/notes.txt", "not a PDF");
    std::string passwordFile = dir.write("pw.txt", "owner-a\n\n");
    std::string list = dir.write("list.tsv", dir.file("in/locked-b.pdf") + "\t\tuser-b\n");

    test::CliResult result = runCli(dir, convertArguments(dir, {"--password-file", passwordFile, "--password-list", list,
                                                                dir.file("in"), dir.file("in/plain.pdf")}));
    EXPECT_EQ(result.status, 0) << result.err;
    for (const char* rtf : {"in/plain.rtf", "in/deep/locked-a.rtf", "in/locked-b.rtf"}) {
        EXPECT_TRUE(fileExists(dir.file(rtf))) << rtf;
        EXPECT_NE(result.out.find(dir.file(rtf) + "\n"), std::string::npos) << result.out;
    }
    EXPECT_FALSE(fileExists(dir.file("in/notes.rtf")));
    EXPECT_NE(result.err.find("named more than once"), std::string::npos);
    EXPECT_NE(result.err.find("Converted 3 of 3 files; 0 failed, 0 skipped."), std::string::npos) << result.err;
    // Progress as plain lines when standard error is not a terminal.
    EXPECT_NE(result.err.find("Page 3 of 3, 100%"), std::string::npos);
    for (const char* secret : {"owner-a", "user-b"}) EXPECT_EQ(result.err.find(secret), std::string::npos);
    for (auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
}

TEST(ConvertCommand, ExitStatus) {
    test::TempDir dir;
    std::string good = writePdf(dir, "good.pdf", 1);
    std::string locked = dir.file("locked.pdf");
    ASSERT_TRUE(test::encryptPdf(good, locked, "secret", "owner"));
    std::filesystem::create_directory(dir.file("empty"));
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        const char* errPart;
    };
    const std::vector<Case> cases = {
        {"all converted", {good}, 0, "Converted 1 of 1 file; 0 failed, 0 skipped."},
        {"wrong password", {good, locked}, 1, "skipped: " },
        {"missing file", {good, dir.file("gone.pdf")}, 1, "cannot find"},
        {"folder without PDF files", {dir.file("empty")}, 1, "no PDF files to convert"},
        {"bad option value", {"--zoom", "big", good}, 2, "--zoom needs a whole number"},
        {"unknown option", {"--owner-password", "x", good}, 2, "unknown option"},
        {"no input", {}, 2, "no PDF file or folder given"},
        {"unreadable password file", {"--password-file", dir.file("none.txt"), good}, 2, "cannot read the password file"},
        {"page range past the end", {"--pages", "4-5", good}, 1, "only contain 1 pages"},
    };
    for (const auto& c : cases) {
        test::CliResult result = runCli(dir, convertArguments(dir, c.arguments));
        EXPECT_EQ(result.status, c.status) << c.name << "\n" << result.err;
        EXPECT_NE(result.err.find(c.errPart), std::string::npos) << c.name << "\n" << result.err;
    }
    // The settings file must exist when one is named.
    EXPECT_EQ(runCli(dir, {"convert", "--settings", dir.file("none.ini"), good}).status, 2);
}

TEST(ConvertCommand, HelpAndPasswordsFromStandardInput) {
    test::TempDir dir;
    test::CliResult help = runCli(dir, {"convert", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--password-list"), std::string::npos);
    EXPECT_NE(help.out.find("Exit status"), std::string::npos);

    std::string locked = dir.file("locked.pdf");
    ASSERT_TRUE(test::encryptPdf(writePdf(dir, "src.pdf", 2), locked, "from-stdin", "owner"));
    test::CliResult result = runCli(dir, convertArguments(dir, {"--password-file", "-", locked}), "\nfrom-stdin\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fileExists(dir.file("locked.rtf")));

    // Asking needs a terminal; the test's child has none.
    test::CliResult ask = runCli(dir, convertArguments(dir, {"--ask-password", locked}));
    EXPECT_EQ(ask.status, 2);
    EXPECT_NE(ask.err.find("terminal"), std::string::npos);
}

// Ctrl+C in the middle of a long file: the program stops at the next page, leaves neither the
// record file nor an RTF file of that file, keeps the earlier file's RTF, and exits with 130.
TEST(ConvertCommand, InterruptMidFileLeavesNoPartialFiles) {
    test::TempDir dir;
    std::string first = writePdf(dir, "first.pdf", 1);
    std::string longFile = writePdf(dir, "long.pdf", 3000);
    // One worker, so the first file is finished before the long one starts (several workers have
    // their own test in convert_batches_test.cpp).
    test::CliProcess cli(dir, convertArguments(dir, {"--jobs", "1", first, longFile}));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (cli.errorSoFar().find("Converting " + longFile) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(kill(cli.pid(), SIGINT), 0);
    test::CliResult result = cli.wait();
    EXPECT_EQ(result.status, 130) << result.err;
    EXPECT_NE(result.err.find("Stopping"), std::string::npos);
    EXPECT_FALSE(fileExists(dir.file("long.tmp")));
    EXPECT_FALSE(fileExists(dir.file("long.rtf")));
    EXPECT_TRUE(fileExists(dir.file("first.rtf")));
    EXPECT_NE(result.err.find("stopped: " + longFile + ": stopped"), std::string::npos) << result.err;
}

// A text-heavy page: many lines of words, so that the companion writer has work to do.
std::string wordyPage(int lines) {
    std::string content = "BT /F1 9 Tf 36 780 Td 11 TL";
    for (int line = 0; line < lines; ++line) content += " (Line " + std::to_string(line) + " of some ordinary words) '";
    return content + " ET";
}

// 600 wordy pages: the companion writer works on them for a while.
std::string writeWordyPdf(const test::TempDir& dir, const std::string& name) {
    test::PdfBuilder pdf;
    int font = pdf.addStandardFont("Helvetica");
    for (int p = 0; p < 600; ++p) {
        test::PdfPage page;
        page.fonts = {{"F1", font}};
        page.content = wordyPage(60);
        pdf.addPage(page);
    }
    std::string path = dir.file(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    pdf.write(path);
    return path;
}

// The processes of a process group that have not exited.
std::vector<pid_t> groupMembers(pid_t group) { return livingProcessesInGroup(group); }

// Ctrl+C while the companion writer runs: the writer is ended by the program itself (the signal goes
// to the program only), no partial RTF or working file stays, the exit status is 130 within
// seconds, and no process of the run's group is left.
TEST(ConvertCommand, InterruptDuringTheCompanionWriterLeavesNothing) {
    test::TempDir dir;
    std::string source = writeWordyPdf(dir, "docs/wordy.pdf");
    dir.write("docs/wordy.rtf", "the user's own letter");

    test::CliProcess cli(dir, convertArguments(dir, {source}));
    // The writer is the program's child named "rtf".
    auto writerRunning = [&] {
        for (pid_t pid : groupMembers(cli.pid())) {
            std::string arguments = test::readFile("/proc/" + std::to_string(pid) + "/cmdline");
            std::string program = arguments.substr(0, arguments.find('\0'));
            if (program.size() >= 4 && program.compare(program.size() - 4, 4, "/rtf") == 0) return true;
        }
        return false;
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!writerRunning() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(writerRunning()) << cli.errorSoFar();
    const pid_t group = cli.pid();
    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(cli.pid(), SIGINT), 0);
    test::CliResult result = cli.wait();
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(5));
    EXPECT_EQ(result.status, 130) << result.err;
    EXPECT_TRUE(groupMembers(group).empty()) << "the companion writer outlived the run";
    EXPECT_EQ(test::namesIn(dir.file("docs")), (std::vector<std::string>{"wordy.pdf", "wordy.rtf"}));
    EXPECT_EQ(test::readFile(dir.file("docs/wordy.rtf")), "the user's own letter");
    EXPECT_NE(result.err.find("stopped: " + source), std::string::npos) << result.err;
}

// SIGTERM while the docx writer has its scratch folder beside the PDF: the run removes the folder
// with the other working files, and leaves nothing.
TEST(ConvertCommand, TerminateDuringTheDocxWriterLeavesNothing) {
    test::TempDir dir;
    std::string source = writeWordyPdf(dir, "docs/wordy.pdf");

    test::CliProcess cli(dir, convertArguments(dir, {"--format", "docx", "--jobs", "1", source}));
    auto scratchFolderMade = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(dir.file("docs"))) {
            if (entry.is_directory()) return true;
        }
        return false;
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!scratchFolderMade() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(scratchFolderMade()) << cli.errorSoFar();
    const pid_t group = cli.pid();
    ASSERT_EQ(kill(cli.pid(), SIGTERM), 0);
    test::CliResult result = cli.wait();
    EXPECT_EQ(result.status, 143) << result.err;
    EXPECT_TRUE(groupMembers(group).empty()) << "the companion writer outlived the run";
    EXPECT_EQ(test::namesIn(dir.file("docs")), (std::vector<std::string>{"wordy.pdf"}));
}

// Outcomes the run must name: two sources of one document, a name at the file system's limit, a
// full disk.
TEST(ConvertCommand, TwoSourcesOfOneDocumentAreReportedAndTheRunFails) {
    test::TempDir dir;
    std::string lower = writePdf(dir, "docs/a.pdf", 1, "Lower");
    std::string upper = writePdf(dir, "docs/a.PDF", 1, "Upper");
    test::CliResult result = runCli(dir, convertArguments(dir, {lower, upper}));
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.out, dir.file("docs/a.rtf") + "\n");
    EXPECT_NE(result.err.find("Converted 1 of 2 files; 0 failed, 1 skipped."), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("skipped: " + upper + ": " + lower + " is converted to the same document"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(test::namesIn(dir.file("docs")), (std::vector<std::string>{"a.PDF", "a.pdf", "a.rtf"}));
}

// A named pipe called like a PDF file, named as an argument or met in a folder, is skipped with
// the reason; the run goes on with the other files and ends.
TEST(ConvertCommand, OnlyRegularFilesAreOpened) {
    test::TempDir dir;
    std::string good = writePdf(dir, "in/good.pdf", 1);
    std::string pipe = dir.file("in/pipe.pdf");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::vector<std::string>& inputs : {std::vector<std::string>{dir.file("in")},
                                                   std::vector<std::string>{pipe, good}}) {
        SCOPED_TRACE(inputs.front());
        test::CliResult result = test::CliProcess(dir, convertArguments(dir, inputs)).waitAtMost(std::chrono::seconds(60));
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_NE(result.err.find("skipped: " + pipe + ": cannot be read: a named pipe, not a regular file"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(result.out, dir.file("in/good.rtf") + "\n");
    }
}

// The report replaces its file, so it may not name a file of the run nor any PDF file (as
// `--report *.pdf` expanded by the shell does); nothing runs then. A report that cannot be written
// fails the run.
TEST(ConvertCommand, TheReportNeverReplacesAnInputOrAPdfAndMustBeWritten) {
    test::TempDir dir;
    std::string input = writePdf(dir, "a.pdf", 1);
    std::string other = writePdf(dir, "other.pdf", 1);
    std::string unnamed = writePdf(dir, "scan-without-extension", 1);
    std::filesystem::create_symlink(input, dir.file("link.jsonl"));
    const struct {
        const char* name;
        std::string report;
        std::vector<std::string> inputs;
    } refused[] = {
        {"an input", input, {input}},
        {"an input through a link", dir.file("link.jsonl"), {input}},
        {"an input without a PDF's name", unnamed, {input, unnamed}},
        {"another PDF file", other, {input}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"--report", c.report};
        arguments.insert(arguments.end(), c.inputs.begin(), c.inputs.end());
        const std::string before = test::readFile(c.report);
        test::CliResult result = runCli(dir, convertArguments(dir, arguments));
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_NE(result.err.find("it is not replaced"), std::string::npos) << result.err;
        EXPECT_EQ(test::readFile(c.report), before);
        EXPECT_FALSE(fileExists(dir.file("a.rtf")));
    }

    test::CliResult full = runCli(dir, convertArguments(dir, {"--report", "/dev/full", input}));
    EXPECT_EQ(full.status, 1) << full.err;
    EXPECT_NE(full.err.find("the report file '/dev/full' could not be written completely: No space left on device"),
              std::string::npos)
        << full.err;
}

// A file protected by an owner password alone opens with the empty user password, whatever user
// password the password file or list gives.
TEST(ConvertCommand, AnOwnerOnlyProtectedFileConvertsWithAUserPasswordGiven) {
    test::TempDir dir;
    std::string source = writePdf(dir, "src/plain.pdf", 2);
    std::string restricted = dir.file("in/restricted.pdf");
    std::filesystem::create_directories(dir.file("in"));
    ASSERT_TRUE(test::encryptPdf(source, restricted, "", "owner", 256, {"--print=none", "--modify=none"}));
    std::string passwordFile = dir.write("pw.txt", "\nuser-of-another-file\n");
    std::string wrongBoth = dir.write("pw2.txt", "wrong-owner\nuser-of-another-file\n");
    std::string list = dir.write("list.tsv", restricted + "\twrong-owner\tuser-of-another-file\n");
    for (const std::vector<std::string>& options : {std::vector<std::string>{"--password-file", passwordFile},
                                                    std::vector<std::string>{"--password-file", wrongBoth},
                                                    std::vector<std::string>{"--password-list", list}}) {
        SCOPED_TRACE(options.back());
        std::vector<std::string> arguments = options;
        arguments.push_back(dir.file("in"));
        test::CliResult result = runCli(dir, convertArguments(dir, arguments));
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, dir.file("in/restricted.rtf") + "\n");
    }
}

// A document open in an office program (its lock file beside it, LibreOffice's or Word's) is left
// alone in every format the companion writers put in place themselves; the run says so and fails.
TEST(ConvertCommand, ADocumentOpenInAnOfficeProgramIsNotReplaced) {
    const struct {
        const char* format;
        const char* lockFile;
    } cases[] = {
        {"docx", "~$x.docx"},
        {"docx", ".~lock.x.docx#"},
        {"rtf", "~$x.rtf"},
        {"rtf", ".~lock.x.rtf#"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lockFile);
        test::TempDir dir;
        std::string source = writePdf(dir, "docs/x.pdf", 1);
        const std::string document = dir.write(std::string("docs/x.") + c.format, "the document open in an editor");
        dir.write(std::string("docs/") + c.lockFile, "someone,host,...");
        test::CliResult result = runCli(dir, convertArguments(dir, {"--format", c.format, source}));
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_NE(result.err.find("failed:  " + source + ": " + document + " is open in an office program (" +
                                  c.lockFile + ")"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(test::readFile(document), "the document open in an editor");
        EXPECT_EQ(test::namesIn(dir.file("docs")).size(), 3u) << "no working file stays";
    }
}

TEST(ConvertCommand, AFileNameOfTwoHundredAndFiftyTwoBytesConverts) {
    test::TempDir dir;
    const std::string name = std::string(248, 'n') + ".pdf";
    std::string source = writePdf(dir, "docs/" + name, 2);
    test::CliResult result = runCli(dir, convertArguments(dir, {source}));
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string rtf = std::string(248, 'n') + ".rtf";
    EXPECT_EQ(test::namesIn(dir.file("docs")), (std::vector<std::string>{name, rtf}));
}

TEST(ConvertCommand, AFullDiskIsNamedAndLeavesNothing) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.file("small"));
    if (runProcess({"mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", dir.file("small")}) != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs mount permission)";
    }
    struct Unmount {
        std::string path;
        ~Unmount() { runProcess({"umount", "-l", path}); }
    } unmount{dir.file("small")};
    std::string source = writePdf(dir, "small/report.pdf", 40);
    {
        // Fill what is left of the disk.
        std::ofstream filler(dir.file("small/filler"), std::ios::binary);
        std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    test::CliResult result = runCli(dir, convertArguments(dir, {source}));
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("failed:  " + source), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("No space left on device"), std::string::npos) << result.err;
    EXPECT_EQ(test::namesIn(dir.file("small")), (std::vector<std::string>{"filler", "report.pdf"}));
}

}  // namespace
}  // namespace quillmark

namespace quillmark {
namespace {

// Reads from the terminal's master side until the text appears or the child ends.
std::string readUntil(int master, const std::string& wanted, std::string& seen) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (seen.find(wanted) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{master, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        char buffer[512];
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    return seen;
}

// On a terminal: the passwords are asked for without echo, and the progress is one redrawn line.
TEST(ConvertCommand, PromptWithoutEchoAndLiveProgressOnATerminal) {
    test::TempDir dir;
    std::string locked = dir.file("locked.pdf");
    ASSERT_TRUE(test::encryptPdf(writePdf(dir, "src.pdf", 3), locked, "typed-secret", "owner"));
    std::vector<std::string> arguments = convertArguments(dir, {"--ask-password", locked});
    std::string program = std::string(QUILLMARK_PROGRAM_DIR) + "quillmark-cli";
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);

    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    std::string seen;
    readUntil(master, "Owner password: ", seen);
    ASSERT_NE(seen.find("Owner password: "), std::string::npos) << seen;
    ASSERT_EQ(write(master, "\n", 1), 1);
    readUntil(master, "User password: ", seen);
    ASSERT_EQ(write(master, "typed-secret\n", 13), 13);
    readUntil(master, "Converted 1 of 1 file", seen);
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);  // a hang must fail the test, not stall it
            waitpid(pid, &status, 0);
            break;
        }
        std::string drained;
        readUntil(master, "\x01never", drained);  // keeps the terminal from filling up
        seen += drained;
    }
    close(master);

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
    EXPECT_EQ(seen.find("typed-secret"), std::string::npos) << seen;  // never echoed
    EXPECT_NE(seen.find("\r\033[K["), std::string::npos) << seen;     // the live bar
    EXPECT_NE(seen.find("Page 3 of 3, 100%"), std::string::npos);
    EXPECT_TRUE(fileExists(dir.file("locked.rtf")));
}

}  // namespace
}  // namespace quillmark
