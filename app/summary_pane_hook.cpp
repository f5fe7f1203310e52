#include "app/summary_pane_hook.h"

#include <QFile>
#include <QMessageBox>

#include "app/converter_app.h"
#include "app/file_list_form.h"
#include "app/settings_pane_factory.h"
#include "app/settings_tree_page.h"
#include "app/summary_pane.h"

namespace quillmark {

void attachSummaryPane(FileListForm& form, const SettingsPane& settingsPane, ConverterApp&) {
    auto* page = qobject_cast<SettingsTreePage*>(settingsPane.widget);
    auto* pane = new SummaryPane(form.summaryBox(), page, &form);
    pane->setWarning([&form](const QString& text) {
        QMessageBox::warning(&form, QString::fromLatin1(kProgramTitle), text, QMessageBox::Ok);
    });
    QObject::connect(&form, &FileListForm::fileClickedInSelection, pane,
                     [pane](const QString& path) { pane->showFileSummary(QFile::encodeName(path).toStdString()); });
}

}  // namespace quillmark
