#pragma once
// The conversion options: which pages, the page zoom, how text is placed, and whether pictures and
// vector graphics are dropped. Loaded from "Settings.ini" in the program directory at start-up,
// edited on the settings page, refreshed from that page when a conversion starts, saved at exit.

#include <string>

#include "app/settings/settings_page.h"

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
    std::string defaultOwnerPassword;  // at most 1023 characters
    std::string defaultUserPassword;
};

// Identifiers of the settings page rows: the contract between the page and these settings.
enum SettingsRow : int {
    kRowOutputGeneral = 1,
    kRowPageRange = 2,
    kRowBeginPage = 3,
    kRowEndPage = 4,
    kRowPageZoom = 5,
    kRowOpenResults = 6,
    kRowCharacterPosition = 7,
    kRowCharacterSpace = 8,
    kRowUseTextBox = 9,
    kRowAutoMerge = 10,
    kRowDeleteLineBreaks = 11,
    kRowAutoProcessSpaces = 12,
    kRowGraphicsOptions = 13,
    kRowDeleteGraphics = 14,
    kRowDeletePictures = 15,
};

// "Settings.ini" beside the running program.
std::string settingsFilePath();

// Every field from the file; a missing file, section or key leaves that field's default.
ConvertSettings loadSettings(const std::string& file);

// Every field, key by key, so other sections ("Tips") and unknown keys survive. The passwords are
// stored in protected form; a password that cannot be protected is not written at all.
// Returns false when the file cannot be written (callers ignore it, as the shell does).
bool saveSettings(const std::string& file, const ConvertSettings& settings);

// Sets the field of one row from that row's current editor value (rows without a field: nothing).
void applyRowValue(ConvertSettings& settings, const SettingsPage& page, int row);

// Reads every editor row (2 to 6, 8 to 12, 14 and 15) and sets its field.
void refreshFromSettingsPage(ConvertSettings& settings, const SettingsPage& page);

}  // namespace quillmark
