/*
 * Creates the summary pane as a child of the form, which thereby owns it, and runs it on each file
 * click.
 */
#include "app/summary_pane_hook.h"

#include <QFile>
#include <QMessageBox>

#include "app/converter_app.h"
#include "app/file_list_form.h"
#include "app/run_outcome_text.h"
#include "app/settings_pane_factory.h"
#include "app/settings_tree_page.h"
#include "app/summary_pane.h"

namespace quillmark {

void attachSummaryPane(FileListForm& form, const SettingsPane& settingsPane, ConverterApp&) {
    // Null when the settings widget is of another kind; the pane then leaves out the End Page
    // update.
    auto* page = qobject_cast<SettingsTreePage*>(settingsPane.widget);
    auto* pane = new SummaryPane(form.summaryBox(), page, &form);
    pane->setWarning([&form](const QString& text) {
        QMessageBox::warning(&form, QString::fromLatin1(kProgramTitle), text, QMessageBox::Ok);
    });
    QObject::connect(&form, &FileListForm::fileClickedInSelection, pane, [pane, &form](const QString& shown) {
        const std::string path = QFile::encodeName(shown).toStdString();
        pane->showFileSummary(path);
        // Must follow showFileSummary, which clears the box and would wipe this text.
        if (const std::optional<FileReport> outcome = form.lastOutcome(path)) pane->showLastRun(outcomeText(*outcome));
    });
}

}  // namespace quillmark
