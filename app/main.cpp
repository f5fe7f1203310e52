// quillmark: the desktop program.

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "app/close_on_signal.h"
#include "app/command_line.h"
#include "app/converter_app.h"
#include "app/help_commands.h"
#include "app/main_window.h"
#include "app/pdf_import.h"
#include "app/splash_window.h"
#include "platform/program_directory.h"

// The order of the locals matters. The settings are loaded before the window is built on them, and
// destruction runs backwards: the window goes first, then saveAtExit, then app, with the
// QApplication last.
int main(int argc, char* argv[]) {
    using namespace quillmark;
    QApplication application(argc, argv);
    // The name of the installed desktop entry, so a desktop shows the program's own icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUILLMARK_APP_ID));
    const CloseOnSignal closeOnSignal;

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    const CommandLine commandLine = parseCommandLine(arguments);

    ConverterApp app(programDirectory());
    app.setStartupScreensAllowed(commandLine.startupScreensAllowed);
    app.loadSettings();
    // The message box has no parent because the window, declared later, is already gone when
    // saveAtExit is destroyed.
    const SaveSettingsAtExit saveAtExit(app, [](const std::string& settingsFile) {
        const std::string text = settingsNotSavedText(settingsFile);
        std::fprintf(stderr, "quillmark: %s\n", text.c_str());
        QMessageBox::warning(nullptr, QString::fromLatin1(kProgramTitle), QString::fromStdString(text));
    });

    MainWindow window(app);
    window.show();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Done after show(), when the frame can be measured. The window moves by the distance
        // between the two centres: screen centre (960, 540), frame centre (400, 300) and position
        // (10, 20) give (570, 260).
        window.move(screen->availableGeometry().center() - window.frameGeometry().center() + window.pos());
    }
    if (app.startupScreensAllowed()) SplashWindow::showSplash();

    // Files and folders named on the command line join the list like chosen or imported ones.
    FileListForm& form = window.fileListForm();
    for (const std::string& argument : commandLine.paths) {
        std::error_code error;
        const std::filesystem::path full = std::filesystem::absolute(argument, error);
        // Normalizing works on the text alone: "docs/../a.pdf" started from /home/u becomes
        // "/home/u/a.pdf", the same list entry as "a.pdf".
        const std::string path = error ? argument : full.lexically_normal().string();
        // A path that can't be examined counts as no folder, so a missing "x.pdf" still reaches
        // addFile(); other names are skipped silently.
        if (std::filesystem::is_directory(path, error)) {
            form.importFolder(path);
        } else if (hasPdfExtension(path)) {
            form.addFile(path);
        }
    }

    if (app.startupScreensAllowed()) {
        // The zero timer fires once exec() runs the event loop. With the window as context, the
        // call is dropped if the window is destroyed first.
        QTimer::singleShot(0, &window, [&window] { window.helpCommands().showTipAtStartup(); });
    }
    return application.exec();
}
