/*
 * Shows the conversion settings as rows of an option tree and writes edits back into the same
 * settings object, which must outlive the page. The constructor fills the tree from the fields.
 * After that a commit goes from the tree's signal to applyRowValue, which asks this page for the
 * row's editor value and sets the field; the read-only state of dependent rows is then worked out
 * from the field. Rows are known by their SettingsRow number throughout, both in the tree and in
 * the conversion.
 */
#include "app/settings_tree_page.h"

#include <QVBoxLayout>

#include "extract/text_recognition.h"
#include "settings/output_format.h"
#include "ui/option_tree.h"

namespace quillmark {

namespace {

// The order is fixed by applyRowValue, which stores entry 0 as 1 and any other entry as 0.
// Swapping the two words would invert each True/False setting.
const QStringList kTrueFalse = {QStringLiteral("True"), QStringLiteral("False")};

// "True" (entry 0) for a field of 1, "False" (entry 1) otherwise.
int trueFalseEntry(int field) { return field == 1 ? 0 : 1; }

}  // namespace

// The tree is created as a child of this widget, so Qt deletes it together with the page.
// settings_ is a reference to the caller's object, not a copy.
SettingsTreePage::SettingsTreePage(ConvertSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings), tree_(new ui::OptionTree(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_);

    const ConvertSettings& s = settings_;
    ui::OptionTree& t = *tree_;
    t.addGroup(kRowOutputGeneral, "Output General Options", "General output options.");
    t.addChoice(kRowPageRange, kRowOutputGeneral, "Page Range", "Output page range.",
                {"All Pages", "Selected Pages"}, s.pageRange);
    // The second argument names the row this one sits under, here Page Range. The limits 1 and
    // 1000 are given to the tree alone; numberFromText does not apply them when the text becomes a
    // field.
    t.addNumber(kRowBeginPage, kRowPageRange, "Begin Page", "Begin page.", 1, 1000, QString::number(s.startPage));
    t.addNumber(kRowEndPage, kRowPageRange, "End Page", "End page.", 1, 1000, QString::number(s.endPage));
    t.addNumber(kRowPageZoom, kRowOutputGeneral, "Page Zoom(%)", "Page zoom(%, 50 - 200)", 50, 200,
                QString::number(s.pageZoom));
    t.addChoice(kRowOpenResults, kRowOutputGeneral, "Open Results",
                "Open the result html file or directory when finished converting.", {"Yes", "No"}, s.openResult);
    // The index of the chosen label is what applyRowValue stores as outputFormat, and the entry
    // shown at first is the format's integer value. The labels must therefore stand in the order
    // of those values.
    QStringList formats;
    for (const char* label : kOutputFormatLabels) formats << QString::fromUtf8(label);
    t.addChoice(kRowOutputFormat, kRowOutputGeneral, "Output Format",
                "The kind of document each PDF file becomes, saved beside it.", formats,
                static_cast<int>(outputFormatFromSetting(s.outputFormat)));
    t.addGroup(kRowCharacterPosition, "Character Position Options", "Character position options.");
    t.addNumber(kRowCharacterSpace, kRowCharacterPosition, "Space between Characters",
                "Space between characters (UNIT: pixel, 0 - 200).", 0, 200, QString::number(s.characterSpace));
    t.addChoice(kRowUseTextBox, kRowCharacterPosition, "Use Text Box", "Use Text Box to fix the text position.",
                kTrueFalse, trueFalseEntry(s.useTextBox));
    t.addChoice(kRowAutoMerge, kRowUseTextBox, "Auto Merge", "Auto merge nearby text blocks.", kTrueFalse,
                trueFalseEntry(s.autoMerge));
    t.addChoice(kRowDeleteLineBreaks, kRowUseTextBox, "Delete Line Breaks", "Delete line breaks in a text block.",
                kTrueFalse, trueFalseEntry(s.delLineBreaks));
    t.addChoice(kRowAutoProcessSpaces, kRowCharacterPosition, "Auto Process Spaces", "Auto process the spaces.",
                kTrueFalse, trueFalseEntry(s.autoProcessSpaces));
    t.addGroup(kRowGraphicsOptions, "Graphics Options", "Graphics Options.");
    t.addChoice(kRowDeleteGraphics, kRowGraphicsOptions, "Delete All Graphics", "Delete All Graphics(Line, Arc, etc.).",
                kTrueFalse, trueFalseEntry(s.delGraphics));
    t.addChoice(kRowDeletePictures, kRowGraphicsOptions, "Delete All Pictures", "Delete All Pictures.", kTrueFalse,
                trueFalseEntry(s.delPictures));
    t.addGroup(kRowScannedPages, "Scanned Pages", "Pages that are a picture of a page.");
    // The '+' given here is the separator at which joinedLanguages splits the text again, so the
    // two must stay the same. The function that lists the installed languages captures nothing and
    // does not depend on this constructor's locals.
    t.addText(kRowOcrLanguages, kRowScannedPages, "OCR Languages",
              "The languages of the scanned text, as the recogniser names them, joined by + (\"deu+eng\"); "
              "empty: the language of the system and English. The editor offers the installed ones.",
              QString::fromStdString(s.ocrLanguages), QLatin1Char('+'), [] {
                  QStringList names;
                  for (const std::string& name : installedOcrLanguages()) names << QString::fromStdString(name);
                  return names;
              });
    t.addChoice(kRowRecogniseScans, kRowScannedPages, "Recognise Text in Scans",
                "Recognise the text of scanned pages that have none, so it can be edited and searched.", kTrueFalse,
                trueFalseEntry(s.recogniseScans));
    t.addChoice(kRowKeepScans, kRowScannedPages, "Keep Scan Look",
                "Keep the look of a scan with its text beneath it; False: the text alone takes its place.",
                kTrueFalse, trueFalseEntry(s.keepScans));
    t.expandAll();

    // Read-only rows follow the loaded fields, not the entries shown.
    t.setReadOnly(kRowBeginPage, s.pageRange == 0);
    t.setReadOnly(kRowEndPage, s.pageRange == 0);
    t.setReadOnly(kRowAutoMerge, s.useTextBox == 0);
    t.setReadOnly(kRowDeleteLineBreaks, s.useTextBox == 0);

    // Connected last, so signals sent while the tree is being filled do not reach the slots and
    // cannot write to the settings.
    connect(tree_, &ui::OptionTree::valueCommitted, this, &SettingsTreePage::onValueCommitted);
    connect(tree_, &ui::OptionTree::selectionChanged, this, &SettingsTreePage::onSelectionChanged);
}

// Reads the tree and not settings_, which lets a refresh pick up edits that have not been
// committed. A choice gives its index, such as "1" for "False", not its label. The empty text of a
// group is not used by applyRowValue, as group rows have no field.
std::string SettingsTreePage::editorValue(int row) const {
    switch (tree_->kind(row)) {
    case ui::OptionKind::Choice: return std::to_string(tree_->choiceIndex(row));
    case ui::OptionKind::Number: return tree_->numberText(row).toStdString();
    case ui::OptionKind::Text: return tree_->text(row).toStdString();
    case ui::OptionKind::Group: return "";
    }
    return "";
}

// Asks the tree and not settings_.pageRange, so the answer follows the entry shown even where the
// field has not caught up.
bool SettingsTreePage::showsAllPages() const { return tree_->choiceIndex(kRowPageRange) == 0; }

// Sets the row's text and does not itself touch settings_.endPage; refreshFromSettingsPage takes
// the new number from the row.
void SettingsTreePage::setEndPageText(int pageCount) { tree_->setNumberText(kRowEndPage, QString::number(pageCount)); }

void SettingsTreePage::onValueCommitted(int row) {
    // The field has to be set first, because both read-only updates below decide by settings_ and
    // would otherwise use the value before the edit.
    applyRowValue(settings_, *this, row);
    if (row == kRowPageRange) updatePageRowsReadOnly();
    if (row == kRowUseTextBox) updateTextBoxRowsReadOnly();
    tree_->update();
}

void SettingsTreePage::onSelectionChanged(int row) {
    // Selecting "Use Text Box" takes its list's entry again, so the rows below it always match it.
    if (row != kRowUseTextBox) return;
    // A loaded useTextBox of 2 shows as "False" but leaves the rows below editable, since it is
    // not 0. Selecting the row reads entry 1, stores 0 and makes those rows read-only.
    applyRowValue(settings_, *this, kRowUseTextBox);
    updateTextBoxRowsReadOnly();
}

// Entry 0 of Page Range is "All Pages", for which a begin and an end page have no use. Call it
// after the field has been set.
void SettingsTreePage::updatePageRowsReadOnly() {
    bool allPages = settings_.pageRange == 0;
    tree_->setReadOnly(kRowBeginPage, allPages);
    tree_->setReadOnly(kRowEndPage, allPages);
}

// Covers the two rows that sit under Use Text Box in the tree. Auto Process Spaces belongs to the
// group above and stays editable.
void SettingsTreePage::updateTextBoxRowsReadOnly() {
    bool noTextBox = settings_.useTextBox == 0;
    tree_->setReadOnly(kRowAutoMerge, noTextBox);
    tree_->setReadOnly(kRowDeleteLineBreaks, noTextBox);
}

}  // namespace quillmark
