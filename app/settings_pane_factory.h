#pragma once
// The right pane of the main window: the settings page. The main window asks this one function
// for it and hands the page to the file list form, which refreshes a run's settings from it.

class QWidget;

namespace quillmark {

class ConverterApp;
class SettingsPage;

struct SettingsPane {
    QWidget* widget = nullptr;          // the right pane, owned by its parent
    const SettingsPage* page = nullptr; // its editors; null when there are none
};

SettingsPane createSettingsPane(ConverterApp& app, QWidget* parent);

}  // namespace quillmark
