#pragma once
// The Help menu's commands and the tip of the day at start-up. The main window owns one instance
// and connects the menu items to its slots.

#include <QObject>
#include <QString>

class QWidget;

namespace quillmark {

class ConverterApp;

class HelpCommands : public QObject {
    Q_OBJECT
public:
    // window: the main window, parent of the dialogs.
    HelpCommands(ConverterApp& app, QWidget* window);

    // The Visit item's text: it names the product web site (access key V).
    QString visitMenuText() const;

    // Called last at start-up when the start-up screens are allowed.
    void showTipAtStartup();

public slots:
    void openManual();         // 32861
    void showTipOfTheDay();    // 32862
    void tellFriendByMail();   // 32865
    void checkNewVersion();    // 32866
    void visitSite();          // 32867
    void showAbout();          // 57664

private:
    ConverterApp& app_;
    QWidget* window_;
};

}  // namespace quillmark
