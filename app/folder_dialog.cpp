/*
 * Works as a folder picker whose answer comes from a path field of its own, not from what is
 * selected in the file view. User navigation and setFolder() write the current folder into that
 * field, while typing in it leaves the view where it is. The constructor fills the prompts left
 * empty with message boxes, so accept() can pass all three to checkSelectedFolder() ready to call.
 */
#include "app/folder_dialog.h"

#include <QFile>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>

#include "app/converter_app.h"

namespace quillmark {

namespace {

std::string toNative(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString fromNative(const std::string& text) { return QFile::decodeName(QByteArray::fromStdString(text)); }

}  // namespace

SelectFolderDialog::SelectFolderDialog(QWidget* parent, bool showFiles, const QString& filter,
                                       FolderSelectionPrompts prompts)
    : QFileDialog(parent), prompts_(std::move(prompts)) {
    // The path field needs the widget-based dialog: a native one has no Qt layout to add it to.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly, !showFiles);
    if (showFiles && !filter.isEmpty()) setNameFilter(filter);
    setWindowTitle(QString::fromLatin1(kFolderDialogTitle));
    setLabelText(QFileDialog::Accept, QStringLiteral("&Select"));
    setLabelText(QFileDialog::FileType, QStringLiteral("Please Select the File Type:"));
    setLabelText(QFileDialog::LookIn, QStringLiteral("Current Folder:"));

    pathField_ = new QLineEdit(this);
    pathField_->setObjectName(QStringLiteral("pathField"));
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        // rowCount() is the first row below the existing ones, so the field covers none of the
        // dialog's own controls.
        grid->addWidget(pathField_, grid->rowCount(), 1);
    }
    pathField_->setText(directory().absolutePath());
    connect(this, &QFileDialog::directoryEntered, pathField_, &QLineEdit::setText);

    if (!prompts_.askYesNo) {
        prompts_.askYesNo = [this](const std::string& question) {
            return QMessageBox::question(this, QString::fromLatin1(kProgramTitle), fromNative(question),
                                         QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        };
    }
    if (!prompts_.showError) {
        prompts_.showError = [this](const std::string& text) {
            QMessageBox::critical(this, QString::fromLatin1(kProgramTitle), fromNative(text));
        };
    }
    if (!prompts_.showMessage) {
        prompts_.showMessage = [this](const std::string& text) {
            QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kProgramTitle), fromNative(text),
                            QMessageBox::Ok, this);
            box.exec();
        };
    }
}

void SelectFolderDialog::setFolder(const QString& folder) {
    setDirectory(folder);
    // directoryEntered reports the user's navigation, not setDirectory(), so the field is updated
    // by hand here.
    pathField_->setText(directory().absolutePath());
}

void SelectFolderDialog::accept() {
    const std::optional<std::string> chosen =
        checkSelectedFolder(toNative(pathField_->text()), toNative(directory().absolutePath()), prompts_);
    // A refused path leaves the dialog open and selectedPath_ as it was.
    if (!chosen) return;
    selectedPath_ = *chosen;
    // Skips QFileDialog::accept(), which would judge the dialog's own file name entry instead of
    // the path field.
    QDialog::accept();
}

}  // namespace quillmark
