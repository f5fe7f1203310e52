#include "app/summary_pane_hook.h"

#include "app/converter_app.h"
#include "app/file_list_form.h"
#include "app/settings_pane_factory.h"

namespace quillmark {

// Provided by the summary pane.
void attachSummaryPane(FileListForm&, const SettingsPane&, ConverterApp&) {}

}  // namespace quillmark
