#pragma once
// The settings page of the main window's right pane: every conversion option as a row of the
// option tree, grouped under "Output General Options", "Character Position Options", "Graphics
// Options" and "Scanned Pages". A committed edit sets its field at once (applyRowValue) and updates
// which rows are read-only; the start of a conversion re-reads every row through the SettingsPage
// interface, open editors included. Everything here runs on the user-interface thread: a running
// conversion receives copies of the settings, never this page or the settings it edits.

#include <QWidget>
#include <string>

#include "app/settings/settings_page.h"

namespace quillmark {

namespace ui {
class OptionTree;
}

class SettingsTreePage : public QWidget, public SettingsPage {
    Q_OBJECT
public:
    // Built from the loaded settings, which the page then edits in place; every group expanded.
    explicit SettingsTreePage(ConvertSettings& settings, QWidget* parent = nullptr);

    // The current state of a row's editor, committed or not ("0"/"1" for a choice, the typed text
    // for a number or a text row).
    std::string editorValue(int row) const override;

    // Whether the Page Range row currently shows "All Pages".
    bool showsAllPages() const;
    // Writes the End Page row's text (the page count of a summarised file) and redraws the row.
    void setEndPageText(int pageCount);

    ui::OptionTree* optionTree() const { return tree_; }

private:
    void onValueCommitted(int row);
    void onSelectionChanged(int row);
    void updatePageRowsReadOnly();
    void updateTextBoxRowsReadOnly();

    ConvertSettings& settings_;
    ui::OptionTree* tree_;
};

}  // namespace quillmark
