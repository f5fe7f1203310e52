#include "app/help_commands.h"

#include <QWidget>

#include "app/about_dialog.h"
#include "app/converter_app.h"
#include "app/settings/web_addresses.h"
#include "app/tips_dialog.h"
#include "platform/program_directory.h"
#include "platform/shell_open.h"

namespace quillmark {

namespace {

// The addresses are read afresh for each command, so an edited "web.ini" applies at once.
WebAddresses addressesOf(const ConverterApp& app) {
    return loadWebAddresses(joinPath(app.programDirectory(), "web.ini"));
}

}  // namespace

HelpCommands::HelpCommands(ConverterApp& app, QWidget* window) : QObject(window), app_(app), window_(window) {}

QString HelpCommands::visitMenuText() const { return QStringLiteral("&Visit Quillmark Web Site"); }

void HelpCommands::showTipAtStartup() {
    if (!app_.startupScreensAllowed() || !tipsShownAtStartup(app_.settingsFilePath())) return;
    showTipOfTheDay();
}

// The commands below hand a file or an address to the desktop and ignore the result: a missing
// manual, browser or mail program gives no message of Quillmark's own.
void HelpCommands::openManual() { shellOpen(joinPath(app_.programDirectory(), "manual.html")); }

void HelpCommands::showTipOfTheDay() {
    TipsDialog dialog(app_.settingsFilePath(), joinPath(app_.programDirectory(), "tips.txt"), window_);
    dialog.exec();
}

void HelpCommands::tellFriendByMail() { shellOpen(tellFriendMailAddress(addressesOf(app_))); }

void HelpCommands::checkNewVersion() { shellOpen(addressesOf(app_).productPageAddress); }

void HelpCommands::visitSite() { shellOpen(addressesOf(app_).siteAddress); }

void HelpCommands::showAbout() {
    AboutDialog dialog(addressesOf(app_), window_);
    dialog.exec();
}

}  // namespace quillmark
