/*
 * Turns the text of a settings row's editor into a field of ConvertSettings. A row number selects
 * a kind of editor and a pointer to an int member, and the parsed number is stored as that kind
 * demands. The OCR languages are a string and take their own path. A single commit and the full
 * refresh share this conversion, so both give the same result for the same text.
 */
#include "app/settings/settings_page.h"

#include <algorithm>

namespace quillmark {
namespace {

enum class RowEditor { None, ChoiceIndex, TrueFalse, Number };

struct RowBinding {
    RowEditor editor;
    int ConvertSettings::*field;
};

// A new int setting needs a case here, or applyRowValue ignores its row. Group rows fall to the
// default, whose null member pointer must not be dereferenced.
RowBinding rowBinding(int row) {
    switch (row) {
    case kRowPageRange: return {RowEditor::ChoiceIndex, &ConvertSettings::pageRange};
    case kRowBeginPage: return {RowEditor::Number, &ConvertSettings::startPage};
    case kRowEndPage: return {RowEditor::Number, &ConvertSettings::endPage};
    case kRowPageZoom: return {RowEditor::Number, &ConvertSettings::pageZoom};
    case kRowOpenResults: return {RowEditor::ChoiceIndex, &ConvertSettings::openResult};
    case kRowCharacterSpace: return {RowEditor::Number, &ConvertSettings::characterSpace};
    case kRowUseTextBox: return {RowEditor::TrueFalse, &ConvertSettings::useTextBox};
    case kRowAutoMerge: return {RowEditor::TrueFalse, &ConvertSettings::autoMerge};
    case kRowDeleteLineBreaks: return {RowEditor::TrueFalse, &ConvertSettings::delLineBreaks};
    case kRowAutoProcessSpaces: return {RowEditor::TrueFalse, &ConvertSettings::autoProcessSpaces};
    case kRowDeleteGraphics: return {RowEditor::TrueFalse, &ConvertSettings::delGraphics};
    case kRowDeletePictures: return {RowEditor::TrueFalse, &ConvertSettings::delPictures};
    case kRowOutputFormat: return {RowEditor::ChoiceIndex, &ConvertSettings::outputFormat};
    case kRowRecogniseScans: return {RowEditor::TrueFalse, &ConvertSettings::recogniseScans};
    case kRowKeepScans: return {RowEditor::TrueFalse, &ConvertSettings::keepScans};
    default: return {RowEditor::None, nullptr};
    }
}

// Digits only are typed into number editors; the value is taken from the leading digits and is
// not clamped to the row's arrow range.
int numberFromText(const std::string& text) {
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // Checked after each digit, so value is at most 2147483647 before the next multiplication
        // and cannot overflow the long long. "99999999999" gives 2147483647, "12a" gives 12 and an
        // empty text gives 0.
        if (value > 2147483647LL) return 2147483647;
    }
    return static_cast<int>(value);
}

// The OCR languages as typed, without the empty names of a '+' too many ("deu++eng+" is
// "deu+eng").
std::string joinedLanguages(const std::string& text) {
    std::string joined;
    std::size_t start = 0;
    // In "deu++eng+" the pieces end at 3, 4, 8 and 9, and the empty ones at 4 and 9 are dropped.
    // start then becomes 10, past the size of 9, which ends the loop.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('+', start), text.size());
        if (end > start) joined += (joined.empty() ? "" : "+") + text.substr(start, end - start);
        start = end + 1;
    }
    return joined;
}

}  // namespace

void applyRowValue(ConvertSettings& settings, const SettingsPage& page, int row) {
    if (row == kRowOcrLanguages) {
        settings.ocrLanguages = joinedLanguages(page.editorValue(row));
        return;
    }
    RowBinding binding = rowBinding(row);
    if (binding.editor == RowEditor::None) return;
    int value = numberFromText(page.editorValue(row));
    switch (binding.editor) {
    case RowEditor::ChoiceIndex:
    case RowEditor::Number: settings.*binding.field = value; break;
    // Entry 0 of these lists is "True", so index 0 is stored as 1 and index 1 as 0.
    case RowEditor::TrueFalse: settings.*binding.field = value == 0 ? 1 : 0; break;
    case RowEditor::None: break;
    }
}

void refreshFromSettingsPage(ConvertSettings& settings, const SettingsPage& page) {
    // Relies on the row identifiers being consecutive; the group rows 7, 13 and 17 in between
    // change nothing.
    for (int row = kRowPageRange; row <= kRowOcrLanguages; ++row) applyRowValue(settings, page, row);
}

}  // namespace quillmark
