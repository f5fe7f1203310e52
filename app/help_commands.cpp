#include "app/help_commands.h"

#include <QWidget>

#include "app/converter_app.h"

namespace quillmark {

HelpCommands::HelpCommands(ConverterApp& app, QWidget* window) : QObject(window), app_(app), window_(window) {}

// The bodies below are provided by the help commands (manual, tips, e-mail, web pages, about box).

QString HelpCommands::visitMenuText() const { return QStringLiteral("&Visit Quillmark Web Site"); }

void HelpCommands::showTipAtStartup() {}

void HelpCommands::openManual() {}

void HelpCommands::showTipOfTheDay() {}

void HelpCommands::tellFriendByMail() {}

void HelpCommands::checkNewVersion() {}

void HelpCommands::visitSite() {}

void HelpCommands::showAbout() {}

}  // namespace quillmark
