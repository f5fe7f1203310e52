#pragma once
// The settings page contract: the rows of the desktop's settings page, what the conversion settings
// need of that page (the current value of a row's editor), and how a row's value becomes its field
// of ConvertSettings. The desktop settings tree and the tests both stand behind SettingsPage.

#include <string>

#include "settings/convert_settings.h"

namespace quillmark {

// Identifiers of the settings page rows: the contract between the page and the settings.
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
    kRowOutputFormat = 16,
    kRowScannedPages = 17,
    kRowRecogniseScans = 18,
    kRowKeepScans = 19,
    kRowOcrLanguages = 20,
};

class SettingsPage {
public:
    virtual ~SettingsPage() = default;
    // The current editor value of a row (identifiers 1 to 20, see SettingsRow), even when it has
    // not been committed yet: for a choice row the index of the selected entry as decimal text
    // ("0" or "1"), for a number or a text row the editor's text as typed.
    virtual std::string editorValue(int row) const = 0;
};

// Sets the field of one row from that row's current editor value (rows without a field: nothing).
void applyRowValue(ConvertSettings& settings, const SettingsPage& page, int row);

// Reads every editor row (2 to 6, 8 to 12, 14 to 16, 18 to 20) and sets its field.
void refreshFromSettingsPage(ConvertSettings& settings, const SettingsPage& page);

}  // namespace quillmark
