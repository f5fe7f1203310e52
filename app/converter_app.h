#pragma once
// The application object of the desktop program: where the program lives, where its settings are
// kept, and the conversion settings themselves. One instance lives for the whole run of the
// program; the windows reach it by reference. Loaded before the main window exists, saved after
// it has closed.

#include <functional>
#include <string>

#include "settings/convert_settings.h"

namespace quillmark {

// The program's title: the main window's caption and the caption of its message boxes.
inline constexpr const char* kProgramTitle = "Marrowfield - Quillmark 2.1";

class ConverterApp {
public:
    // programDirectory ends in a separator; the settings file is where settings/settings_file.h
    // puts it for that directory (beside the program while the directory is writable).
    explicit ConverterApp(std::string programDirectory);
    ConverterApp(std::string programDirectory, std::string settingsFilePath);

    const std::string& programDirectory() const { return programDirectory_; }
    const std::string& settingsFilePath() const { return settingsFilePath_; }

    ConvertSettings& settings() { return settings_; }
    const ConvertSettings& settings() const { return settings_; }

    // Splash and tip of the day; off when the command line asks for a start without them.
    bool startupScreensAllowed() const { return startupScreensAllowed_; }
    void setStartupScreensAllowed(bool allowed) { startupScreensAllowed_ = allowed; }

    void loadSettings();
    // False when the file could not be written; the caller tells the user.
    bool saveSettings() const;

private:
    std::string programDirectory_;
    std::string settingsFilePath_;
    ConvertSettings settings_;
    bool startupScreensAllowed_ = true;
};

// What the user is told when the settings could not be saved.
std::string settingsNotSavedText(const std::string& settingsFile);

// Saves the settings when it goes out of scope, however the program's main loop was left, and
// hands a failure to the given report (the program exits all the same, but not silently).
class SaveSettingsAtExit {
public:
    using Report = std::function<void(const std::string& settingsFile)>;
    SaveSettingsAtExit(const ConverterApp& app, Report report) : app_(app), report_(std::move(report)) {}
    ~SaveSettingsAtExit() {
        if (!app_.saveSettings() && report_) report_(app_.settingsFilePath());
    }
    SaveSettingsAtExit(const SaveSettingsAtExit&) = delete;
    SaveSettingsAtExit& operator=(const SaveSettingsAtExit&) = delete;

private:
    const ConverterApp& app_;
    Report report_;
};

}  // namespace quillmark
