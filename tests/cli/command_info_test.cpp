/*
 * Runs the info command of quillmark-cli as a child process and checks its printed text and exit
 * status. Both output streams go to one file, which is read back after the child has ended. The
 * summary is compared literally once withoutTime has cut out the line that changes with the moment
 * of writing.
 */
#include <gtest/gtest.h>

#include "platform/process_runner.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

using test::TempDir;

struct CliRun {
    int status;
    std::string output;  // standard output and standard error together
};

CliRun runCli(const TempDir& dir, const std::vector<std::string>& arguments) {
    std::vector<std::string> command{std::string(QUILLMARK_PROGRAM_DIR) + "quillmark-cli"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ProcessOptions options;
    // The file name is the same for every run, so the text is read back before another run starts
    // in this folder.
    options.outputFile = dir.file("output.txt");
    ChildProcess child;
    // A program that cannot start gives -1 and the reason as its output, so a failing check shows
    // the cause. A wait without a status gives -1 as well.
    if (!child.start(command, options)) return {-1, child.errorText()};
    int status = child.wait().value_or(-1);
    return {status, test::readFile(dir.file("output.txt"))};
}

// Drops the creation time line, which depends on the moment the file was written.
std::string withoutTime(const std::string& text) {
    std::size_t at = text.find("\tCreation Time: ");
    if (at == std::string::npos) return text;
    // Joins what stands before the line's tab to what follows its newline, so the neighbouring
    // lines meet without a gap.
    return text.substr(0, at) + text.substr(text.find('\n', at) + 1);
}

TEST(CommandInfo, PrintsTheSummaryWithoutFormats) {
    TempDir dir;
    test::PdfBuilder pdf;
    pdf.setHeader("%PDF-1.4");
    test::PdfPage page;
    // The box is in points, 72 to the inch, and the summary shows pixels at 96: 420 * 96 / 72 =
    // 560, and 595 * 96 / 72 = 793.3, printed as 793.
    page.mediaBox = {0, 0, 420, 595};
    for (int i = 0; i < 3; ++i) pdf.addPage(page);
    std::string path = dir.file("a5.pdf");
    pdf.write(path);

    CliRun run = runCli(dir, {"info", path});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(withoutTime(run.output), path + "\n" +
                                           "Summary:\n"
                                           "\tFile Size: 0 KB (" + std::to_string(test::readFile(path).size()) +
                                           " Bytes)\n"
                                           "PDF Description:\n"
                                           "\tPDF Version: 1.4 (Acrobat 5.x) \n"
                                           "\tPage Size: 560 x 793 Pixel\n"
                                           "\tNumber of Pages: 3\n"
                                           "PDF Security:\n"
                                           "\tPrinting: Allowed\n"
                                           "\tDocument Assembly: Allowed\n"
                                           "\tContent Copying or Extraction: Allowed\n"
                                           "\tCommenting: Allowed\n");
}

TEST(CommandInfo, InvalidFileAndUsageErrors) {
    TempDir dir;
    // The header is that of a PDF but no object or trailer follows, so the failure comes from the
    // contents and not from the first bytes.
    std::string bad = dir.write("bad.pdf", "%PDF-1.4\nnothing else");
    CliRun invalid = runCli(dir, {"info", bad});
    EXPECT_EQ(invalid.status, 1);
    EXPECT_NE(invalid.output.find("PDF Description:\n"), std::string::npos) << invalid.output;
    EXPECT_NE(invalid.output.find("Not a valid pdf file!"), std::string::npos) << invalid.output;
    EXPECT_EQ(invalid.output.find("PDF Security:"), std::string::npos);
    EXPECT_EQ(invalid.output.find("Syntax Error"), std::string::npos) << "core diagnostics leaked";

    // A missing argument gives 2, which sets wrong usage apart from the 1 of an unreadable file.
    EXPECT_EQ(runCli(dir, {"info"}).status, 2);
}

}  // namespace
}  // namespace quillmark
