#pragma once
// The application object of the desktop program: where the program lives, where its settings are
// kept, and the conversion settings themselves. One instance lives for the whole run of the
// program; the windows reach it by reference. Loaded before the main window exists, saved after
// it has closed.

#include <string>

#include "settings/convert_settings.h"

namespace quillmark {

// The program's title: the main window's caption and the caption of its message boxes.
inline constexpr const char* kProgramTitle = "Marrowfield - Quillmark 2.1";

class ConverterApp {
public:
    // programDirectory ends in a separator; settingsFilePath is it followed by "Settings.ini".
    explicit ConverterApp(std::string programDirectory);

    const std::string& programDirectory() const { return programDirectory_; }
    const std::string& settingsFilePath() const { return settingsFilePath_; }

    ConvertSettings& settings() { return settings_; }
    const ConvertSettings& settings() const { return settings_; }

    // Splash and tip of the day; off when the command line asks for a start without them.
    bool startupScreensAllowed() const { return startupScreensAllowed_; }
    void setStartupScreensAllowed(bool allowed) { startupScreensAllowed_ = allowed; }

    void loadSettings();
    // Failures to write are ignored: the program exits all the same.
    void saveSettings() const;

private:
    std::string programDirectory_;
    std::string settingsFilePath_;
    ConvertSettings settings_;
    bool startupScreensAllowed_ = true;
};

// Saves the settings when it goes out of scope, however the program's main loop was left.
class SaveSettingsAtExit {
public:
    explicit SaveSettingsAtExit(const ConverterApp& app) : app_(app) {}
    ~SaveSettingsAtExit() { app_.saveSettings(); }
    SaveSettingsAtExit(const SaveSettingsAtExit&) = delete;
    SaveSettingsAtExit& operator=(const SaveSettingsAtExit&) = delete;

private:
    const ConverterApp& app_;
};

}  // namespace quillmark
