/*
 * Checks the text, formats and side effects of the summary that is shown for a PDF file. The first
 * tests drive a summary pane directly on a text box, with or without a settings page; the pane
 * writes the box and, when the settings allow it, puts the document's page count into the page's
 * End Page row. The last two build a whole file list form, attach the pane to it and click rows
 * with simulated mouse events, so they cover the path from selection to summary. PDF files are
 * generated in a temporary folder, with page counts chosen to tell them apart.
 */
#include "app/summary_pane.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTest>
#include <QTextEdit>

#include "app/commands.h"
#include "app/converter_app.h"
#include "app/file_list_form.h"
#include "app/settings_pane_factory.h"
#include "app/settings_tree_page.h"
#include "app/summary_pane_hook.h"
#include "tests/app/desktop_test_support.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/temp_dir.h"
#include "ui/grid.h"
#include "ui/option_tree.h"

namespace quillmark {
namespace {

using test::TempDir;

// The text box belongs to the fixture and the panes are locals of the tests, so a pane is
// destroyed before the box it points to. GoogleTest builds a new fixture for each test, which
// gives every test its own folder and an empty box.
class SummaryPaneTest : public ::testing::Test {
protected:
    std::string writePdf(const std::string& name, int pages, const test::PdfRect& mediaBox = {0, 0, 420, 595}) {
        test::PdfBuilder pdf;
        pdf.setHeader("%PDF-1.4");
        test::PdfPage page;
        page.mediaBox = mediaBox;
        // The same page is added repeatedly, so the files differ in page count and media box but
        // not in content.
        for (int i = 0; i < pages; ++i) pdf.addPage(page);
        std::string path = dir_.file(name);
        pdf.write(path);
        return path;
    }
    // Shows the summary and returns the warnings it gave.
    QStringList show(SummaryPane& pane, const std::string& path) {
        QStringList warnings;
        // The handler is set anew on each call, so the returned list holds the warnings of this
        // one showing and none from an earlier file.
        pane.setWarning([&](const QString& text) { warnings << text; });
        pane.showFileSummary(path);
        return warnings;
    }
    // The character format at the start of the first occurrence of the text.
    QTextCharFormat formatAt(const QString& text) {
        int at = box_.toPlainText().indexOf(text);
        // A non-fatal check, because ASSERT macros cannot be used in a function that returns a
        // value. If the text is missing, the test fails here and the format of position 0 is
        // returned.
        EXPECT_GE(at, 0) << text.toStdString();
        QTextCursor cursor(box_.document());
        // charFormat() describes the character before the cursor, so the cursor must stand one
        // place after the start. For text found at index 10, position 11 gives the format of
        // character 10.
        cursor.setPosition(at + 1);
        return cursor.charFormat();
    }

    TempDir dir_;
    QTextEdit box_;
    ConvertSettings settings_;
};

TEST_F(SummaryPaneTest, TextAndFourFormats) {
    std::string path = writePdf("a5.pdf", 1);
    SummaryPane pane(&box_, nullptr);
    EXPECT_TRUE(show(pane, path).isEmpty());
    QString text = box_.toPlainText();
    EXPECT_TRUE(text.startsWith(QString::fromStdString(path) + "\nSummary:\n\tFile Size: 0 KB (")) << text.toStdString();
    // The page size is converted from points at 72 per inch to pixels at 96 per inch and cut to
    // whole numbers: 420 x 96 / 72 = 560, and 595 x 96 / 72 = 793.3 becomes 793.
    EXPECT_TRUE(text.endsWith("PDF Description:\n\tPDF Version: 1.4 (Acrobat 5.x) \n\tPage Size: 560 x 793 Pixel\n"
                              "\tNumber of Pages: 1\nPDF Security:\n\tPrinting: Allowed\n\tDocument Assembly: Allowed\n"
                              "\tContent Copying or Extraction: Allowed\n\tCommenting: Allowed"))
        << text.toStdString();

    QTextCharFormat title = formatAt(QString::fromStdString(path));
    EXPECT_EQ(title.fontWeight(), QFont::Bold);
    EXPECT_FALSE(title.fontUnderline());
    EXPECT_EQ(title.foreground().color(), QColor(0, 0, 192));
    for (const char* heading : {"Summary:", "PDF Description:", "PDF Security:"}) {
        QTextCharFormat format = formatAt(heading);
        EXPECT_EQ(format.fontWeight(), QFont::Bold) << heading;
        EXPECT_TRUE(format.fontUnderline()) << heading;
        EXPECT_EQ(format.foreground().color(), QColor(Qt::black)) << heading;
    }
    for (const char* value : {"File Size", "Creation Time", "PDF Version", "Commenting"}) {
        QTextCharFormat format = formatAt(value);
        EXPECT_NE(format.fontWeight(), QFont::Bold) << value;
        EXPECT_FALSE(format.fontUnderline()) << value;
        EXPECT_EQ(format.foreground().color(), QColor(Qt::black)) << value;
        EXPECT_EQ(format.font().family(), box_.document()->defaultFont().family()) << value;
    }
}

TEST_F(SummaryPaneTest, EndPageTakesThePageCountOnlyUnderAllPages) {
    std::string twelve = writePdf("twelve.pdf", 12);
    SettingsTreePage page(settings_);
    SummaryPane pane(&box_, &page);
    show(pane, twelve);
    // With the default settings the range is all pages, so the row changes to the count of the
    // document just shown. Both the text drawn in the tree and the value behind its editor must
    // follow.
    EXPECT_EQ(page.optionTree()->shownText(kRowEndPage), "12");
    EXPECT_EQ(page.editorValue(kRowEndPage), "12");

    ConvertSettings selected;
    // A page range of 1 selects the user's own pages; the End Page value is then the user's
    // choice, and showing a 12-page file must leave it at 1000.
    selected.pageRange = 1;
    SettingsTreePage selectedPage(selected);
    SummaryPane selectedPane(&box_, &selectedPage);
    show(selectedPane, twelve);
    EXPECT_EQ(selectedPage.optionTree()->shownText(kRowEndPage), "1000");
}

TEST_F(SummaryPaneTest, FileThatDoesNotOpenWarnsAndStopsAtTheDescriptionHeading) {
    std::string plain = writePdf("plain.pdf", 12);
    std::string locked = dir_.file("locked.pdf");
    // The user password is set, so the file cannot be opened without one. That makes it fail
    // although it is a well-formed PDF.
    ASSERT_TRUE(test::encryptPdf(plain, locked, "user", "owner"));
    SettingsTreePage page(settings_);
    SummaryPane pane(&box_, &page);
    // Old text in the box proves that a failed file still replaces the previous summary instead of
    // leaving it under the new selection.
    box_.setPlainText("previous summary");
    EXPECT_EQ(show(pane, locked), QStringList{"Not a valid pdf file!"});
    QString text = box_.toPlainText();
    EXPECT_TRUE(text.startsWith(QString::fromStdString(locked) + "\nSummary:\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\nPDF Description:\n")) << text.toStdString();
    EXPECT_EQ(page.optionTree()->shownText(kRowEndPage), "1000");  // the page is not touched
}

TEST_F(SummaryPaneTest, EncryptedWithoutPrintBitShowsPrintingNotAllowed) {
    std::string plain = writePdf("plain.pdf", 1);
    std::string noPrint = dir_.file("noprint.pdf");
    // The user password is empty, so the file opens without asking and the summary can read its
    // permissions; only printing is withheld.
    ASSERT_TRUE(test::encryptPdf(plain, noPrint, "", "owner", 128, {"--print=none"}));
    SummaryPane pane(&box_, nullptr);
    EXPECT_TRUE(show(pane, noPrint).isEmpty());
    EXPECT_TRUE(box_.toPlainText().contains("PDF Security:\n\tPrinting: Not Allowed\n"));
}

TEST_F(SummaryPaneTest, ShiftClickFromRowFiveUpToRowTwoSummarisesRowFive) {
    ConvertSettings settings;
    ConverterApp app(dir_.path() + "/");
    FileListForm form(settings);
    SettingsTreePage page(settings);
    // One settings page fills both members of the SettingsPane. The pane is attached before files
    // are added and rows are clicked, so the clicks below reach it.
    attachSummaryPane(form, SettingsPane{&page, &page}, app);
    std::vector<std::string> paths;
    for (int i = 1; i <= 6; ++i) {
        // File i has i pages, so the page count in a summary shows which row it came from.
        paths.push_back(writePdf("file" + std::to_string(i) + ".pdf", i));
        ASSERT_TRUE(form.addFile(paths.back()));
    }
    // The form needs a size and must be shown before the clicks, since visualRect() gives the cell
    // positions from the laid-out grid.
    form.resize(700, 500);
    form.show();
    ui::Grid& grid = form.grid();
    // Takes the row number counted from 1, as in the test's name, while the model counts from 0:
    // row 5 is model row 4 and paths[4].
    auto cellCentre = [&](int fileRow) { return grid.visualRect(grid.model()->index(fileRow - 1, 1)).center(); };
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(5));
    EXPECT_TRUE(form.summaryBox()->toPlainText().startsWith(QString::fromStdString(paths[4]) + "\n"));
    // Shift extends the selection from row 5 up to row 2. The summary and the End Page row must
    // stay with row 5, where the selection began, and not move to the row clicked last.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, cellCentre(2));
    QString text = form.summaryBox()->toPlainText();
    EXPECT_TRUE(text.startsWith(QString::fromStdString(paths[4]) + "\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\tNumber of Pages: 5\n")) << text.toStdString();
    EXPECT_EQ(page.optionTree()->shownText(kRowEndPage), "5");
}

TEST_F(SummaryPaneTest, ARowsSummaryEndsWithWhatBecameOfItInTheLastRun) {
    ConvertSettings settings;
    ConverterApp app(dir_.path() + "/");
    test::FakeWorker worker;
    // Results are given in run order: the first file is converted and the second is skipped. The
    // third needs none because it is unchecked before the run.
    worker.results = {FileResult::Converted, FileResult::NotOpened};
    test::RecordedServices recorded;
    FileListForm form(settings, recorded.services(worker));
    SettingsTreePage page(settings);
    attachSummaryPane(form, SettingsPane{&page, &page}, app);
    std::vector<std::string> paths;
    for (int i = 1; i <= 3; ++i) {
        paths.push_back(writePdf("file" + std::to_string(i) + ".pdf", 1));
        ASSERT_TRUE(form.addFile(paths.back()));
    }
    // Rows count from 0 here, so this unchecks the third file.
    form.grid().setChecked(2, 0, false);
    form.resize(700, 500);
    form.show();
    form.runCommand(kCmdStartConvert);
    // The run must have ended before rows are clicked, since the summaries below show its results.
    ASSERT_TRUE(test::runToEnd(form));

    ui::Grid& grid = form.grid();
    const auto summaryOfRow = [&](int row) {
        // Clicks column 1, because column 0 holds the check boxes.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(row, 1)).center());
        return form.summaryBox()->toPlainText();
    };
    // Cutting four characters removes ".pdf", so file1.pdf gives file1.doc.
    const std::string document = paths[0].substr(0, paths[0].size() - 4) + ".doc";
    const QString converted = summaryOfRow(0);
    EXPECT_TRUE(converted.startsWith(QString::fromStdString(paths[0]) + "\n")) << converted.toStdString();
    EXPECT_TRUE(converted.endsWith(QString::fromStdString("\tCommenting: Allowed\nLast Run:\n\tConverted: " + document)))
        << converted.toStdString();
    const QString skipped = summaryOfRow(1);
    EXPECT_TRUE(skipped.endsWith("Last Run:\n\tSkipped: reason 2")) << skipped.toStdString();
    QTextCursor heading(form.summaryBox()->document());
    heading.setPosition(static_cast<int>(skipped.indexOf("Last Run:")) + 1);
    EXPECT_TRUE(heading.charFormat().fontUnderline());  // a heading like "PDF Security:"
    EXPECT_FALSE(summaryOfRow(2).contains("Last Run:"));  // not in the run
}

}  // namespace
}  // namespace quillmark
