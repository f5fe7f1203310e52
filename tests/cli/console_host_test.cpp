/*
 * Checks what ConsoleHost prints in each display mode, which passwords it hands out, and how
 * importInputs turns named files and folders into one list. The display tests send the same
 * ten-page run through convertTenPages and read the result back through Captured, so differences
 * in the text come from the mode alone. The import test works on a small folder tree made for it.
 */
#include "cli/console_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/folder_import.h"
#include "cli/password_source.h"
#include "tests/support/temp_dir.h"

namespace quillmark::cli {
namespace {

// Captures what the host writes.
class Captured {
public:
    Captured() : file_(std::tmpfile()) {}
    ~Captured() { std::fclose(file_); }
    std::FILE* file() { return file_; }
    std::string text() {
        // A stream must be flushed or repositioned between writing and reading. Reading starts
        // from the beginning, so the result is everything written so far.
        std::fflush(file_);
        std::rewind(file_);
        std::string out;
        char buffer[512];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) out.append(buffer, n);
        return out;
    }

private:
    std::FILE* file_;
};

void convertTenPages(ConsoleHost& host) {
    host.fileStarted("/docs/report.pdf", 10);
    for (int p = 1; p <= 10; ++p) {
        // The file progress stays at 100% for this one-file run. The plain lines are expected to
        // leave it out, the live bar to show it beside the page.
        host.showFileProgress(100, "File 1 of 1, 100%");
        host.showPageProgress(p * 10, "Page " + std::to_string(p) + " of 10, " + std::to_string(p * 10) + "%");
    }
    host.showRunMessage("a message of the run");
    host.endOfRun();
}

TEST(ConsoleHost, PlainLinesNameTheFileAndEveryTenthOfIt) {
    Captured out;
    ConsoleHost host(out.file(), ConsoleHost::Display::Lines, {}, {});
    convertTenPages(host);
    EXPECT_EQ(out.text(),
              "Converting /docs/report.pdf (10 pages)\n"
              "  Page 1 of 10, 10%\n  Page 2 of 10, 20%\n  Page 3 of 10, 30%\n  Page 4 of 10, 40%\n"
              "  Page 5 of 10, 50%\n  Page 6 of 10, 60%\n  Page 7 of 10, 70%\n  Page 8 of 10, 80%\n"
              "  Page 9 of 10, 90%\n  Page 10 of 10, 100%\n"
              "a message of the run\n");
}

TEST(ConsoleHost, LiveBarRedrawsOneLineThatNeverWraps) {
    Captured out;
    ConsoleHost host(out.file(), ConsoleHost::Display::Live, {}, {}, 72);
    convertTenPages(host);
    std::string text = out.text();
    // The first newline of the output is the one that ends the message, so no bar before it moved
    // to a new line.
    EXPECT_EQ(text.find('\n'), text.find("a message of the run") + std::string("a message of the run").size());
    // The carriage return goes back to the first column and ESC [K clears to the line's end. At
    // page 5 of 10 the bar has 12 of its 24 cells filled.
    EXPECT_NE(text.find("\r\033[K[############............] File 1 of 1, 100%  Page 5 of 10, 50%"), std::string::npos);
    // Every drawn line fits in the 72 columns (the file name is cut).
    std::size_t start = 0;
    while ((start = text.find("\r\033[K", start)) != std::string::npos) {
        // Skips the four characters of the clearing sequence, which take up no column.
        start += 4;
        std::size_t end = text.find_first_of("\r\n", start);
        // The limit is one below the width, because a terminal may wrap once its last column is
        // filled.
        EXPECT_LE((end == std::string::npos ? text.size() : end) - start, 71u);
    }
    // The message starts on a cleared line, and the run leaves no bar behind.
    EXPECT_NE(text.find("\r\033[Ka message of the run\n"), std::string::npos);
}

TEST(ConsoleHost, QuietShowsOnlyMessagesAndRowsHaveTheirOwnPasswords) {
    Captured out;
    ConsoleHost host(out.file(), ConsoleHost::Display::Quiet, {}, {{"o1", "u1"}, {"", ""}, {"o3", "u3"}});
    convertTenPages(host);
    EXPECT_EQ(out.text(), "a message of the run\n");
    // Rows count from 1, so row 1 is the first pair. Row 2 has empty passwords of its own, while 4
    // and 0 lie outside the list and give empty ones too.
    EXPECT_EQ(host.rowPasswords(1).owner, "o1");
    EXPECT_EQ(host.rowPasswords(3).user, "u3");
    EXPECT_EQ(host.rowPasswords(2).owner, "");
    EXPECT_EQ(host.rowPasswords(4).owner, "");  // no such row
    EXPECT_EQ(host.rowPasswords(0).owner, "");
    EXPECT_EQ(host.writerWindow(), 0);
}

TEST(FolderImport, FilesFoldersDuplicatesAndMissing) {
    test::TempDir dir;
    std::string named = dir.write("named.PDF", "x");
    std::string notPdf = dir.write("notes.txt", "x");
    dir.write("tree/a.pdf", "x");
    dir.write("tree/sub/b.pdf", "x");
    dir.write("tree/sub/readme", "x");

    // b.pdf is reached through tree, through a path with a dot in it and through its own folder,
    // so paths have to be compared in one common form. Repeats are listed in the order they turn
    // up, b.pdf before named.PDF.
    ImportedFiles imported = importInputs({named, notPdf, dir.file("tree"), dir.file("tree/./sub/b.pdf"),
                                           dir.file("tree/sub/"), named, dir.file("gone.pdf")});
    // notes.txt is named on the command line: taken as it is. A folder gives its own files, then
    // those of its subfolders.
    EXPECT_EQ(imported.files,
              (std::vector<std::string>{named, notPdf, dir.file("tree/a.pdf"), dir.file("tree/sub/b.pdf")}));
    // b.pdf came three times and named.PDF twice: each is reported once.
    EXPECT_EQ(imported.duplicates, (std::vector<std::string>{dir.file("tree/sub/b.pdf"), named}));
    // A path that does not exist goes to a list of its own and does not stop the import of the
    // others.
    EXPECT_EQ(imported.missing, std::vector<std::string>{dir.file("gone.pdf")});
}

}  // namespace
}  // namespace quillmark::cli
