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

// The status starts at -1, which no exited program can give, so a program that could not be
// started is told apart from one that ran and failed.
struct RunResult {
    int status = -1;
    std::vector<std::string> lines;  // standard output
    std::string errors;              // standard error
};

// Line ends are dropped and an empty text gives no lines at all, so "a\nb\n" gives two lines and
// not a third, empty one.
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
    // The quotes and colon are part of the marker, so looking for "text" does not stop at
    // "textHex", nor "width" at "pixelWidth". The first match in the line counts, even one inside
    // a nested object.
    const std::string marker = "\"" + key + "\":";
    const auto at = line.find(marker);
    if (at == std::string::npos) return "<missing>";
    auto start = at + marker.size();
    if (line[start] == '"') {
        const auto end = line.find('"', start + 1);
        return line.substr(start + 1, end - start - 1);
    }
    // A number ends at the next comma or closing brace: in {"kind":0} the value runs from the
    // colon to the brace and gives "0". An array would be cut at its first comma.
    const auto end = line.find_first_of(",}", start);
    return line.substr(start, end - start);
}

// Each test gets a program directory of its own: a copy of quillmark-cli with the shipped
// resources linked beside it, so it can hold its own "Settings.ini".
class DumpLayout : public ::testing::Test {
protected:
    // Only the files named here are taken over. A "Settings.ini" lying in the build's program
    // directory stays behind, so a test that writes none runs without one.
    void SetUp() override {
        programDir_ = dir_.file("program");
        fs::create_directory(programDir_);
        for (const auto& entry : fs::directory_iterator(QUILLMARK_PROGRAM_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name == "quillmark-cli") {
                fs::copy_file(entry.path(), programDir_ + "/" + name);
            } else if (name == "config.ini" || name == "config.lst" || name == "pdfrc" || name == "Resource") {
                // The link holds the entry's path as it stands, and a relative target would be
                // looked up from the new directory, so QUILLMARK_PROGRAM_DIR has to be an absolute
                // path.
                fs::create_symlink(entry.path(), programDir_ + "/" + name);
            }
        }
    }

    // Call this before run(), as the program is started afresh by each run. The file lands in the
    // directory that SetUp made.
    void writeSettings(const std::string& text) const { dir_.write("program/Settings.ini", text); }

    // Starts the copied program with "dump-layout" put before the given arguments, waits for its
    // end and reads both streams back from files. With files in place of pipes the program can
    // print any amount without blocking on a reader. Every run of a test uses the same two files,
    // so their text is copied into the result.
    RunResult run(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {programDir_ + "/quillmark-cli", "dump-layout"});
        const std::string out = dir_.file("stdout.txt");
        const std::string err = dir_.file("stderr.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // O_TRUNC empties what an earlier run in the same test left, which would otherwise show
        // behind a shorter output.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv;
        // These pointers lead into the strings of the arguments vector, so it must not be changed
        // from here until the program has been started. The program name and command were inserted
        // above for that reason.
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        RunResult result;
        // argv[0] is a full path, as posix_spawn does not search PATH. If the start fails there is
        // no child to wait for, and the status stays -1.
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            // An end by a signal is counted as a shell does, so signal 11 gives 139 and cannot
            // pass for the ordinary error status 1.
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

// One page with a stroked line, a 2 x 1 image and the word Hello, in that drawing order.
std::string mixedPage() {
    test::PdfBuilder pdf;
    const int helvetica = pdf.addStandardFont("Helvetica");
    test::PdfImageSpec image;
    image.width = 2;
    image.height = 1;
    // Two RGB pixels, red then blue. The length is given because the data holds zero bytes, and a
    // string made from the literal alone would end after the first byte.
    image.data = std::string("\xff\x00\x00\x00\x00\xff", 6);
    const int picture = pdf.addImage(image);
    test::PdfPage page;
    page.fonts = {{"F1", helvetica}};
    page.xObjects = {{"Im1", picture}};
    page.content =
        "q 0 0 1 RG 2 w 100 500 m 300 500 l S Q\n"
        "q 20 0 0 10 100 600 cm /Im1 Do Q\n"
        "BT /F1 12 Tf 100 700 Td (Hello) Tj ET\n";
    pdf.addPage(page);
    return pdf.build();
}

// Each page holds a single word of its own, so the words in the output tell which pages were
// visited. The parentheses are part of the PDF string syntax.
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

// Follows one page through the dump: the page line comes first, then the line, the picture, the
// text block and the block's detail. The expected places all come from one scale, 100/29 units per
// point at zoom 100, with the page size cut to whole units: 612 points give 2110.34, printed as
// 2110.
TEST_F(DumpLayout, PrintsThePageThenItsRecordsInArrayOrder) {
    const std::string pdf = dir_.write("mixed.pdf", mixedPage());
    const RunResult result = run({pdf});
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    ASSERT_GE(result.lines.size(), 4u);
    const std::string& page = result.lines[0];
    EXPECT_EQ(field(page, "type"), "page");
    EXPECT_EQ(field(page, "width"), "2110");   // 612 points at zoom 100
    EXPECT_EQ(field(page, "height"), "2731");  // 792 points
    EXPECT_EQ(field(page, "dpi"), "300");
    // The page line counts the records after it and not itself.
    EXPECT_EQ(field(page, "recordCount"), std::to_string(result.lines.size() - 1));

    // The stroked line, then the image, as the page paints them.
    EXPECT_EQ(result.lines[1].rfind("{\"kind\":6,", 0), 0u) << result.lines[1];
    EXPECT_EQ(field(result.lines[1], "flags"), "4");
    // The page strokes in pure blue, and blue sits in the highest of the three colour bytes.
    EXPECT_EQ(field(result.lines[1], "strokeColour"), std::to_string(0xFF0000));
    EXPECT_EQ(field(result.lines[1], "verbs"), "ML");
    // PDF measures y from the bottom and the dump from the top: the line at 500 lies 292 points
    // below the top edge of 792, and 292 * 100/29 is 1006.897.
    EXPECT_NE(result.lines[1].find("\"points\":[[344.827576,1006.89655],[1034.48279,1006.89655]]"), std::string::npos)
        << result.lines[1];

    // The picture as an encoded picture: placement and visible part at full precision, no bytes.
    EXPECT_EQ(result.lines[2].rfind("{\"kind\":7,", 0), 0u) << result.lines[2];
    EXPECT_EQ(field(result.lines[2], "x"), "344.827576");      // 100 points at zoom 100
    EXPECT_EQ(field(result.lines[2], "width"), "68.9655151");  // 20 device units, the image's pixel columns
    EXPECT_EQ(field(result.lines[2], "visibleLeft"), field(result.lines[2], "x"));
    // The left edge plus the full width, 344.8276 + 68.9655, so nothing of the picture is clipped
    // away.
    EXPECT_EQ(field(result.lines[2], "visibleRight"), "413.793091");
    EXPECT_EQ(field(result.lines[2], "encoding"), "png");
    EXPECT_EQ(field(result.lines[2], "pixelWidth"), "2");
    EXPECT_EQ(field(result.lines[2], "pixelHeight"), "1");
    // A PNG without pixel data already takes 57 bytes: 8 of signature, 25 of header chunk, 12
    // around the data chunk and 12 of end chunk.
    EXPECT_GT(std::stoi(field(result.lines[2], "byteCount")), 57) << "a PNG's signature, chunks and pixels";
    EXPECT_EQ(result.lines[2].find("bytes\":"), std::string::npos);

    // rfind with position 0 can match only at the start of the line, so this also holds "kind" to
    // be the first field.
    EXPECT_EQ(result.lines[3].rfind("{\"kind\":1,", 0), 0u) << result.lines[3];
    EXPECT_EQ(field(result.lines[3], "text"), "Hello");
    EXPECT_EQ(field(result.lines[3], "textHex"), "48656c6c6f");
    EXPECT_EQ(field(result.lines[3], "textLength"), "5");
    EXPECT_EQ(field(result.lines[3], "flags"), "512");
    EXPECT_EQ(field(result.lines[3], "fontSize"), field(result.lines[3], "height"));
    // The block's detail follows it: its faces, and each line with its exact origin and runs.
    EXPECT_EQ(result.lines[4].rfind("{\"kind\":5,", 0), 0u) << result.lines[4];
    EXPECT_NE(result.lines[4].find("\"faces\":[{\"family\":\"Helvetica\""), std::string::npos) << result.lines[4];
    EXPECT_NE(result.lines[4].find("\"text\":\"Hello\""), std::string::npos) << result.lines[4];
    for (std::size_t i = 5; i < result.lines.size(); ++i) EXPECT_EQ(result.lines[i], "{\"kind\":0}");
}

// Each setting leaves a trace in the output: the zoom doubles the page size, the two Del options
// remove the line and the picture so that the text moves up to the first record, and without text
// boxes its flags are 0 instead of 512.
TEST_F(DumpLayout, UsesTheSettingsBesideTheProgram) {
    writeSettings(
        "[Output General]\nPage Zoom=200\n"
        "[Character Options]\nUse Text Box=0\n"
        "[Graphics Options]\nDel Pictures=1\nDel Graphics=1\n");
    const RunResult result = run({dir_.write("mixed.pdf", mixedPage())});
    ASSERT_EQ(result.status, 0) << result.errors;
    ASSERT_GE(result.lines.size(), 2u);
    EXPECT_EQ(field(result.lines[0], "width"), "4220");   // 612 points at zoom 200
    EXPECT_EQ(field(result.lines[0], "height"), "5462");  // 792 points at zoom 200: flowing text keeps the page size
    EXPECT_EQ(result.lines[1].rfind("{\"kind\":1,", 0), 0u) << result.lines[1];
    EXPECT_EQ(field(result.lines[1], "flags"), "0");
    EXPECT_EQ(result.lines[2].rfind("{\"kind\":5,", 0), 0u) << result.lines[2];
    for (std::size_t i = 3; i < result.lines.size(); ++i) EXPECT_EQ(result.lines[i], "{\"kind\":0}");
}

// The option may stand before or after the path, and an end past the last page is cut without an
// error.
TEST_F(DumpLayout, PrintsOnlyTheRequestedPages) {
    const std::string pdf = dir_.write("two.pdf", twoPages());
    struct PagesCase {
        std::vector<std::string> arguments;
        std::vector<std::string> texts;
    };
    const PagesCase cases[] = {
        {{pdf}, {"One", "Two"}},
        {{pdf, "--pages", "2-2"}, {"Two"}},
        {{"--pages", "1", pdf}, {"One"}},
        {{pdf, "--pages", "1-9"}, {"One", "Two"}},
    };
    for (const PagesCase& c : cases) {
        const RunResult result = run(c.arguments);
        ASSERT_EQ(result.status, 0) << result.errors;
        std::vector<std::string> texts;
        for (const std::string& line : result.lines) {
            // The detail record of kind 5 repeats the block's text, so counting it too would list
            // each word twice.
            if (field(line, "kind") == "1") texts.push_back(field(line, "text"));
        }
        EXPECT_EQ(texts, c.texts) << c.arguments.back();
    }
}

TEST_F(DumpLayout, OpensProtectedFilesWithThePasswordFile) {
    const std::string plain = dir_.write("plain.pdf", twoPages());
    const std::string locked = dir_.file("locked.pdf");
    ASSERT_TRUE(test::encryptPdf(plain, locked, "view", "master"));
    // Either password alone opens the file. The owner's is on the first line and the user's on the
    // second, so a file with only the user's starts with an empty line, with either kind of line
    // end.
    for (const std::string& passwords : {std::string("master\n"), std::string("\nview\n"), std::string("\r\nview\r\n")}) {
        const RunResult result = run({locked, "--password-file", dir_.write("passwords.txt", passwords)});
        EXPECT_EQ(result.status, 0) << result.errors;
        // Two pages of the same make share the ten lines, five each, so index 6 is to the second
        // page what index 1 is to the first.
        ASSERT_EQ(result.lines.size(), 10u);  // two pages of a clip region and three characters each
        EXPECT_EQ(field(result.lines[1], "text"), "One");
        EXPECT_EQ(field(result.lines[6], "text"), "Two");
    }
    // Passwords that do not fit end in the same status 1 as a bad argument, with a message that
    // says the file could not be opened.
    const RunResult wrong = run({locked, "--password-file", dir_.write("passwords.txt", "nope\nnope\n")});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.errors.find("cannot open"), std::string::npos) << wrong.errors;
}

// Faults in the arguments, in the files and in the range against the page count all end alike. The
// range 3-4 is well formed and fails only because the document has two pages, so it shows that
// nothing is printed before the range has been checked.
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
        // Exactly one line end means that the message is a single line and is finished, so scripts
        // can read it as one record.
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << shown << ": " << result.errors;
    }
}

}  // namespace
}  // namespace quillmark
