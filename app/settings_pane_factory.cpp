#include "app/settings_pane_factory.h"

#include <QWidget>

#include "app/converter_app.h"

namespace quillmark {

// Provided by the settings page: until it is built in, the right pane is an empty panel and runs
// use the settings as loaded.
SettingsPane createSettingsPane(ConverterApp&, QWidget* parent) {
    auto* pane = new QWidget(parent);
    pane->setObjectName(QStringLiteral("settingsPane"));
    return {pane, nullptr};
}

}  // namespace quillmark
