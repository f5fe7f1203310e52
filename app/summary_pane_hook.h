#pragma once
// Where the summary pane joins the window: once the file list form and the settings pane exist,
// this connects the form's clicks on a file (FileListForm::fileClickedInSelection) to the summary
// of that file in the form's summary box (FileListForm::summaryBox), and what became of it in the
// last run that included it.

namespace quillmark {

class ConverterApp;
class FileListForm;
struct SettingsPane;

void attachSummaryPane(FileListForm& form, const SettingsPane& settingsPane, ConverterApp& app);

}  // namespace quillmark
