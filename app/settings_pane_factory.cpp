#include "app/settings_pane_factory.h"

#include "app/converter_app.h"
#include "app/settings_tree_page.h"

namespace quillmark {

// The settings page, built on the settings loaded at start-up and editing them in place.
SettingsPane createSettingsPane(ConverterApp& app, QWidget* parent) {
    auto* page = new SettingsTreePage(app.settings(), parent);
    page->setObjectName(QStringLiteral("settingsPane"));
    return {page, page};
}

}  // namespace quillmark
