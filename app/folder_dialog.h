#pragma once
// The folder selection dialog of Open Directory: the file dialog turned into a folder picker. Its
// accept button reads "&Select", a path field under the file view follows the current folder and
// may be edited, and Select checks the path (see folder_selection.h) before the dialog closes.

#include <QFileDialog>
#include <string>

#include "app/folder_selection.h"

class QLineEdit;

namespace quillmark {

inline constexpr const char* kFolderDialogTitle = "Please Select a Folder";
inline constexpr const char* kPdfFilter = "PDF Files (*.pdf)";

class SelectFolderDialog : public QFileDialog {
    Q_OBJECT
public:
    // showFiles: the file view lists the files matching the filter as well as the folders.
    // Prompts left empty are message boxes.
    explicit SelectFolderDialog(QWidget* parent, bool showFiles = true,
                                const QString& filter = QString::fromLatin1(kPdfFilter),
                                FolderSelectionPrompts prompts = {});

    // Changes the current folder; the path field follows.
    void setFolder(const QString& folder);

    QLineEdit* pathField() const { return pathField_; }
    // The chosen folder, ending in a separator; valid after the dialog was accepted.
    const std::string& selectedPath() const { return selectedPath_; }

    // Select: checks the path field and closes the dialog only when the path is usable.
    void accept() override;

private:
    QLineEdit* pathField_ = nullptr;
    FolderSelectionPrompts prompts_;
    std::string selectedPath_;
};

}  // namespace quillmark
