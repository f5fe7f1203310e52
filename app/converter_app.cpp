/*
 * Ties the settings in memory to one settings file, whose path is fixed at construction; loading
 * and saving are passed on to the settings functions.
 */
#include "app/converter_app.h"

#include "settings/settings_file.h"

namespace quillmark {

// The directory is copied, not moved, because settingsFileFor reads it in the same argument list,
// whose order of evaluation is not fixed.
ConverterApp::ConverterApp(std::string programDirectory)
    : ConverterApp(programDirectory, settingsFileFor(programDirectory)) {}

ConverterApp::ConverterApp(std::string programDirectory, std::string settingsFilePath)
    : programDirectory_(std::move(programDirectory)), settingsFilePath_(std::move(settingsFilePath)) {}

void ConverterApp::loadSettings() { settings_ = quillmark::loadSettings(settingsFilePath_); }

bool ConverterApp::saveSettings() const { return quillmark::saveSettings(settingsFilePath_, settings_); }

std::string settingsNotSavedText(const std::string& settingsFile) {
    return "The settings could not be saved in \"" + settingsFile +
           "\". The changes made since the program started are lost.";
}

}  // namespace quillmark
