/*
 * Drives the settings page through its option tree with simulated keys, clicks and list picks, and
 * checks what reaches the settings and what the tree shows. The fixture builds one page on its own
 * settings at the first use, so a value set before that is what the page loads, while a later
 * change leaves the shown text behind. An edit travels from the open editor to the settings on
 * commit, or through a refresh that also reads uncommitted text. The last two tests need no page:
 * they cover the repeat timing of the number editor's arrows and the context menu of a text field.
 */
#include "app/settings_tree_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "ui/edit_context_menu.h"
#include "ui/keyboard_repeat.h"
#include "ui/number_editor.h"
#include "ui/option_tree.h"

namespace quillmark {
namespace {

using ui::NumberEditor;
using ui::OptionKind;
using ui::OptionTree;

// The tests reach the page through these helpers, which open a row's editor by row id and hand it
// back as the widget type expected there.
class SettingsTreePageTest : public ::testing::Test {
protected:
    // Builds the page on the current settings and shows it, active, so focus changes happen.
    SettingsTreePage& page() {
        // Building late lets a test prepare the settings first; later calls return the same page.
        if (!page_) {
            page_ = std::make_unique<SettingsTreePage>(settings_);
            page_->resize(420, 520);
            page_->show();
            page_->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(page_.get()));
        }
        return *page_;
    }
    OptionTree& tree() { return *page().optionTree(); }
    // Gives null if the row's editor is not a list. The popup is closed because an open one would
    // take the mouse and keyboard input that follows.
    QComboBox* openChoice(int row) {
        EXPECT_TRUE(tree().activateEditor(row));
        auto* list = qobject_cast<QComboBox*>(tree().openEditor());
        if (list) list->hidePopup();
        return list;
    }
    // The check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
    // The result is null when no number editor is open.
    NumberEditor* openNumber(int row) {
        EXPECT_TRUE(tree().activateEditor(row));
        return qobject_cast<NumberEditor*>(tree().openEditor());
    }
    // Picks an entry of a choice row's list, as a click on it does.
    void pick(int row, int entry) {
        // A failed ASSERT here leaves only this helper, not the calling test.
        QComboBox* list = openChoice(row);
        ASSERT_NE(list, nullptr);
        // Setting the index from code does not emit activated, which Qt keeps for the user's
        // choice, so the signal is emitted by hand afterwards.
        list->setCurrentIndex(entry);
        emit list->activated(entry);
    }

    // The page writes into these settings, so they must outlive it: members are destroyed in
    // reverse order, the page first.
    ConvertSettings settings_;
    std::unique_ptr<SettingsTreePage> page_;
};

// The table follows the order on screen, not the ids: row 16 comes after row 6 in the first group.
// The OCR languages row is a text row and has its own test.
TEST_F(SettingsTreePageTest, RowsShowLabelsHelpKindsAndInitialValues) {
    settings_.pageZoom = 250;  // outside the arrows' range, shown as it is
    settings_.delLineBreaks = 1;
    const struct {
        int id;
        OptionKind kind;
        const char* label;
        const char* help;
        const char* shown;
    } rows[] = {
        {1, OptionKind::Group, "Output General Options", "General output options.", ""},
        {2, OptionKind::Choice, "Page Range", "Output page range.", "All Pages"},
        {3, OptionKind::Number, "Begin Page", "Begin page.", "1"},
        {4, OptionKind::Number, "End Page", "End page.", "1000"},
        {5, OptionKind::Number, "Page Zoom(%)", "Page zoom(%, 50 - 200)", "250"},
        {6, OptionKind::Choice, "Open Results", "Open the result html file or directory when finished converting.", "Yes"},
        {16, OptionKind::Choice, "Output Format", "The kind of document each PDF file becomes, saved beside it.",
         "Word 97-2003 (.doc)"},
        {7, OptionKind::Group, "Character Position Options", "Character position options.", ""},
        {8, OptionKind::Number, "Space between Characters", "Space between characters (UNIT: pixel, 0 - 200).", "100"},
        {9, OptionKind::Choice, "Use Text Box", "Use Text Box to fix the text position.", "True"},
        {10, OptionKind::Choice, "Auto Merge", "Auto merge nearby text blocks.", "True"},
        {11, OptionKind::Choice, "Delete Line Breaks", "Delete line breaks in a text block.", "True"},
        {12, OptionKind::Choice, "Auto Process Spaces", "Auto process the spaces.", "True"},
        {13, OptionKind::Group, "Graphics Options", "Graphics Options.", ""},
        {14, OptionKind::Choice, "Delete All Graphics", "Delete All Graphics(Line, Arc, etc.).", "False"},
        {15, OptionKind::Choice, "Delete All Pictures", "Delete All Pictures.", "False"},
        {17, OptionKind::Group, "Scanned Pages", "Pages that are a picture of a page.", ""},
        {18, OptionKind::Choice, "Recognise Text in Scans",
         "Recognise the text of scanned pages that have none, so it can be edited and searched.", "True"},
        {19, OptionKind::Choice, "Keep Scan Look",
         "Keep the look of a scan with its text beneath it; False: the text alone takes its place.", "True"},
    };
    // Selecting a row is what fills the help pane, so each row is selected before its title and
    // text are read.
    for (const auto& r : rows) {
        EXPECT_EQ(tree().kind(r.id), r.kind) << r.id;
        EXPECT_EQ(tree().label(r.id), r.label) << r.id;
        EXPECT_EQ(tree().shownText(r.id), r.shown) << r.id;
        tree().selectRow(r.id);
        EXPECT_EQ(tree().helpTitle(), r.label) << r.id;
        EXPECT_EQ(tree().helpText(), r.help) << r.id;
    }
    // Parents: Begin and End Page under Page Range, Auto Merge and Delete Line Breaks under Use Text Box;
    // every group expanded.
    QTreeWidget* view = tree().tree();
    EXPECT_EQ(view->topLevelItemCount(), 4);
    QTreeWidgetItem* pageRange = view->topLevelItem(0)->child(0);
    EXPECT_EQ(pageRange->text(0), "Page Range");
    EXPECT_EQ(pageRange->childCount(), 2);
    EXPECT_EQ(view->topLevelItem(1)->child(1)->childCount(), 2);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(view->topLevelItem(i)->isExpanded());
    EXPECT_TRUE(pageRange->isExpanded());
}

// Row ids start at 1, so an id of 0 means that no row is selected.
TEST_F(SettingsTreePageTest, HelpPaneShowsNoItemSelectedAtFirst) {
    EXPECT_EQ(tree().selectedId(), 0);
    EXPECT_EQ(tree().helpTitle(), "No Item Selected");
    EXPECT_EQ(tree().helpText(), "Select an item to see its description.");
}

// Page Range decides whether its two child rows can be edited: entry 0, "All Pages", locks them
// and entry 1 unlocks them. The test goes through both changes, since the lock must come back as
// well as go.
TEST_F(SettingsTreePageTest, BeginAndEndPageAreReadOnlyWhileAllPages) {
    EXPECT_TRUE(tree().isReadOnly(kRowBeginPage));
    EXPECT_TRUE(tree().isReadOnly(kRowEndPage));
    EXPECT_FALSE(tree().activateEditor(kRowBeginPage));
    EXPECT_FALSE(tree().activateEditor(kRowEndPage));
    // Drawn in the system's grey.
    QColor grey = tree().palette().color(QPalette::Disabled, QPalette::Text);
    // The path leads to the first group, Page Range, then Begin Page; column 1 holds the value.
    EXPECT_EQ(tree().tree()->topLevelItem(0)->child(0)->child(0)->foreground(1).color(), grey);

    pick(kRowPageRange, 1);
    EXPECT_EQ(settings_.pageRange, 1);
    EXPECT_FALSE(tree().isReadOnly(kRowBeginPage));
    EXPECT_FALSE(tree().isReadOnly(kRowEndPage));
    EXPECT_NE(openNumber(kRowEndPage), nullptr);
    // Cancelling closes the End Page editor without a commit before the list of Page Range is
    // opened.
    tree().cancelEditor();

    pick(kRowPageRange, 0);
    EXPECT_EQ(settings_.pageRange, 0);
    EXPECT_TRUE(tree().isReadOnly(kRowBeginPage));
}

// Switching text boxes off locks the two dependent rows but must not reset them: both fields stay
// 1 and Auto Merge still shows "True", so the choices are there when text boxes come back on.
TEST_F(SettingsTreePageTest, UseTextBoxFalseGreysAutoMergeAndLineBreaksKeepingTheirValues) {
    settings_.delLineBreaks = 1;
    // This first use of the tree builds the page, so it loads the line break value set just
    // before.
    EXPECT_FALSE(tree().isReadOnly(kRowAutoMerge));
    pick(kRowUseTextBox, 1);
    EXPECT_EQ(settings_.useTextBox, 0);
    EXPECT_TRUE(tree().isReadOnly(kRowAutoMerge));
    EXPECT_TRUE(tree().isReadOnly(kRowDeleteLineBreaks));
    EXPECT_EQ(settings_.autoMerge, 1);
    EXPECT_EQ(settings_.delLineBreaks, 1);
    EXPECT_EQ(tree().shownText(kRowAutoMerge), "True");

    // Loaded with text boxes off, the two rows start read-only.
    ConvertSettings off;
    off.useTextBox = 0;
    // A second page on separate settings, where nothing is picked, shows that the lock also
    // follows from the loaded value.
    SettingsTreePage loaded(off);
    EXPECT_TRUE(loaded.optionTree()->isReadOnly(kRowAutoMerge));
    EXPECT_TRUE(loaded.optionTree()->isReadOnly(kRowDeleteLineBreaks));
}

// Selecting this row applies its shown entry again without a pick. The field is 0 while the row
// shows "True", and the selection alone writes 1 back.
TEST_F(SettingsTreePageTest, SelectingUseTextBoxTakesItsEntryAgain) {
    // The page must exist before the field changes; built afterwards, it would load the 0 and the
    // two would agree.
    page();
    settings_.useTextBox = 0;  // out of step with the "True" shown
    tree().selectRow(kRowUseTextBox);
    EXPECT_EQ(settings_.useTextBox, 1);
    EXPECT_FALSE(tree().isReadOnly(kRowAutoMerge));
}

// The range of 50 to 200 limits stepping only. Up at 200 stays at 200 by key and by button, two
// steps down give 198, and a typed 350 is committed as it is.
TEST_F(SettingsTreePageTest, ArrowsStayInRangeTypedValuesDoNot) {
    settings_.pageZoom = 200;
    NumberEditor* zoom = openNumber(kRowPageZoom);
    ASSERT_NE(zoom, nullptr);
    QTest::keyClick(zoom->lineEdit(), Qt::Key_Up);
    EXPECT_EQ(zoom->text(), "200");
    zoom->upButton()->click();
    EXPECT_EQ(zoom->text(), "200");
    QTest::keyClick(zoom->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(zoom->text(), "199");
    zoom->downButton()->click();
    EXPECT_EQ(zoom->text(), "198");

    // With the old text selected, the typed characters replace "198" instead of being added to it.
    zoom->lineEdit()->selectAll();
    QTest::keyClicks(zoom->lineEdit(), "3-5a0");  // digits only
    EXPECT_EQ(zoom->text(), "350");
    QTest::keyClick(zoom->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(settings_.pageZoom, 350);
    EXPECT_EQ(tree().shownText(kRowPageZoom), "350");
    // An editing id of 0 means that no editor is open, so Return has closed it as well as
    // committed.
    EXPECT_EQ(tree().editingId(), 0);

    // At the lower limit nothing changes either.
    settings_.characterSpace = 0;
    NumberEditor* space = openNumber(kRowCharacterSpace);
    // The page was built before the field was set to 0, so the editor's text is brought to the
    // limit by hand.
    space->setText("0");
    space->downButton()->click();
    EXPECT_EQ(space->text(), "0");
}

// Both delete fields start at 1, so a pick that cleared the neighbouring field too would show up
// in the comparison.
TEST_F(SettingsTreePageTest, FalseOnDeleteAllPicturesChangesOnlyThatField) {
    settings_.delPictures = 1;
    settings_.delGraphics = 1;
    page();
    // The copy is taken after the page is built, so that only the effect of the pick is compared.
    ConvertSettings before = settings_;
    pick(kRowDeletePictures, 1);
    EXPECT_EQ(settings_.delPictures, 0);
    ConvertSettings expected = before;
    expected.delPictures = 0;
    // Pointers to members let one loop compare the integer fields. A field added to the settings
    // is covered only once it is listed here; the OCR languages, being text, are not compared.
    const int ConvertSettings::*fields[] = {
        &ConvertSettings::pageRange,  &ConvertSettings::startPage,       &ConvertSettings::endPage,
        &ConvertSettings::pageZoom,   &ConvertSettings::openResult,      &ConvertSettings::characterSpace,
        &ConvertSettings::useTextBox, &ConvertSettings::autoMerge,       &ConvertSettings::delLineBreaks,
        &ConvertSettings::autoProcessSpaces, &ConvertSettings::delGraphics, &ConvertSettings::delPictures,
        &ConvertSettings::outputFormat, &ConvertSettings::recogniseScans, &ConvertSettings::keepScans,
    };
    for (auto field : fields) EXPECT_EQ(settings_.*field, expected.*field);
}

// The page answers with the text of the open editor while the settings still hold the old zoom.
// Only the refresh carries 999 over, and it needs no commit first.
TEST_F(SettingsTreePageTest, UncommittedEditIsWhatTheNextConversionUses) {
    NumberEditor* zoom = openNumber(kRowPageZoom);
    zoom->lineEdit()->selectAll();
    QTest::keyClicks(zoom->lineEdit(), "999");
    EXPECT_EQ(settings_.pageZoom, 100);  // not committed
    EXPECT_EQ(page().editorValue(kRowPageZoom), "999");

    // The start of a run refreshes the settings from every editor, the open one included.
    refreshFromSettingsPage(settings_, page());
    EXPECT_EQ(settings_.pageZoom, 999);
    // Rows without an open editor supply the value they show: "True" on Use Text Box is entry 0,
    // which gives 1.
    EXPECT_EQ(settings_.pageRange, 0);
    EXPECT_EQ(settings_.useTextBox, 1);
}

// Four ways of leaving an editor are tried in turn on one page, so each step starts from the value
// the last one left. Tab commits and selects the next row, Shift+Tab commits and selects the
// previous one, Escape keeps the old value, and losing the focus commits.
TEST_F(SettingsTreePageTest, TabAndFocusLossCommitEscapeCancels) {
    NumberEditor* zoom = openNumber(kRowPageZoom);
    zoom->lineEdit()->selectAll();
    QTest::keyClicks(zoom->lineEdit(), "75");
    QTest::keyClick(zoom->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(settings_.pageZoom, 75);
    EXPECT_EQ(tree().selectedId(), kRowOpenResults);

    NumberEditor* space = openNumber(kRowCharacterSpace);
    space->lineEdit()->selectAll();
    QTest::keyClicks(space->lineEdit(), "42");
    QTest::keyClick(space->lineEdit(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(settings_.characterSpace, 42);
    // The row before Space between Characters is its own group, so going backwards can land on a
    // row without a value.
    EXPECT_EQ(tree().selectedId(), kRowCharacterPosition);

    zoom = openNumber(kRowPageZoom);
    zoom->lineEdit()->selectAll();
    QTest::keyClicks(zoom->lineEdit(), "77");
    QTest::keyClick(zoom->lineEdit(), Qt::Key_Escape);
    // The 77 is dropped and the 75 committed with Tab remains, in the settings and on screen.
    EXPECT_EQ(settings_.pageZoom, 75);
    EXPECT_EQ(tree().shownText(kRowPageZoom), "75");

    zoom = openNumber(kRowPageZoom);
    zoom->lineEdit()->selectAll();
    QTest::keyClicks(zoom->lineEdit(), "80");
    // The field is a child of the page so that focus moves within the same active window. As a
    // local object it is destroyed before the page, and a child that goes first removes itself
    // from its parent.
    QLineEdit elsewhere(&page());
    elsewhere.show();
    elsewhere.setFocus();
    // Handles events still queued from the change of focus before the result is read.
    QApplication::processEvents();
    EXPECT_EQ(settings_.pageZoom, 80);
    EXPECT_EQ(tree().editingId(), 0);
}

// A click on a read-only value still selects its row but opens nothing. Clicking another value
// while an editor is open moves the editing to that row.
TEST_F(SettingsTreePageTest, ClickingAValueOpensItsEditorUnlessReadOnly) {
    QTreeWidget* view = tree().tree();
    auto clickValue = [&](QTreeWidgetItem* item) {
        QRect cell = view->visualItemRect(item);
        // The point lies 20 pixels inside the value column, clear of the divider at its left edge,
        // where a press would start a drag.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(view->columnViewportPosition(1) + 20, cell.center().y()));
    };
    QTreeWidgetItem* general = view->topLevelItem(0);
    clickValue(general->child(0)->child(0));  // Begin Page, read-only
    EXPECT_EQ(tree().editingId(), 0);
    EXPECT_EQ(tree().selectedId(), kRowBeginPage);
    clickValue(general->child(1));  // Page Zoom
    EXPECT_EQ(tree().editingId(), kRowPageZoom);
    clickValue(general->child(2));  // Open Results: the list drops down
    EXPECT_EQ(tree().editingId(), kRowOpenResults);
    auto* list = qobject_cast<QComboBox*>(tree().openEditor());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(1), "No");
    list->hidePopup();
}

// The keys act on visible rows, so the state of the first group matters: once Left has collapsed
// it, Down goes from its header straight to the next group.
TEST_F(SettingsTreePageTest, KeyboardMovesSelectionAndTogglesGroups) {
    QTreeWidget* view = tree().tree();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(tree().selectedId(), kRowKeepScans);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(tree().selectedId(), kRowRecogniseScans);
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(tree().selectedId(), kRowOutputGeneral);
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_FALSE(view->topLevelItem(0)->isExpanded());
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(tree().selectedId(), kRowCharacterPosition);
    // Up returns to the collapsed group, since Right must act on that header to open it again.
    QTest::keyClick(view, Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_TRUE(view->topLevelItem(0)->isExpanded());
    // Tab steps to the next visible row, Page Range. The three Downs that follow pass Begin Page
    // and End Page, which can be selected although they are read-only, and reach Page Zoom.
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(tree().selectedId(), kRowPageRange);
    // Enter opens the selected row's editor.
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(tree().selectedId(), kRowPageZoom);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(tree().editingId(), kRowPageZoom);
}

// Colours are read from a picture of the viewport, which takes widget coordinates as pixel
// positions and so relies on a scale of 1.
TEST_F(SettingsTreePageTest, GroupRowsAreLightBlueAndTheDividerKeepsItsMargins) {
    QTreeWidget* view = tree().tree();
    QImage image = view->viewport()->grab().toImage();
    QRect group = view->visualItemRect(view->topLevelItem(1));
    // One sample near the right edge and one at the left, inside the indentation, show that the
    // colour spans the full width of the row.
    EXPECT_EQ(QColor(image.pixel(view->viewport()->width() - 5, group.center().y())), QColor(207, 234, 254));
    EXPECT_EQ(QColor(image.pixel(2, group.center().y())), QColor(207, 234, 254));

    // Shown, the label column fits the longest label.
    int labelWidth = view->fontMetrics().horizontalAdvance("Space between Characters");
    // The longest label belongs to a row inside a group, hence two levels of indentation on top of
    // the text.
    EXPECT_GE(view->columnWidth(0), 2 * view->indentation() + labelWidth);

    QRect row = view->visualItemRect(view->topLevelItem(0)->child(1));
    // The divider is at the left edge of the value column; the row only supplies a height to press
    // at.
    QPoint divider(view->columnViewportPosition(1), row.center().y());
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, divider);
    QTest::mouseMove(view->viewport(), QPoint(3, row.center().y()));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(3, row.center().y()));
    // The drag asks for a far narrower column by ending at x = 3, but the width stops at its lower
    // limit.
    EXPECT_EQ(view->columnWidth(0), 41);
    EXPECT_EQ(tree().editingId(), 0);  // dragging the divider opens no editor
}

// The row takes several names joined by '+', and completion must work on the last one only. The
// test relies on English being among the installed languages.
TEST_F(SettingsTreePageTest, OcrLanguagesRowOffersTheInstalledLanguagesForTheNameTypedLast) {
    settings_.ocrLanguages = "deu";
    EXPECT_EQ(tree().kind(kRowOcrLanguages), OptionKind::Text);
    EXPECT_EQ(tree().label(kRowOcrLanguages), "OCR Languages");
    EXPECT_EQ(tree().shownText(kRowOcrLanguages), "deu");
    EXPECT_EQ(tree().tree()->topLevelItem(3)->child(0)->text(0), "OCR Languages");  // under Scanned Pages

    ASSERT_TRUE(tree().activateEditor(kRowOcrLanguages));
    auto* field = qobject_cast<QLineEdit*>(tree().openEditor());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "deu");
    // Puts the cursor at the end with nothing selected, so typing continues after "deu".
    field->end(false);
    // Only names and the '+' between them can be typed.
    QTest::keyClicks(field, "+e n-g");
    EXPECT_EQ(field->text(), "deu+eng");
    EXPECT_EQ(page().editorValue(kRowOcrLanguages), "deu+eng");  // not committed yet
    EXPECT_EQ(settings_.ocrLanguages, "deu");

    // The installed English completes the name typed last, the ones before it kept.
    field->setText("deu+");
    // Completion runs on typed keys, not on text set from code, so the last letter is typed.
    QTest::keyClicks(field, "e");
    QCompleter* completer = field->completer();
    ASSERT_NE(completer, nullptr);
    // Other installed names may also begin with "e", so the count has only a lower bound.
    ASSERT_GE(completer->completionCount(), 1);
    EXPECT_EQ(completer->currentCompletion(), "deu+eng");
    // With the popup open, Return would go to it; hidden, Return commits the field as typed, so
    // "deu+e" is stored and not the completion offered.
    completer->popup()->hide();

    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(tree().editingId(), 0);
    EXPECT_EQ(settings_.ocrLanguages, "deu+e");
    EXPECT_EQ(tree().shownText(kRowOcrLanguages), "deu+e");
}

// In the cases below the delay grows by 250 ms per step, so 2 gives 750, and the interval is 400
// ms less 12 per speed step: 10 gives 280 and 31 gives 28.
TEST(NumberEditor, ArrowButtonsRepeatAtTheKeyboardPace) {
    const struct {
        ui::KeyboardRepeat repeat;
        int first;
        int interval;
    } cases[] = {{{0, 0}, 250, 400}, {{1, 31}, 500, 28}, {{3, 31}, 1000, 28}, {{2, 10}, 750, 280}};
    for (const auto& c : cases) {
        EXPECT_EQ(ui::firstRepeatDelayMs(c.repeat), c.first);
        EXPECT_EQ(ui::repeatIntervalMs(c.repeat), c.interval);
    }
    EXPECT_EQ(ui::speedSettingForRate(30), 31);
    EXPECT_EQ(ui::speedSettingForRate(2.5), 0);
    // A rate beyond the scale stays at the top setting of 31.
    EXPECT_EQ(ui::speedSettingForRate(1000), 31);

    NumberEditor editor(1, 10);
    // The expected times come from the running system's own setting, so the check holds whatever
    // that setting is.
    ui::KeyboardRepeat system = ui::systemKeyboardRepeat();
    EXPECT_TRUE(editor.upButton()->autoRepeat());
    EXPECT_EQ(editor.upButton()->autoRepeatDelay(), ui::firstRepeatDelayMs(system));
    EXPECT_EQ(editor.downButton()->autoRepeatInterval(), ui::repeatIntervalMs(system));
}

// Which entries are grey depends on the field's undo history, its selection and the clipboard, so
// the test compares a state with none of them to one with all three.
TEST(EditContextMenu, EntriesAndTheirGreyRules) {
    QLineEdit field;
    field.setText("123");
    field.deselect();
    // The clipboard is shared by the whole application, so it is emptied here to make Paste grey
    // whatever was on it before.
    QApplication::clipboard()->setText("");
    // Each call builds a new menu for the field's present state and deletes it on return, so the
    // texts and flags are copied out first.
    auto entries = [&] {
        std::unique_ptr<QMenu> menu(ui::createEditContextMenu(&field));
        QStringList texts;
        QList<bool> enabled;
        for (QAction* action : menu->actions()) {
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
            enabled << action->isEnabled();
        }
        return std::make_pair(texts, enabled);
    };
    auto [texts, enabled] = entries();
    EXPECT_EQ(texts, (QStringList{"&Undo", "-", "Cu&t", "&Copy", "&Paste", "&Delete", "-", "Select &All"}));
    // The flags include the separators, which count as enabled: positions 1 and 6. Of the real
    // entries only Select All is available.
    EXPECT_EQ(enabled, (QList<bool>{false, true, false, false, false, false, true, true}));

    // The insertion replaces the selected "123" with "9" and so leaves a step to undo. It also
    // ends the selection, which is why the text is selected again before the menu is built.
    field.selectAll();
    QApplication::clipboard()->setText("45");
    field.insert("9");  // something to undo
    field.selectAll();
    std::tie(texts, enabled) = entries();
    EXPECT_EQ(enabled, (QList<bool>{true, true, true, true, true, true, true, true}));
}

}  // namespace
}  // namespace quillmark
