// The file list form: adding files by its three ways in, the list commands, and the form as the
// shell side of a run (ticked rows and their passwords, stop, a second start while the first run
// is still finishing).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/commands.h"
#include "app/file_list_form.h"
#include "app/settings/settings_page.h"
#include "tests/app/desktop_test_support.h"
#include "tests/support/temp_dir.h"
#include "ui/grid.h"
#include "ui/text_progress_bar.h"

namespace quillmark {
namespace {

namespace fs = std::filesystem;
using test::ConvertedFile;

// A shown form wired to the fake worker and the recording services, built anew for each test.
// Tests act through commands, clicks and events, then read the grid, the recorded calls and what
// the worker was given.
class FileListFormTest : public ::testing::Test {
protected:
    // A fixed size and a shown window give the grid a real layout, which the tests need to turn
    // cells into click positions and images.
    void SetUp() override {
        form = std::make_unique<FileListForm>(settings, recorded.services(worker));
        form->resize(640, 520);
        form->show();
    }

    // Makes a file of exactly the given size while writing at most 4096 bytes, so the entry of
    // more than a gigabyte costs next to nothing. The stream is a temporary that closes at the end
    // of its statement, so the resize acts on a file that is already written out.
    std::string makeFile(const std::string& name, std::uintmax_t size = 100) {
        const std::string path = temp.file(name);
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << std::string(static_cast<std::size_t>(std::min<std::uintmax_t>(size, 4096)), 'x');
        fs::resize_file(path, size);  // sparse beyond the first bytes
        return path;
    }

    // File names count from 1 while table rows count from 0: paths[0] is f1.pdf in table row 0.
    // The worker and rowPasswords() number the same row 1, because they count the header as row 0.
    std::vector<std::string> addFiles(int count) {
        std::vector<std::string> paths;
        for (int i = 1; i <= count; ++i) {
            paths.push_back(makeFile("f" + std::to_string(i) + ".pdf"));
            EXPECT_TRUE(form->addFile(paths.back()));
        }
        return paths;
    }

    // Replaces the selection with whole rows through the selection model, so no mouse click
    // reaches the form and the rows need not be adjacent.
    void highlight(const std::vector<int>& tableRows) {
        ui::Grid& grid = form->grid();
        grid.clearSelection();
        for (int row : tableRows) {
            grid.selectionModel()->select(grid.model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // Sends a real click to the middle of the row's name cell. The viewport gets it because
    // visualRect() answers in the viewport's coordinates.
    void clickRow(int tableRow, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ui::Grid& grid = form->grid();
        const QRect cell = grid.visualRect(grid.model()->index(tableRow, 1));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, cell.center());
    }

    QStringList column(int column) {
        QStringList texts;
        for (int row = 0; row < form->grid().rowCount(); ++row) texts << form->grid().cellText(row, column);
        return texts;
    }

    test::TempDir temp;
    ConvertSettings settings;
    test::FakeWorker worker;
    test::RecordedServices recorded;
    // Declared last and so destroyed first: the form works with the settings, the worker and the
    // recorder above it, and they have to be alive until it is gone.
    std::unique_ptr<FileListForm> form;
};

TEST_F(FileListFormTest, GridHasSixColumnsAndAddedRowsShowTickNameSizeAndCreationTime) {
    ui::Grid& grid = form->grid();
    ASSERT_EQ(grid.columnCount(), 6);
    const QStringList headers = {"", "File Name", "File Size", "Creation Date", "Owner Password", "User Password"};
    const int widths[] = {25, 144, 100, 154, 110, 100};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(grid.horizontalHeaderItem(c)->text(), headers[c]);
        EXPECT_EQ(grid.columnWidth(c), widths[c]);
    }
    EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(grid.selectionMode(), QAbstractItemView::ExtendedSelection);

    const struct {
        const char* name;
        std::uintmax_t size;
        // Sizes show as whole kilobytes, rounded down and grouped by thousands. 999 bytes give 0,
        // the 1023 spare bytes of kilo.pdf do not lift it to 1,235, and 1234567890 / 1024 is
        // 1205632 with 722 left over.
        const char* shown;
    } files[] = {
        {"empty.pdf", 0, "0 KB"},
        {"small.pdf", 999, "0 KB"},
        {"kilo.pdf", 1234 * 1024 + 1023, "1,234 KB"},
        {"huge.pdf", 1234567890, "1,205,632 KB"},
    };
    for (const auto& file : files) ASSERT_TRUE(form->addFile(makeFile(file.name, file.size)));

    // Only the shape is checked, time first and then the date, because the value depends on when
    // the test runs.
    const QRegularExpression timeFormat("^\\d\\d:\\d\\d:\\d\\d \\d\\d/\\d\\d/\\d{4}$");
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(files[row].name);
        EXPECT_TRUE(grid.isChecked(row, 0));
        EXPECT_EQ(grid.cellText(row, 1), files[row].name);
        EXPECT_EQ(grid.cellText(row, 2), files[row].shown);
        EXPECT_TRUE(timeFormat.match(grid.cellText(row, 3)).hasMatch()) << grid.cellText(row, 3).toStdString();
        EXPECT_EQ(grid.cellText(row, 4), "");
        EXPECT_EQ(grid.cellText(row, 5), "");
        EXPECT_EQ(grid.rowHeight(row), 18);
        // The tick cell counts as not editable too: it is switched through its check state, not by
        // typing. Only the two password columns accept text.
        for (int c = 0; c < 4; ++c) EXPECT_FALSE(grid.item(row, c)->flags() & Qt::ItemIsEditable) << c;
        for (int c = 4; c < 6; ++c) EXPECT_TRUE(grid.item(row, c)->flags() & Qt::ItemIsEditable) << c;
    }
    EXPECT_EQ(form->importedPaths().size(), 4u);

    // A password cell shows its mask, never its value; the host still reads the value.
    grid.setCellText(1, 4, "secret");
    EXPECT_EQ(grid.shownText(1, 4), "******");
    // The host's row numbers include the header, so table row 1 is row 2 here. The header row and
    // a row past the end answer with empty passwords instead of failing.
    EXPECT_EQ(form->rowPasswords(2).owner, "secret");
    EXPECT_EQ(form->rowPasswords(0).owner, "");   // the header row
    EXPECT_EQ(form->rowPasswords(99).owner, "");
}

// The two names differ only in the case of their letters, so they are two files and both must be
// accepted. Only the same path given again is refused, with one message and a false result.
TEST_F(FileListFormTest, DuplicatePathIsReportedOnceAndComparedCaseSensitively) {
    const std::string upper = makeFile("x.PDF");
    const std::string lower = makeFile("X.pdf");
    EXPECT_TRUE(form->addFile(upper));
    EXPECT_FALSE(form->addFile(upper));
    EXPECT_EQ(form->fileCount(), 1);
    ASSERT_EQ(recorded.messages.size(), 1);
    EXPECT_EQ(recorded.messages[0], QString::fromStdString("File: " + upper + " have been imported!"));

    EXPECT_TRUE(form->addFile(lower));
    EXPECT_EQ(form->fileCount(), 2);
    // Still the one message from the refused duplicate: adding the second spelling raised none.
    EXPECT_EQ(recorded.messages.size(), 1);
}

// A drop is judged by two tests, the ending of the path and whether it is a folder. The folder
// named archive.pdf passes the first and must be stopped by the second.
TEST_F(FileListFormTest, DroppingSkipsFoldersAndTakesPathsEndingInPdf) {
    fs::create_directories(temp.file("folder"));
    fs::create_directories(temp.file("archive.pdf"));  // a folder, even with that name
    const std::string report = makeFile("report.PDF");
    const std::string notes = makeFile("notes.txt");
    form->onStopConvert();  // dropping must not reset the bars

    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : {temp.file("folder"), temp.file("archive.pdf"), report, notes}) {
        urls << QUrl::fromLocalFile(QString::fromStdString(path));
    }
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so the acceptance can be read on the next line. A window that
    // does not accept the enter event would not be offered the drop by Qt.
    QApplication::sendEvent(form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &drop);

    EXPECT_EQ(form->importedPaths(), std::vector<std::string>{report});
    // The bars were set to the stopped text beforehand, which makes a reset visible: Open
    // Directory would put the waiting text here.
    EXPECT_EQ(form->fileProgress().text(), kStoppedText);
}

TEST_F(FileListFormTest, OpenDirectoryAndOpenFileTakeOnlyPdfExtensions) {
    makeFile("tree/readme");
    makeFile("tree/notes.pdf.txt");
    const std::string dotted = makeFile("tree/a.b.pdf");
    const std::string deep = makeFile("tree/sub/deep/x.PDF");
    makeFile("tree/sub/other.doc");

    // Cancel: nothing added, bars untouched.
    form->onStopConvert();
    // The recorder's folderToChoose has no value yet, which is how the dialog reports Cancel.
    form->runCommand(kCmdOpenDirectory);
    EXPECT_EQ(recorded.folderDialogs, 1);
    EXPECT_EQ(form->fileCount(), 0);
    EXPECT_EQ(form->pageProgress().text(), kStoppedText);

    recorded.folderToChoose = temp.file("tree/");
    form->runCommand(kCmdOpenDirectory);
    // The search goes down through every level and ignores the case of the extension.
    // notes.pdf.txt stays out because only the last extension counts.
    EXPECT_EQ(form->importedPaths(), (std::vector<std::string>{dotted, deep}));  // the folder's files first
    EXPECT_EQ(form->pageProgress().text(), kWaitingText);
    EXPECT_EQ(form->fileProgress().text(), kWaitingText);

    const std::string chosen = makeFile("picked/c.pdf");
    // One new PDF, one file of another type and one already listed. The count goes from 2 to 3,
    // the text file is passed over silently, and the duplicate brings the single message.
    recorded.filesToChoose = {QString::fromStdString(chosen), QString::fromStdString(makeFile("picked/d.txt")),
                              QString::fromStdString(dotted)};
    form->runCommand(kCmdOpenFile);
    EXPECT_EQ(form->fileCount(), 3);
    EXPECT_EQ(form->importedPaths().back(), chosen);
    EXPECT_EQ(recorded.messages.size(), 1);  // a.b.pdf was already in the list
}

// Two files with the same name look alike in the list, so the tooltip with the full path is what
// tells them apart.
TEST_F(FileListFormTest, ANameShowsItsFolderWhenThePointerRestsOnIt) {
    const std::string older = makeFile("2023/report.pdf");
    const std::string newer = makeFile("2024/report.pdf");
    recorded.folderToChoose = temp.file("");
    form->runCommand(kCmdOpenDirectory);
    ASSERT_EQ(form->importedPaths(), (std::vector<std::string>{older, newer}));

    ui::Grid& grid = form->grid();
    const std::string paths[] = {older, newer};
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(grid.cellText(row, 1), "report.pdf");
        const QPoint at = grid.visualRect(grid.model()->index(row, 1)).center();
        // The tooltip event is sent directly rather than waiting for the pointer to rest. It
        // carries the position twice, in the viewport's coordinates to find the cell and in the
        // screen's to place the tip.
        QHelpEvent rest(QEvent::ToolTip, at, grid.viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid.viewport(), &rest);
        EXPECT_TRUE(QToolTip::isVisible()) << row;
        EXPECT_EQ(QToolTip::text(), QString::fromStdString(paths[row]));
    }
}

// Files, passwords and grid rows have to move up together. Removing rows 1, 2 and 3 one by one
// from the top, without allowing for the shift, would take f2, then f4, then find no row 3, and f3
// would stay.
TEST_F(FileListFormTest, RemovingThreeHighlightedRowsLeavesTheRowsBelowWithTheirOwnFiles) {
    const std::vector<std::string> paths = addFiles(5);
    // Each row gets passwords carrying its own number, so a password that ends up beside another
    // file shows in the run below.
    for (int row = 0; row < 5; ++row) {
        form->grid().setCellText(row, 4, QStringLiteral("o%1").arg(row + 1));
        form->grid().setCellText(row, 5, QStringLiteral("u%1").arg(row + 1));
    }
    // Any text will do: it only has to be gone after the removal, since it may describe a file
    // that has left the list.
    form->summaryBox()->setPlainText("summary of f3");
    highlight({1, 2, 3});
    form->runCommand(kCmdRemoveSelected);

    EXPECT_EQ(form->importedPaths(), (std::vector<std::string>{paths[0], paths[4]}));
    EXPECT_EQ(column(1), (QStringList{"f1.pdf", "f5.pdf"}));
    EXPECT_TRUE(form->summaryBox()->toPlainText().isEmpty());

    // The row below the removed ones summarises, opens and converts its own file.
    QSignalSpy clicked(form.get(), &FileListForm::fileClickedInSelection);
    clickRow(1);
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked[0][0].toString().toStdString(), paths[4]);
    form->runCommand(kCmdOpenWithAssociatedApp);
    EXPECT_EQ(recorded.opened, std::vector<std::string>{paths[4]});

    form->runCommand(kCmdStartConvert);
    ASSERT_TRUE(test::runToEnd(*form));
    // f5 now stands in table row 1, so the worker sees it as row 2, still with the passwords typed
    // beside it when it was the fifth.
    EXPECT_EQ(worker.converted(), (std::vector<ConvertedFile>{{paths[0], 1, "o1", "u1"}, {paths[4], 2, "o5", "u5"}}));
}

TEST_F(FileListFormTest, TickedRowsConvertInOrderWithThePasswordsOfTheirOwnRows) {
    const std::vector<std::string> paths = addFiles(3);
    ui::Grid& grid = form->grid();
    // The middle row is unticked, so that a position in the list of files to convert differs from
    // the row's number in the grid.
    grid.setChecked(1, 0, false);
    const struct {
        int row;
        const char* owner;
        const char* user;
    } typed[] = {{0, "owner-1", "user-1"}, {1, "owner-2", "user-2"}, {2, "Öwner 3", ""}};
    for (const auto& t : typed) {
        grid.setCellText(t.row, 4, QString::fromUtf8(t.owner));
        grid.setCellText(t.row, 5, QString::fromUtf8(t.user));
    }
    worker.runMessage = "The 'x.pdf' file only contain 5 pages, please correct the page range.";

    form->runCommand(kCmdStartConvert);
    ASSERT_TRUE(test::runToEnd(*form));

    // The third file keeps row 3 although it is the second to be converted. Numbering the ticked
    // files 1 and 2 would fetch the passwords of the unticked row.
    EXPECT_EQ(worker.converted(),
              (std::vector<ConvertedFile>{{paths[0], 1, "owner-1", "user-1"}, {paths[2], 3, "Öwner 3", ""}}));
    // The worker waited for its message to be dismissed, then the form went back to idle.
    EXPECT_TRUE(worker.messageReturned());
    EXPECT_TRUE(recorded.messages.contains(QString::fromStdString(worker.runMessage)));
    EXPECT_FALSE(form->converting());
    EXPECT_FALSE(form->workerRunning());
    for (int command : {kCmdStartConvert, kCmdClearAllSelected, kCmdOpenDirectory, kCmdOpenFile, kCmdRemoveSelected}) {
        EXPECT_TRUE(form->button(command)->isEnabled()) << command;
    }
    // The count covers the ticked files only, so the last text reads 2 of 2 with three rows in the
    // list.
    EXPECT_EQ(form->fileProgress().text(), "File 2 of 2, 100%");
    EXPECT_EQ(form->fileProgress().value(), 100);
}

// A settings page whose editors show fixed texts, as open editors do before they commit.
class FixedSettingsPage : public SettingsPage {
public:
    std::map<int, std::string> values;
    // A row without an entry answers with an empty text.
    std::string editorValue(int row) const override {
        auto found = values.find(row);
        return found == values.end() ? "" : found->second;
    }
};

// The first file must get what the editors show at the start, and the second what the settings
// hold by then. The page keeps showing 150 throughout, so a second file that gets 175 proves the
// editors are not read again.
TEST_F(FileListFormTest, RunStartsWithTheEditorsAndTakesLaterChangesFromTheNextFile) {
    addFiles(2);
    FixedSettingsPage page;
    page.values = {{kRowPageRange, "1"},         {kRowBeginPage, "2"},        {kRowEndPage, "9"},
                   {kRowPageZoom, "150"},        {kRowOpenResults, "0"},      {kRowCharacterSpace, "100"},
                   {kRowUseTextBox, "0"},        {kRowAutoMerge, "0"},        {kRowDeleteLineBreaks, "1"},
                   {kRowAutoProcessSpaces, "0"}, {kRowDeleteGraphics, "1"},   {kRowDeletePictures, "0"}};
    form->setSettingsPage(&page);
    // The worker stops between the two files, which is the only moment when a change can miss the
    // first and still reach the second.
    worker.holdAfterFirstFile = true;
    test::duringNextRun(worker, [&] {
        // One recorded entry means that the first file has its settings already, so the change
        // below cannot leak into it.
        ASSERT_TRUE(test::waitUntil([&] { return worker.settingsSeen().size() == 1; }));
        // A commit on the settings page while the run goes on, made on this thread as the page does.
        settings.pageZoom = 175;
        settings.delPictures = 0;
    });
    form->runCommand(kCmdStartConvert);
    ASSERT_TRUE(test::runToEnd(*form));

    const std::vector<ConvertSettings> seen = worker.settingsSeen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].pageRange, 1);
    EXPECT_EQ(seen[0].startPage, 2);
    EXPECT_EQ(seen[0].pageZoom, 150);  // what the editors showed at the start, committed or not
    // The editor's "0" is the position of the choice "True", so it is stored as 1 and not as 0.
    EXPECT_EQ(seen[0].delPictures, 1);  // "True"
    EXPECT_EQ(seen[1].pageZoom, 175);
    EXPECT_EQ(seen[1].delPictures, 0);
    // The start page was never changed during the run. That it is still 2 shows that the editors'
    // values went into the settings themselves and not only into the first file's copy.
    EXPECT_EQ(seen[1].startPage, 2);
}

// Ticks and highlights are separate states: ticks choose what is converted, highlights what the
// commands on the current item act on. "Lowest" means furthest down the table.
TEST_F(FileListFormTest, ListCommandsTickAndOpenTheLowestHighlightedRow) {
    const std::vector<std::string> paths = addFiles(4);
    ui::Grid& grid = form->grid();
    const auto ticks = [&] {
        std::vector<bool> state;
        for (int row = 0; row < grid.rowCount(); ++row) state.push_back(grid.isChecked(row, 0));
        return state;
    };

    form->runCommand(kCmdClearAllSelected);
    EXPECT_EQ(ticks(), (std::vector<bool>{false, false, false, false}));

    // Nothing highlighted: the commands on "the current item" do nothing.
    grid.clearSelection();
    for (int command : {kCmdSelectCurrentItem, kCmdOpenFileDirectory, kCmdOpenWithAssociatedApp}) {
        form->runCommand(command);
    }
    EXPECT_EQ(ticks(), (std::vector<bool>{false, false, false, false}));
    EXPECT_TRUE(recorded.opened.empty());
    EXPECT_TRUE(recorded.explored.empty());

    // Of rows 0 and 1, the one further down counts, so only row 1 gets its tick and later only
    // paths[1] is opened.
    highlight({0, 1});
    form->runCommand(kCmdSelectCurrentItem);
    EXPECT_EQ(ticks(), (std::vector<bool>{false, true, false, false}));
    form->runCommand(kCmdInvertSelect);
    EXPECT_EQ(ticks(), (std::vector<bool>{true, false, true, true}));
    form->runCommand(kCmdSelectAllItems);
    EXPECT_EQ(ticks(), (std::vector<bool>{true, true, true, true}));
    form->runCommand(kCmdOpenFileDirectory);
    form->runCommand(kCmdOpenWithAssociatedApp);
    // The folder is handed over with its closing separator and without the file's name.
    EXPECT_EQ(recorded.explored, std::vector<std::string>{temp.path() + "/"});
    EXPECT_EQ(recorded.opened, std::vector<std::string>{paths[1]});

    form->runCommand(kCmdRemoveAll);
    EXPECT_EQ(form->fileCount(), 0);
    EXPECT_EQ(grid.rowCount(), 0);
    // Removing everything empties the rows but must leave the headers in place.
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), "File Name");
}

TEST_F(FileListFormTest, ClickInsideTheSelectionReportsTheLastHighlightedRow) {
    const std::vector<std::string> paths = addFiles(6);
    QSignalSpy clicked(form.get(), &FileListForm::fileClickedInSelection);

    // Shift-click from row 5 up to row 2: the summary is of row 5, the last row of the selection.
    clickRow(4);
    // The selection now runs from table row 1 to 4. The click was on row 1, yet the signal has to
    // name row 4.
    clickRow(1, Qt::ShiftModifier);
    ASSERT_EQ(clicked.size(), 2);
    EXPECT_EQ(clicked[1][0].toString().toStdString(), paths[4]);

    // Ctrl-click takes row 5 out of the selection: that click lies outside it and changes nothing.
    clickRow(4, Qt::ControlModifier);
    // The count stays at the two earlier signals.
    EXPECT_EQ(clicked.size(), 2);
}

TEST_F(FileListFormTest, StopShowsConvertStoppedAndTheWorkerEndsAtItsNextPoll) {
    addFiles(1);
    // The worker waits behind its last file, so the stop has to reach it through the poll at the
    // gate and not through the end of the list.
    worker.holdInFileLoop = true;
    worker.reportAfterStop = true;
    bool sawRunState = false;
    test::duringNextRun(worker, [&] {
        ASSERT_TRUE(test::waitUntil([&] { return form->fileProgress().text() == "File 1 of 1, 100%"; }));
        // Kept in a variable and checked after the run, because a step that never ran or broke off
        // early would otherwise go unnoticed.
        sawRunState = form->converting() && form->workerRunning();
        for (int command : {kCmdStartConvert, kCmdClearAllSelected, kCmdOpenDirectory, kCmdOpenFile, kCmdRemoveSelected}) {
            EXPECT_FALSE(form->button(command)->isEnabled()) << command;
        }
        EXPECT_TRUE(form->button(kCmdStopConvert)->isEnabled());

        QTest::mouseClick(form->button(kCmdStopConvert), Qt::LeftButton);
        for (ui::TextProgressBar* bar : {&form->pageProgress(), &form->fileProgress()}) {
            EXPECT_EQ(bar->text(), kStoppedText);
            EXPECT_EQ(bar->value(), 0);
        }
        // The form is idle as soon as Stop is pressed, before the worker has seen the request.
        // workerRunning() is what tells the two apart.
        EXPECT_FALSE(form->converting());
        EXPECT_TRUE(form->button(kCmdStartConvert)->isEnabled());
        // The gate opens when this step returns, so waiting here makes the worker find the stop
        // while it is still held.
        EXPECT_TRUE(test::waitUntil([&] { return worker.sawStop(); }));
    });
    form->runCommand(kCmdStartConvert);
    ASSERT_TRUE(test::runToEnd(*form));

    EXPECT_TRUE(sawRunState);
    EXPECT_TRUE(worker.sawStop());
    EXPECT_FALSE(form->workerRunning());
    // The worker's report after the stop did not overwrite the stop texts.
    EXPECT_EQ(form->pageProgress().text(), kStoppedText);
    EXPECT_EQ(form->fileProgress().text(), kStoppedText);
}

// Two runs over the same list: the first marks all four rows, the second replaces three of those
// marks and must leave the fourth as it was. A third run then clears marks without setting new
// ones.
TEST_F(FileListFormTest, EachRowShowsItsLastOutcomeWhereTheEyeIsAndTheSummaryCountsTheFailures) {
    const std::vector<std::string> paths = addFiles(4);
    ui::Grid& grid = form->grid();
    worker.results = {FileResult::Converted, FileResult::Converted, FileResult::Converted, FileResult::Stopped};
    form->runCommand(kCmdStartConvert);
    ASSERT_TRUE(test::runToEnd(*form));
    // The next run leaves the fourth file out: it keeps what became of it before.
    grid.setChecked(3, 0, false);
    // Results go by position in the run and not by grid row. With the fourth row unticked, three
    // entries cover the whole run.
    worker.results = {FileResult::Converted, FileResult::NotOpened, FileResult::WriterFailed};
    form->runCommand(kCmdStartConvert);
    ASSERT_TRUE(test::runToEnd(*form));

    const QString path0 = QString::fromStdString(paths[0]);
    const QString document0 = path0.left(path0.size() - 4) + ".doc";
    // The reasons carry each file's number in its own run. "reason 4" can only come from the first
    // one, because the second had three files.
    const QString expected[] = {"Converted: " + document0, "Skipped: reason 2", "Failed: reason 3", "Stopped: reason 4"};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(grid.cellHasBadge(row, 1));
        EXPECT_FALSE(grid.cellHasBadge(row, 0));
        // The outcome's words above the path the name's tooltip always shows.
        EXPECT_EQ(grid.cellToolTip(row, 1), expected[row] + "\n" + QString::fromStdString(paths[row]));
    }
    EXPECT_EQ(form->lastOutcome(paths[1])->result, FileResult::NotOpened);
    EXPECT_EQ(form->lastOutcome(paths[3])->result, FileResult::Stopped);

    // Each mark is drawn whole inside its row, and no two outcomes look alike.
    grid.clearSelection();
    // The picture is taken of the viewport, so the rectangles from visualRect() fit it without
    // conversion.
    const QImage image = grid.viewport()->grab().toImage();
    std::vector<QRect> cells;
    for (int row = 0; row < 4; ++row) cells.push_back(grid.visualRect(grid.model()->index(row, 1)));
    for (int row = 0; row < 4; ++row) EXPECT_GE(test::pixelsNotWhite(test::markArea(image, cells[row])), 120) << row;
    // Compares each pair once, six in all for four rows.
    for (int one = 0; one < 4; ++one) {
        for (int other = one + 1; other < 4; ++other) {
            EXPECT_GE(test::pixelsDiffering(test::markArea(image, cells[one]), test::markArea(image, cells[other])), 40)
                << one << " and " << other;
        }
    }

    // The end of the run says how many were converted and how many failed, then what became of
    // each file that was not converted.
    EXPECT_EQ(form->summaryBox()->toPlainText(),
              "Convert finished: 1 of 3 files converted, 1 failed, 1 skipped.\n"
              "f2.pdf - Skipped: reason 2\n"
              "f3.pdf - Failed: reason 3");

    // A double-click on a converted row opens its document; on any other row, or in a password
    // cell (which it edits), it opens nothing.
    const auto doubleClick = [&](int row, int column) {
        const QPoint at = grid.visualRect(grid.model()->index(row, column)).center();
        // A double-click's first press and release, then its second press.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // mouseDClick comes after a plain click, because Qt's views expect the pair that a real
        // double-click produces.
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    doubleClick(1, 1);
    doubleClick(2, 2);
    EXPECT_TRUE(recorded.opened.empty());
    // The creation date cell works as well as the name, since the whole row stands for the file
    // except for the password cells.
    doubleClick(0, 3);
    EXPECT_EQ(recorded.opened, std::vector<std::string>{document0.toStdString()});
    doubleClick(0, 4);
    // The size is still 1 from the double-click before, so the password cell opened no document.
    EXPECT_EQ(recorded.opened.size(), 1u);
    EXPECT_NE(grid.viewport()->findChild<QLineEdit*>(), nullptr);  // the password's editor

    // A new run takes the marks of its rows away until their new outcomes come; removing a row
    // forgets its outcome.
    worker.results.clear();
    form->runCommand(kCmdStartConvert);
    ASSERT_TRUE(test::runToEnd(*form));
    EXPECT_FALSE(grid.cellHasBadge(0, 1));
    EXPECT_EQ(grid.cellToolTip(0, 1), path0);
    EXPECT_FALSE(form->lastOutcome(paths[0]).has_value());
    // The fourth row is still unticked, so this run did not touch its mark either.
    EXPECT_TRUE(grid.cellHasBadge(3, 1));
    highlight({3});
    form->runCommand(kCmdRemoveSelected);
    EXPECT_FALSE(form->lastOutcome(paths[3]).has_value());
}

// A run has two ends: the file loop, after which the buttons work again, and the return of the
// worker. A start between the two must be turned down with a message.
TEST_F(FileListFormTest, NoSecondRunWhileTheFirstIsStillFinishingItsDocuments) {
    addFiles(2);
    worker.holdAfterFileLoop = true;
    test::duringNextRun(worker, [&] {
        // The file loop is over and the form is idle, but the worker is still in its office phase.
        ASSERT_TRUE(test::waitUntil([&] { return !form->converting(); }));
        EXPECT_TRUE(form->workerRunning());
        ASSERT_TRUE(form->button(kCmdStartConvert)->isEnabled());
        QTest::mouseClick(form->button(kCmdStartConvert), Qt::LeftButton);
        // The click is handled before mouseClick returns, but the count would also stay at 1 if a
        // new worker were slow to start. It is therefore checked again after the run.
        EXPECT_EQ(worker.runs(), 1);
        EXPECT_TRUE(recorded.messages.contains(kStillFinishingText));
    });
    form->runCommand(kCmdStartConvert);
    ASSERT_TRUE(test::runToEnd(*form));
    EXPECT_EQ(worker.runs(), 1);
    // Two files from one run; a second run would have brought this to four.
    EXPECT_EQ(worker.converted().size(), 2u);

    // Once it has ended, the next start runs.
    worker.holdAfterFileLoop = false;
    form->runCommand(kCmdStartConvert);
    ASSERT_TRUE(test::runToEnd(*form));
    // The counter goes on from the first run, so 2 means that exactly one more was started.
    EXPECT_EQ(worker.runs(), 2);
}

}  // namespace
}  // namespace quillmark
