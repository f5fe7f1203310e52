// The main window: its menus and their commands, the enable rules, the shortcut keys, the frame's
// size and the form's layout, the splash, and closing the window while a run goes on.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "app/commands.h"
#include "app/converter_app.h"
#include "app/file_list_form.h"
#include "app/help_commands.h"
#include "app/main_window.h"
#include "app/splash_window.h"
#include "app/window_colors.h"
#include "tests/app/desktop_test_support.h"
#include "tests/support/temp_dir.h"
#include "ui/grid.h"
#include "ui/text_progress_bar.h"

namespace quillmark {
namespace {

// Holds a real main window over a fake worker and recorded services, so that commands run their
// whole path without real conversions or file dialogs.
class MainWindowTest : public ::testing::Test {
protected:
    // Keys are sent to the focused widget, and there is none until the window is active, hence the
    // wait before the grid takes the focus.
    void SetUp() override {
        window = std::make_unique<MainWindow>(app, recorded.services(worker));
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        form().grid().setFocus();
    }

    FileListForm& form() { return window->fileListForm(); }

    // Creates real one-byte files and adds them in order, so f1.pdf is row 0 in an empty list.
    // Numbering starts at 1 on every call, so a second call would name the same paths again.
    void addFiles(int count) {
        for (int i = 1; i <= count; ++i) {
            const std::string path = temp.file("f" + std::to_string(i) + ".pdf");
            std::ofstream(path) << "x";
            form().addFile(path);
        }
    }

    // Sends the key to whichever widget has the focus, as a real keyboard would, so the same key
    // can mean typing in an editor and a command in the grid. A failed ASSERT ends only this
    // helper.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    }

    // Text lines of a menu: "-" for a separator, otherwise "number text".
    static QStringList lines(const QMenu& menu) {
        // The number comes from the action's data, so one line checks both command and text: data
        // 32770 with the text "&Open File...\tCtrl+O" gives "32770 &Open File...\tCtrl+O". The tab
        // divides the label from the shortcut shown beside it.
        QStringList result;
        for (QAction* action : menu.actions()) {
            result << (action->isSeparator() ? QStringLiteral("-")
                                             : QStringLiteral("%1 %2").arg(action->data().toInt()).arg(action->text()));
        }
        return result;
    }

    // The order of these members matters: app takes its directory from temp, and the window is
    // built on app, worker and recorded. Destruction runs in reverse, so the window goes first and
    // the directory last.
    test::TempDir temp;
    ConverterApp app{temp.path() + "/"};
    test::FakeWorker worker;
    test::RecordedServices recorded;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, MenusAndContextMenuCarryTheirExactTextsSeparatorsAndCommands) {
    const QList<QAction*> titles = window->menuBar()->actions();
    ASSERT_EQ(titles.size(), 3);
    EXPECT_EQ(titles[0]->text(), "&File");
    EXPECT_EQ(titles[1]->text(), "&Edit");
    EXPECT_EQ(titles[2]->text(), "&Help");

    EXPECT_EQ(lines(*titles[0]->menu()), (QStringList{"32770 &Open File...\tCtrl+O", "32771 Open &Directory...\tCtrl+D",
                                                      "-", "57665 E&xit\tAlt+F4"}));
    const QStringList editLines = {
        "32773 Open File Directory\tCtrl+E", "32774 Open with Associated App\tCtrl+W", "-",
        "32776 Remove Selected\tDel",        "32775 Remove All\tCtrl+Del",               "-",
        "32777 Select Current Item\tSpace",  "57642 Select All Items\tCtrl+A",
        "32778 Clear All Selected\tCtrl+X",  "32779 Invert Select\tCtrl+I",              "-",
        "32781 Start Convert\tF5",           "32782 Stop Convert\tShift+F5"};
    EXPECT_EQ(lines(*titles[1]->menu()), editLines);
    // The visit text is taken from the window itself, so only its place, number and mnemonic are
    // fixed here.
    const QString visit = QStringLiteral("32867 ") + window->helpCommands().visitMenuText();
    EXPECT_TRUE(window->helpCommands().visitMenuText().contains("&V"));
    EXPECT_EQ(lines(*titles[2]->menu()),
              (QStringList{"32861 &Manual\tF1", "32862 &Show Tip of the Day...", "-", "32865 &Tell to Friend via E-mail...",
                           "32866 &Check New Version...", visit, "-", "57664 &About Quillmark..."}));

    // The context menu exists only for a list with files.
    EXPECT_EQ(form().createContextMenu(window.get()), nullptr);
    addFiles(1);
    // The menu has the window as parent, yet the unique_ptr deletes it first. Qt then takes it off
    // the parent's child list, so it is not deleted twice.
    std::unique_ptr<QMenu> context(form().createContextMenu(window.get()));
    ASSERT_NE(context, nullptr);
    // The context menu is two open commands and a separator followed by the whole Edit menu. Its
    // open commands have no mnemonic and no dots, unlike those in the File menu.
    EXPECT_EQ(lines(*context), (QStringList{"32770 Open File\tCtrl+O", "32771 Open Directory\tCtrl+D", "-"} + editLines));
}

TEST_F(MainWindowTest, FrameSizeTitleColoursAndTheFormLayout) {
    EXPECT_EQ(window->windowTitle(), "Marrowfield - Quillmark 2.1");
    EXPECT_EQ(window->minimumSize(), QSize(880, 565));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    // A size below the minimum is asked for on purpose; the frame must stay at 880 by 565 or more.
    window->resize(600, 400);
    EXPECT_GE(window->width(), 880);
    EXPECT_GE(window->height(), 565);
    EXPECT_EQ(form().minimumWidth(), 640);
    EXPECT_EQ(window->splitter().sizes().at(0), 640);
    EXPECT_EQ(form().palette().color(QPalette::Window), QColor(207, 234, 254));

    window->resize(1000, 701);
    // Pending layout events have to run before the geometry is read, or the sizes from before the
    // resize could be compared.
    QApplication::processEvents();
    // The form is split at half its height, rounded down. With b = 601, half is 300: the grid is
    // 256 high, the upper buttons span 264 to 296, and the summary starts at 305 and ends at 553,
    // 8 above the lower buttons at 561. For an odd height the spare pixel falls between the upper
    // buttons and the summary.
    const int w = form().width(), b = form().height(), half = b / 2;
    EXPECT_EQ(form().grid().geometry(), QRect(0, 0, w, half - 44));
    EXPECT_EQ(form().button(kCmdRemoveSelected)->geometry(), QRect(109, half - 36, 32, 32));
    EXPECT_EQ(form().summaryBox()->geometry(), QRect(0, b - half + 4, w, half - 52));
    EXPECT_EQ(form().button(kCmdStopConvert)->geometry(), QRect(57, b - 40, 32, 32));
    // The two bars are 12 high with 8 between them, so together they fill exactly the 32 of the
    // button row.
    EXPECT_EQ(form().pageProgress().geometry(), QRect(145, b - 40, w - 145, 12));
    EXPECT_EQ(form().fileProgress().geometry(), QRect(145, b - 20, w - 145, 12));
    for (ui::TextProgressBar* bar : {&form().pageProgress(), &form().fileProgress()}) {
        EXPECT_EQ(bar->text(), kWaitingText);
        EXPECT_EQ(bar->value(), 0);
    }
    const struct {
        int command;
        const char* tip;
    } tips[] = {{kCmdOpenFile, "Open File (Ctrl+O)"},
                {kCmdOpenDirectory, "Open Directory (Ctrl+D)"},
                {kCmdRemoveSelected, "Remove Current Selected Item (Del)"},
                {kCmdClearAllSelected, "Clear All Selected (Ctrl+X)"},
                {kCmdStartConvert, "Start Convert (F5)"},
                {kCmdStopConvert, "Stop Convert (Shift+F5)"}};
    for (const auto& t : tips) EXPECT_EQ(form().button(t.command)->toolTip(), t.tip);
}

TEST_F(MainWindowTest, EnableRulesWithAnEmptyListWithFilesAndDuringARun) {
    // One row for each command, with its expected state for an empty list, a list with files and a
    // run going on. Stop Convert is enabled as soon as there are files, even with no run.
    const struct {
        int command;
        bool empty, files, running;
    } rules[] = {
        {kCmdOpenFile, true, true, false},           {kCmdOpenDirectory, true, true, false},
        {kCmdOpenFileDirectory, false, true, true},  {kCmdOpenWithAssociatedApp, false, true, true},
        {kCmdRemoveSelected, false, true, false},    {kCmdRemoveAll, false, true, false},
        {kCmdSelectCurrentItem, false, true, false}, {kCmdSelectAllItems, false, true, false},
        {kCmdClearAllSelected, false, true, false},  {kCmdInvertSelect, false, true, false},
        {kCmdStartConvert, false, true, false},      {kCmdStopConvert, false, true, true},
        {kCmdExit, true, true, true},                {kCmdAbout, true, true, true},
    };
    // Refreshes the states first, as they are compared straight afterwards, then lets the expected
    // function pick the column of the table. The trace names the state, since the same check runs
    // four times.
    const auto check = [&](const char* state, auto expected) {
        SCOPED_TRACE(state);
        window->updateCommandStates();
        for (const auto& rule : rules) {
            EXPECT_EQ(window->commandAction(rule.command)->isEnabled(), expected(rule)) << rule.command;
        }
    };

    check("empty list", [](const auto& rule) { return rule.empty; });
    EXPECT_TRUE(form().button(kCmdStartConvert)->isEnabled());  // the button has its own rule
    // A disabled command's key does nothing.
    press(Qt::Key_F5);
    EXPECT_EQ(worker.runs(), 0);

    addFiles(2);
    check("with files", [](const auto& rule) { return rule.files; });

    // The worker is held inside its file loop so that the run is still going while the checks are
    // made.
    worker.holdInFileLoop = true;
    // The checks are handed over before the run is started further down, and are carried out while
    // it lasts. They capture locals by reference, so the run has to end within this test.
    test::duringNextRun(worker, [&] {
        check("during a run", [](const auto& rule) { return rule.running; });
        for (int command : {kCmdStartConvert, kCmdClearAllSelected, kCmdOpenDirectory, kCmdOpenFile, kCmdRemoveSelected}) {
            EXPECT_FALSE(form().button(command)->isEnabled()) << command;
        }
        EXPECT_TRUE(form().button(kCmdStopConvert)->isEnabled());
        // This menu is built during the run and so must have the running states from the start.
        // Only three of its commands stay enabled.
        std::unique_ptr<QMenu> context(form().createContextMenu(window.get()));
        for (QAction* action : context->actions()) {
            if (action->isSeparator()) continue;
            const int command = action->data().toInt();
            const bool stillOn = command == kCmdOpenFileDirectory || command == kCmdOpenWithAssociatedApp ||
                                 command == kCmdStopConvert;
            EXPECT_EQ(action->isEnabled(), stillOn) << command;
        }
    });
    form().runCommand(kCmdStartConvert);
    ASSERT_TRUE(test::runToEnd(form()));
    // The end of the run has to bring back the same states as before it, with the files still in
    // the list.
    check("after the run", [](const auto& rule) { return rule.files; });
}

TEST_F(MainWindowTest, ShortcutKeysActWithTheirModifiersAndNotDuringARun) {
    addFiles(2);

    // Modifiers must match exactly: neither a bare O nor Ctrl+Shift+O may open the dialog, so the
    // count stays at 1 after the third press.
    press(Qt::Key_O);
    EXPECT_EQ(recorded.fileDialogs, 0);
    press(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(recorded.fileDialogs, 1);
    press(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(recorded.fileDialogs, 1);

    press(Qt::Key_F5);
    ASSERT_TRUE(test::runToEnd(form()));
    EXPECT_EQ(worker.runs(), 1);
    EXPECT_EQ(worker.converted().size(), 2u);
    // No run is going on here, yet the command still sets the stopped text. The run count shows
    // that Shift+F5 was not taken for F5.
    press(Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_EQ(form().fileProgress().text(), kStoppedText);
    EXPECT_EQ(worker.runs(), 1);

    // During a run the keys do nothing; the Stop command is reached through its menu item.
    worker.holdInFileLoop = true;
    test::duringNextRun(worker, [&] {
        // Waits until both files are counted, so the keys below meet a run that is well under way
        // and held, not one about to start.
        ASSERT_TRUE(test::waitUntil([&] { return form().fileProgress().text() == "File 2 of 2, 100%"; }));
        press(Qt::Key_F5, Qt::ShiftModifier);
        press(Qt::Key_O, Qt::ControlModifier);
        EXPECT_TRUE(form().converting());
        EXPECT_EQ(recorded.fileDialogs, 1);
        // Triggering the action goes past the key handling. The form counts as no longer
        // converting at once, while the worker's own view of the stop is checked only after the
        // run has ended.
        window->commandAction(kCmdStopConvert)->trigger();
        EXPECT_FALSE(form().converting());
        EXPECT_EQ(form().fileProgress().text(), kStoppedText);
    });
    press(Qt::Key_F5);
    ASSERT_TRUE(test::runToEnd(form()));
    // The count is 2: the first F5 and the one just above. The Shift+F5 presses added none.
    EXPECT_EQ(worker.runs(), 2);
    EXPECT_TRUE(worker.sawStop());

    // Inside the password editor Space and Delete are typing, not Select Current Item and Remove.
    ui::Grid& grid = form().grid();
    // The tick is cleared first so that a Space taken as Select Current Item would show as a
    // change.
    grid.setChecked(0, 0, false);
    grid.selectRow(0);
    grid.setCurrentCell(0, 4);
    grid.editItem(grid.item(0, 4));
    // The editor must own the focus before the presses, because press looks up the focused widget
    // each time and would otherwise reach the grid.
    ASSERT_TRUE(test::waitUntil([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; }));
    press(Qt::Key_A);
    press(Qt::Key_Space);
    press(Qt::Key_Delete);
    EXPECT_FALSE(grid.isChecked(0, 0));
    EXPECT_EQ(form().fileCount(), 2);
    // With the grid focused, Space ticks the highlighted row and Delete removes it.
    grid.setFocus();
    // The row is selected anew because both Space and Delete act on the highlighted row. The count
    // then falls from 2 to 1.
    grid.selectRow(0);
    press(Qt::Key_Space);
    EXPECT_TRUE(grid.isChecked(0, 0));
    press(Qt::Key_Delete);
    EXPECT_EQ(form().fileCount(), 1);
}

TEST_F(MainWindowTest, ClosingDuringARunStopsItAndClosesOnceTheWorkerHasEnded) {
    addFiles(1);
    int hiddenAt = 0;
    // Notes the tick of the first Hide event only, with 0 meaning not hidden yet. Returning false
    // lets the event go on to the window, so watching does not alter the closing.
    struct HideWatch : QObject {
        int* at;
        explicit HideWatch(int* target) : at(target) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Hide && *at == 0) *at = test::tick();
            return false;
        }
    } watch(&hiddenAt);
    window->installEventFilter(&watch);

    worker.holdInFileLoop = true;
    // The close is tried while the worker is held, the moment at which it cannot be granted. The
    // form must show the stop at once, and the worker must notice it soon after.
    test::duringNextRun(worker, [&] {
        ASSERT_TRUE(test::waitUntil([&] { return form().fileProgress().text() == "File 1 of 1, 100%"; }));
        EXPECT_FALSE(window->close());  // refused for now: the worker has not ended
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(form().pageProgress().text(), kStoppedText);
        EXPECT_TRUE(test::waitUntil([&] { return worker.sawStop(); }));
    });
    form().runCommand(kCmdStartConvert);
    ASSERT_TRUE(test::runToEnd(form()));

    // Nobody calls close a second time: the refused request is remembered and carried out after
    // the worker has ended, so the test waits for it.
    ASSERT_TRUE(test::waitUntil([&] { return !window->isVisible(); }));
    EXPECT_TRUE(worker.sawStop());
    // Without this check a tick of 0, from a worker that never returned, would pass the comparison
    // below.
    EXPECT_GT(worker.returnedAt(), 0);
    // Both ticks come from the same counter, so a smaller number means earlier: the worker must
    // have returned before the window was hidden.
    EXPECT_LT(worker.returnedAt(), hiddenAt);
    window->removeEventFilter(&watch);
}

TEST_F(MainWindowTest, SplashClosesOnAnyPressWhichIsThenConsumed) {
    // Start Convert needs a file in the list; with an empty one F5 would do nothing anyway and the
    // test would prove nothing.
    addFiles(1);
    for (bool byMouse : {false, true}) {
        SCOPED_TRACE(byMouse ? "mouse" : "key");
        // The splash deletes itself, so it is held by a QPointer, which turns null at that moment
        // and lets the wait below see it go.
        QPointer<SplashWindow> splash = SplashWindow::showSplash(600000);  // only a press closes it here
        ASSERT_TRUE(splash->isVisible());
        // The main window is made active again and the grid focused, so that the press is aimed at
        // a place where it would start a run if the splash did not take it.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        form().grid().setFocus();
        if (byMouse) {
            QTest::mouseClick(form().button(kCmdStartConvert), Qt::LeftButton);
        } else {
            press(Qt::Key_F5);
        }
        // Checked straight after the press and before the splash is gone, as the press itself must
        // not have started a run.
        EXPECT_EQ(worker.runs(), 0);
        ASSERT_TRUE(test::waitUntil([&] { return splash.isNull(); }));
    }
    // The same key with no splash left starts a run, which shows that the earlier presses were
    // consumed and not merely ineffective.
    press(Qt::Key_F5);
    ASSERT_TRUE(test::runToEnd(form()));
    EXPECT_EQ(worker.runs(), 1);
}

}  // namespace
}  // namespace quillmark
