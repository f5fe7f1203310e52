#include "app/converter_app.h"

#include "platform/program_directory.h"

namespace quillmark {

ConverterApp::ConverterApp(std::string programDirectory)
    : programDirectory_(std::move(programDirectory)),
      settingsFilePath_(joinPath(programDirectory_, "Settings.ini")) {}

void ConverterApp::loadSettings() { settings_ = quillmark::loadSettings(settingsFilePath_); }

void ConverterApp::saveSettings() const { quillmark::saveSettings(settingsFilePath_, settings_); }

}  // namespace quillmark
