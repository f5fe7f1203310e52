/*
 * Moves the conversion options between the settings file, a ConvertSettings object and the
 * settings page. Loading and saving walk one table of integer fields, then handle the two
 * passwords separately through secret protection. Page edits take another route: rowBinding maps a
 * row to its field and applyRowValue converts the editor's text. The functions keep no state
 * between calls, so the caller owns the settings and decides when to load, refresh and save.
 */
#include "app/settings/convert_settings.h"

#include "platform/profile_file.h"
#include "platform/program_directory.h"
#include "platform/secret_protection.h"

namespace quillmark {
namespace {

constexpr const char* kOutputGeneral = "Output General";
constexpr const char* kCharacterOptions = "Character Options";
constexpr const char* kGraphicsOptions = "Graphics Options";
constexpr const char* kPdfSecurity = "PDF Security";
constexpr const char* kOwnerPasswordKey = "Ower Password";  // the key as every stored file spells it
constexpr const char* kUserPasswordKey = "User Password";
constexpr std::size_t kPasswordBuffer = 1024;

// Ties a stored key to a member, so loading and saving cannot disagree about names. A new integer
// option needs an entry in the table below, and one in rowBinding if the page edits it.
struct IntField {
    const char* section;
    const char* key;
    int ConvertSettings::*field;
};

// The integer fields in the order they are loaded and saved.
constexpr IntField kIntFields[] = {
    {kOutputGeneral, "Page Range", &ConvertSettings::pageRange},
    {kOutputGeneral, "Start Page", &ConvertSettings::startPage},
    {kOutputGeneral, "End Page", &ConvertSettings::endPage},
    {kOutputGeneral, "Page Zoom", &ConvertSettings::pageZoom},
    {kOutputGeneral, "Open Result", &ConvertSettings::openResult},
    {kCharacterOptions, "Character Space", &ConvertSettings::characterSpace},
    {kCharacterOptions, "Use Text Box", &ConvertSettings::useTextBox},
    {kCharacterOptions, "Auto Merge", &ConvertSettings::autoMerge},
    {kCharacterOptions, "Del Line Breaks", &ConvertSettings::delLineBreaks},
    {kCharacterOptions, "Auto Process", &ConvertSettings::autoProcessSpaces},
    {kGraphicsOptions, "Del Graphics", &ConvertSettings::delGraphics},
    {kGraphicsOptions, "Del Pictures", &ConvertSettings::delPictures},
};

// How an editor's number becomes the field's value: ChoiceIndex and Number store it unchanged,
// TrueFalse inverts it.
enum class RowEditor { None, ChoiceIndex, TrueFalse, Number };

struct RowBinding {
    RowEditor editor;
    int ConvertSettings::*field;
};

// Heading rows 1, 7 and 13 and unknown rows give None with a null member pointer, which must not
// be applied to a settings object.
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
    default: return {RowEditor::None, nullptr};
    }
}

// Digits only are typed into number editors; the value is taken from the leading digits and is
// not clamped to the row's arrow range.
int numberFromText(const std::string& text) {
    // Checking after each digit keeps the product well inside long long however long the text is.
    // "12a" gives 12, "3000000000" gives 2147483647, and empty text or "-5" gives 0.
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > 2147483647LL) return 2147483647;
    }
    return static_cast<int>(value);
}

}  // namespace

std::string settingsFilePath() { return joinPath(programDirectory(), "Settings.ini"); }

ConvertSettings loadSettings(const std::string& file) {
    ConvertSettings settings;
    for (const IntField& f : kIntFields) {
        // The field still holds its initial value here and is passed as the fallback for a key
        // that is not found.
        settings.*f.field = readProfileInt(file, f.section, f.key, settings.*f.field);
    }
    settings.defaultOwnerPassword =
        unprotectSecret(readProfileString(file, kPdfSecurity, kOwnerPasswordKey, "", kPasswordBuffer * 4));
    settings.defaultUserPassword =
        unprotectSecret(readProfileString(file, kPdfSecurity, kUserPasswordKey, "", kPasswordBuffer * 4));
    // The stored form is longer than the secret; the 1023-character limit applies to the password.
    if (settings.defaultOwnerPassword.size() >= kPasswordBuffer) settings.defaultOwnerPassword.resize(kPasswordBuffer - 1);
    if (settings.defaultUserPassword.size() >= kPasswordBuffer) settings.defaultUserPassword.resize(kPasswordBuffer - 1);
    return settings;
}

bool saveSettings(const std::string& file, const ConvertSettings& settings) {
    bool ok = true;
    // The write stands before "&& ok", so one failed key does not keep the remaining ones from
    // being written; the same order is used for the passwords below.
    for (const IntField& f : kIntFields) ok = writeProfileInt(file, f.section, f.key, settings.*f.field) && ok;
    auto storePassword = [&](const char* key, const std::string& password) {
        // An empty password skips protection, but its key is still written, so clearing a password
        // replaces the stored one.
        if (password.empty()) return writeProfileString(file, kPdfSecurity, key, "");
        auto stored = protectSecret(password);
        // The key is left untouched, so a value stored earlier stays in the file, and saveSettings
        // reports false.
        if (!stored) return false;  // never write the secret in clear
        return writeProfileString(file, kPdfSecurity, key, *stored);
    };
    ok = storePassword(kOwnerPasswordKey, settings.defaultOwnerPassword) && ok;
    ok = storePassword(kUserPasswordKey, settings.defaultUserPassword) && ok;
    return ok;
}

void applyRowValue(ConvertSettings& settings, const SettingsPage& page, int row) {
    RowBinding binding = rowBinding(row);
    // Leaves before the page is asked for a value and before the null member pointer could be
    // used.
    if (binding.editor == RowEditor::None) return;
    int value = numberFromText(page.editorValue(row));
    switch (binding.editor) {
    case RowEditor::ChoiceIndex:
    case RowEditor::Number: settings.*binding.field = value; break;
    // Choice 0 stores 1 and any other number stores 0. Text without leading digits reads as 0 and
    // so also stores 1.
    case RowEditor::TrueFalse: settings.*binding.field = value == 0 ? 1 : 0; break;
    case RowEditor::None: break;
    }
}

void refreshFromSettingsPage(ConvertSettings& settings, const SettingsPage& page) {
    // Relies on the row identifiers being consecutive from 2 to 15; the headings 7 and 13 inside
    // that range are ignored by applyRowValue. The default passwords have no row and keep their
    // values.
    for (int row = kRowPageRange; row <= kRowDeletePictures; ++row) applyRowValue(settings, page, row);
}

}  // namespace quillmark
