/*
 * Joins the file list form and the settings pane in a splitter and routes the menu commands. Each
 * menu action carries a command number to onCommand(), which passes list commands to the form and
 * help commands to help_, and closes the window for Exit. Closing may take two rounds: the form
 * can refuse while a worker runs, and its closeRequested signal later starts the close again.
 */
#include "app/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>

#include "app/commands.h"
#include "app/converter_app.h"
#include "app/help_commands.h"
#include "app/summary_pane_hook.h"
#include "app/window_colors.h"
#include "ui/grid.h"

namespace quillmark {

MainWindow::MainWindow(ConverterApp& app, FileListForm::Services services, QWidget* parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint),
      app_(app) {
    setWindowTitle(QString::fromLatin1(kProgramTitle));
    QPalette blue = palette();
    blue.setColor(QPalette::Window, kWindowBackground);
    blue.setColor(QPalette::Button, kWindowBackground);
    setPalette(blue);
    setAutoFillBackground(true);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setChildrenCollapsible(false);
    form_ = new FileListForm(app.settings(), std::move(services), splitter_);
    form_->setMinimumWidth(kLeftPaneWidth);
    settingsPane_ = createSettingsPane(app, splitter_);
    splitter_->addWidget(form_);
    splitter_->addWidget(settingsPane_.widget);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    setCentralWidget(splitter_);
    // Both panes must exist by now; the form reads this page when a run starts.
    form_->setSettingsPage(settingsPane_.page);

    // Created before buildMenus(), which asks it for the text of the Visit item.
    help_ = new HelpCommands(app, this);
    buildMenus();
    attachSummaryPane(*form_, settingsPane_, app);
    // Queued, so close() runs from the event loop after the form's emitting code has returned.
    connect(form_, &FileListForm::closeRequested, this, &QWidget::close, Qt::QueuedConnection);

    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kMinimumWidth + 120, kMinimumHeight + 35);
    // Follows resize() because the right pane's share is computed from the new width().
    splitter_->setSizes({kLeftPaneWidth, width() - kLeftPaneWidth});
    form_->grid().setFocus();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setAutoFillBackground(true);
    for (const MenuDefinition& definition : menuBarDefinition()) {
        QMenu* menu = bar->addMenu(QString::fromLatin1(definition.title));
        for (const MenuLine& line : definition.lines) {
            // Command 0 marks a separator, so it can't serve as a real command number.
            if (line.command == 0) {
                menu->addSeparator();
                continue;
            }
            // A line without text takes the Visit item's wording, whatever its command.
            const QString text = line.text ? QString::fromLatin1(line.text) : help_->visitMenuText();
            QAction* action = menu->addAction(text);
            action->setData(line.command);
            const int command = line.command;
            connect(action, &QAction::triggered, this, [this, command] { onCommand(command); });
            // The map holds one action per number; a number listed twice would keep just the last
            // one for commandAction() and updateCommandStates().
            actions_[command] = action;
        }
        // Opening any one menu refreshes the actions of all menus.
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::updateCommandStates);
    }
}

QAction* MainWindow::commandAction(int command) const {
    auto found = actions_.find(command);
    return found == actions_.end() ? nullptr : found->second;
}

void MainWindow::updateCommandStates() {
    for (const auto& [command, action] : actions_) action->setEnabled(form_->isCommandEnabled(command));
}

void MainWindow::onCommand(int command) {
    if (isListCommand(command)) {
        // Asked again because the greying dates from the last time a menu opened, and the run may
        // have started or ended since.
        if (form_->isCommandEnabled(command)) form_->runCommand(command);
        return;
    }
    switch (command) {
        // Goes through closeEvent() like the title bar button, so a running conversion is stopped
        // first here too.
        case kCmdExit: close(); break;
        case kCmdManual: help_->openManual(); break;
        case kCmdTipOfTheDay: help_->showTipOfTheDay(); break;
        case kCmdTellFriend: help_->tellFriendByMail(); break;
        case kCmdCheckNewVersion: help_->checkNewVersion(); break;
        case kCmdVisitSite: help_->visitSite(); break;
        case kCmdAbout: help_->showAbout(); break;
        default: break;
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Stop Convert first; during a run the window closes once the worker has reached its next
    // poll point and ended.
    if (!form_->prepareToClose()) {
        // The window stays open and usable until closeRequested brings the next close event, when
        // prepareToClose() is asked afresh.
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

}  // namespace quillmark
