#pragma once
// The conversion options: which pages, the page zoom, how text is placed, and whether pictures and
// vector graphics are dropped. A plain value: loaded from "Settings.ini" in the program directory
// at start-up and saved at exit by the programs; a conversion run receives copies of it from its
// host and never shares the object a shell edits.

#include <string>

namespace quillmark {

struct ConvertSettings {
    int pageRange = 0;             // 0 all pages, 1 startPage..endPage
    int startPage = 1;
    int endPage = 1000;
    int pageZoom = 100;            // percent
    int openResult = 0;            // 0 "Yes", 1 "No"
    int characterSpace = 100;      // space between characters, pixels
    int useTextBox = 1;
    int autoMerge = 1;
    int delLineBreaks = 0;
    int autoProcessSpaces = 1;
    int delGraphics = 0;
    int delPictures = 0;
    int outputFormat = 0;          // an OutputFormat (settings/output_format.h): 0 .doc
    std::string defaultOwnerPassword;  // at most 1023 characters
    std::string defaultUserPassword;
};

// "Settings.ini" beside the running program.
std::string settingsFilePath();

// Every field from the file; a missing file, section or key leaves that field's default.
ConvertSettings loadSettings(const std::string& file);

// Every field, key by key, so other sections ("Tips") and unknown keys survive. The passwords are
// stored in protected form; a password that cannot be protected is not written at all.
// Returns false when the file cannot be written (callers ignore it, as the shell does).
bool saveSettings(const std::string& file, const ConvertSettings& settings);

}  // namespace quillmark
