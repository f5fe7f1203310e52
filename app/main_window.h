#pragma once
// The main frame: the menu bar, and a splitter with the file list form on the left and the settings
// page on the right. Menu commands of the list go to the form; Help commands to HelpCommands.

#include <QMainWindow>
#include <map>

#include "app/file_list_form.h"
#include "app/settings_pane_factory.h"

class QAction;
class QMenu;
class QSplitter;

namespace quillmark {

class ConverterApp;
class HelpCommands;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 880;
    static constexpr int kMinimumHeight = 565;
    static constexpr int kLeftPaneWidth = 640;

    explicit MainWindow(ConverterApp& app, FileListForm::Services services = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    FileListForm& fileListForm() { return *form_; }
    HelpCommands& helpCommands() { return *help_; }
    const SettingsPane& settingsPane() const { return settingsPane_; }
    QSplitter& splitter() { return *splitter_; }

    // The menu item of a command, or null.
    QAction* commandAction(int command) const;
    // Greys the menu items of the commands that may not run now (done whenever a menu opens).
    void updateCommandStates();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void onCommand(int command);

    ConverterApp& app_;
    QSplitter* splitter_ = nullptr;
    FileListForm* form_ = nullptr;
    SettingsPane settingsPane_;
    HelpCommands* help_ = nullptr;
    std::map<int, QAction*> actions_;
};

}  // namespace quillmark
