// quillmark-cli dump-content: the JSON Lines trace, page ranges, password files and errors.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/process_runner.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

// The status stays -1 when the program cannot be started or its wait yields no exit status, so it
// matches neither of the expected values 0 and 1.
struct CliRun {
    int status = -1;
    std::vector<std::string> lines;
};

CliRun dumpContent(const test::TempDir& dir, std::vector<std::string> arguments) {
    // The program path and the command name go in front of the caller's arguments. The vector is
    // taken by value, so the caller's list is left unchanged.
    arguments.insert(arguments.begin(), {std::string(QUILLMARK_PROGRAM_DIR) + "quillmark-cli", "dump-content"});
    ChildProcess child;
    ProcessOptions options;
    options.outputFile = dir.file("output.txt");
    // Every run in a directory uses the same output name; removing the file keeps the lines of an
    // earlier run from being read as those of this one.
    std::remove(options.outputFile->c_str());
    CliRun run;
    if (!child.start(arguments, options)) return run;
    run.status = child.wait().value_or(-1);
    std::istringstream output(test::readFile(*options.outputFile));
    // A last line without a newline still counts, and so do blank lines, so the line counts in the
    // tests also catch stray empty output.
    for (std::string line; std::getline(output, line);) run.lines.push_back(line);
    return run;
}

TEST(DumpContent, PrintsPagesOfTheRange) {
    test::TempDir dir;
    test::PdfBuilder pdf;
    pdf.setHeader("%PDF-1.3");
    for (int i = 0; i < 3; ++i) pdf.addPage(test::PdfPage{});
    pdf.write(dir.file("three.pdf"));

    CliRun all = dumpContent(dir, {dir.file("three.pdf")});
    EXPECT_EQ(all.status, 0);
    // An empty page gives two lines, its page record and its clip, so three pages give six.
    EXPECT_EQ(all.lines.size(), 6u);

    CliRun second = dumpContent(dir, {dir.file("three.pdf"), "--pages", "2-2"});
    EXPECT_EQ(second.status, 0);
    ASSERT_EQ(second.lines.size(), 2u);
    EXPECT_EQ(second.lines[0],
              "{\"type\":\"page\",\"pageWidth\":612,\"pageHeight\":792,\"pageNumber\":2,\"pageCount\":3,"
              "\"resolution\":72,\"pdfVersion\":1.3}");
    EXPECT_EQ(second.lines[1], "{\"type\":\"clip\",\"bound\":[0,0,612,792],\"rects\":[[0,0,612,792]]}");

    // A range reaching past the end stops at the last page, as in every command.
    CliRun tail = dumpContent(dir, {dir.file("three.pdf"), "--pages", "3-9"});
    EXPECT_EQ(tail.status, 0);
    ASSERT_EQ(tail.lines.size(), 2u);
    EXPECT_NE(tail.lines[0].find("\"pageNumber\":3,"), std::string::npos) << tail.lines[0];
}

TEST(DumpContent, PasswordFileHoldsOwnerThenUser) {
    test::TempDir dir;
    std::string plain = dir.write("plain.pdf", test::singlePagePdf(""));
    ASSERT_TRUE(test::encryptPdf(plain, dir.file("locked.pdf"), "user", "owner"));
    // Line one is the owner password, line two the user password. An empty first line leaves the
    // owner out, CRLF endings are accepted, and the swapped order in the last case fails, which
    // shows that the lines are not simply tried in both roles.
    struct Case {
        std::string passwords;  // the password file; empty: no file given
        int status;
    } cases[] = {{"", 1}, {"owner\n", 0}, {"\nuser\n", 0}, {"owner\r\nwrong\r\n", 0}, {"user\nowner\n", 1}};
    for (const Case& c : cases) {
        std::vector<std::string> arguments{dir.file("locked.pdf")};
        // The password file is rewritten for each case; without the option the program has no
        // password to try.
        if (!c.passwords.empty()) arguments.insert(arguments.end(), {"--password-file", dir.write("pw.txt", c.passwords)});
        CliRun run = dumpContent(dir, arguments);
        EXPECT_EQ(run.status, c.status) << c.passwords;
        if (c.status == 1) {
            ASSERT_EQ(run.lines.size(), 1u) << c.passwords;  // one error line, nothing on stdout
            EXPECT_NE(run.lines[0].find("cannot open"), std::string::npos) << run.lines[0];
        }
    }
}

TEST(DumpContent, ErrorsAreOneLineAndStatusOne) {
    test::TempDir dir;
    std::string pdf = dir.write("one.pdf", test::singlePagePdf(""));
    // The document has one page, so the range 2-3 starts past the end and is an error, unlike a
    // range that starts inside and only ends too far. The others cover a missing file argument,
    // unreadable input, a reversed range, page 0, an option without its value, an unknown option
    // and a second file.
    std::vector<std::vector<std::string>> cases{
        {},
        {dir.file("missing.pdf")},
        {dir.write("text.pdf", "not a pdf")},
        {pdf, "--pages", "2-1"},
        {pdf, "--pages", "0-1"},
        {pdf, "--pages", "2-3"},
        {pdf, "--pages"},
        {pdf, "--password-file", dir.file("missing.txt")},
        {pdf, "--colour"},
        {pdf, pdf},
    };
    for (const auto& arguments : cases) {
        CliRun run = dumpContent(dir, arguments);
        // The last argument names the case in failure messages; the empty list needs its own label
        // because back() on an empty vector is undefined.
        std::string label = arguments.empty() ? "(none)" : arguments.back();
        EXPECT_EQ(run.status, 1) << label;
        EXPECT_EQ(run.lines.size(), 1u) << label;
    }
}

}  // namespace
}  // namespace quillmark
