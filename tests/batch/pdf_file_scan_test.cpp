/*
 * Checks the extension rule on bare strings, and the folder scan on real trees built in a
 * temporary directory. Each scan result is compared as a whole vector, so a missing, extra,
 * repeated or misplaced path fails the test. The trees mix PDFs with near misses, nested folders
 * and symbolic links.
 */
#include "batch/pdf_file_scan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

TEST(PdfFileScan, ExtensionRule) {
    struct Case {
        const char* path;
        bool pdf;
    };
    // Only the end of the last path component counts: a dot in a folder name does not make
    // "/dir.pdf/readme" a PDF. A bare ".pdf" does count, although std::filesystem would report no
    // extension for it.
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

    EXPECT_EQ(scanPdfFolder(dir.path()),
              (std::vector<std::string>{dir.file("top.pdf"), dir.file("folder.pdf/inside.pdf"), dir.file("sub/a.b.pdf"),
                                        dir.file("sub/UPPER.PDF"), dir.file("sub/deeper/still/last.pdf")}));
}

TEST(PdfFileScan, FolderByFolderInNaturalNameOrder) {
    // F1, f01 and f1 tie once case and leading zeros are ignored, so byte order settles them: 'F'
    // before 'f', then '0' before '1'. The folder "empty" holds no PDF and must add nothing.
    std::vector<std::string> names = {
        "F1.pdf",          "f01.pdf",        "Sub1/only.pdf",  "sub2/z.pdf", "sub2/a10.pdf", "sub2/A2.pdf",
        "sub2/inner/x.pdf", "sub10/b.pdf",   "sub10/a.pdf",    "notes.txt",  "empty/readme",
    };
    for (int n = 1; n <= 12; ++n) names.push_back("f" + std::to_string(n) + ".pdf");
    // The folder's own files, then its subfolders one after the other with everything below them.
    std::vector<std::string> expected = {"F1.pdf", "f01.pdf", "f1.pdf"};
    for (int n = 2; n <= 12; ++n) expected.push_back("f" + std::to_string(n) + ".pdf");
    for (const char* name : {"Sub1/only.pdf", "sub2/A2.pdf", "sub2/a10.pdf", "sub2/z.pdf", "sub2/inner/x.pdf",
                             "sub10/a.pdf", "sub10/b.pdf"}) {
        expected.push_back(name);
    }

    // Every round writes the tree in another order, so the order the file system lists the entries
    // in cannot pass for the sorted one.
    std::mt19937 shuffler(11);
    for (int round = 0; round < 3; ++round) {
        test::TempDir dir;
        std::shuffle(names.begin(), names.end(), shuffler);
        for (const std::string& name : names) dir.write(name, "x");
        std::vector<std::string> found = scanPdfFolder(dir.path());
        // Each round has its own temporary directory, so its path and the slash after it are cut
        // off before comparing.
        for (std::string& path : found) path = path.substr(dir.path().size() + 1);
        EXPECT_EQ(found, expected) << "round " << round;
    }
}

TEST(PdfFileScan, LinkCyclesEndAndMissingFoldersGiveNothing) {
    test::TempDir dir;
    dir.write("a/one.pdf", "x");
    // The link leads back to the root, so following it blindly would find one.pdf again as
    // a/loop/a/one.pdf, and so on without end.
    ASSERT_EQ(symlink(dir.path().c_str(), dir.file("a/loop").c_str()), 0);
    // The name passes the extension rule but the target does not exist, so it must stay out of the
    // result.
    ASSERT_EQ(symlink(dir.file("nowhere").c_str(), dir.file("a/dangling.pdf").c_str()), 0);

    EXPECT_EQ(scanPdfFolder(dir.path()), std::vector<std::string>{dir.file("a/one.pdf")});
    EXPECT_TRUE(scanPdfFolder(dir.file("missing")).empty());
    EXPECT_TRUE(scanPdfFolder(dir.file("a/one.pdf")).empty());  // a file is not a folder
}

}  // namespace
}  // namespace quillmark
