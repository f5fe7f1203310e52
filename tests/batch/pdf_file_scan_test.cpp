#include "batch/pdf_file_scan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

TEST(PdfFileScan, ExtensionRule) {
    struct Case {
        const char* path;
        bool pdf;
    };
    const Case cases[] = {
        {"report.pdf", true},       {"report.PDF", true},          {"a.b.pdf", true},
        {"/x/y.Pdf", true},         {"readme", false},             {"notes.pdf.txt", false},
        {"pdf", false},             {"report.pdfx", false},        {".pdf", true},
        {"/dir.pdf/readme", false}, {"/dir.pdf/file.txt", false},  {"archive.pd", false},
    };
    for (const auto& c : cases) EXPECT_EQ(hasPdfExtension(c.path), c.pdf) << c.path;
}

TEST(PdfFileScan, FindsPdfFilesInEveryFolderBelowAndNothingElse) {
    test::TempDir dir;
    dir.write("top.pdf", "x");
    dir.write("readme", "x");
    dir.write("notes.pdf.txt", "x");
    dir.write("sub/a.b.pdf", "x");
    dir.write("sub/UPPER.PDF", "x");
    dir.write("sub/deeper/still/last.pdf", "x");
    dir.write("folder.pdf/inside.pdf", "x");  // a folder whose name looks like a PDF is searched, not added

    std::vector<std::string> found = scanPdfFolder(dir.path());
    std::vector<std::string> expected = {dir.file("top.pdf"), dir.file("sub/a.b.pdf"), dir.file("sub/UPPER.PDF"),
                                         dir.file("sub/deeper/still/last.pdf"), dir.file("folder.pdf/inside.pdf")};
    std::vector<std::string> sortedFound = found;
    std::sort(sortedFound.begin(), sortedFound.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sortedFound, expected);

    // Depth first: every file of a folder comes together, right where its folder was met.
    auto position = [&](const std::string& name) { return std::find(found.begin(), found.end(), dir.file(name)) - found.begin(); };
    auto subFirst = std::min(position("sub/a.b.pdf"), position("sub/UPPER.PDF"));
    auto subLast = std::max({position("sub/a.b.pdf"), position("sub/UPPER.PDF"), position("sub/deeper/still/last.pdf")});
    EXPECT_EQ(subLast - subFirst, 2);
}

TEST(PdfFileScan, LinkCyclesEndAndMissingFoldersGiveNothing) {
    test::TempDir dir;
    dir.write("a/one.pdf", "x");
    ASSERT_EQ(symlink(dir.path().c_str(), dir.file("a/loop").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("nowhere").c_str(), dir.file("a/dangling.pdf").c_str()), 0);

    EXPECT_EQ(scanPdfFolder(dir.path()), std::vector<std::string>{dir.file("a/one.pdf")});
    EXPECT_TRUE(scanPdfFolder(dir.file("missing")).empty());
    EXPECT_TRUE(scanPdfFolder(dir.file("a/one.pdf")).empty());  // a file is not a folder
}

}  // namespace
}  // namespace quillmark
