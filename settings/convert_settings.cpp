/*
 * Carries the conversion options between a ConvertSettings value and a profile file. One table of
 * integer fields drives both loading and saving, so the two directions use the same sections and
 * keys. The two passwords bypass the table, because they pass through unprotectSecret on the way
 * in and protectSecret on the way out.
 */
#include "settings/convert_settings.h"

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
// One more than the longest password kept: loading cuts a password of 1024 bytes or more to 1023.
constexpr std::size_t kPasswordBuffer = 1024;

// Ties a section and key to a ConvertSettings member through a pointer to member. A further
// integer option needs only a member with a default and a row in kIntFields.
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
    {kOutputGeneral, "Output Format", &ConvertSettings::outputFormat},
    {kCharacterOptions, "Character Space", &ConvertSettings::characterSpace},
    {kCharacterOptions, "Use Text Box", &ConvertSettings::useTextBox},
    {kCharacterOptions, "Auto Merge", &ConvertSettings::autoMerge},
    {kCharacterOptions, "Del Line Breaks", &ConvertSettings::delLineBreaks},
    {kCharacterOptions, "Auto Process", &ConvertSettings::autoProcessSpaces},
    {kGraphicsOptions, "Del Graphics", &ConvertSettings::delGraphics},
    {kGraphicsOptions, "Del Pictures", &ConvertSettings::delPictures},
};

}  // namespace

std::string settingsFilePath() { return joinPath(programDirectory(), "Settings.ini"); }

ConvertSettings loadSettings(const std::string& file) {
    ConvertSettings settings;
    for (const IntField& f : kIntFields) {
        // The fallback is the value the field already holds, so the defaults are written only
        // once, in the struct's initialisers.
        settings.*f.field = readProfileInt(file, f.section, f.key, settings.*f.field);
    }
    // Reads up to four times the password limit, since cutting the stored form short would damage
    // it before it is unprotected.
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
    // The write stands to the left of && so that it runs even after an earlier failure; with ok
    // first, one failed key would skip all later ones.
    for (const IntField& f : kIntFields) ok = writeProfileInt(file, f.section, f.key, settings.*f.field) && ok;
    auto storePassword = [&](const char* key, const std::string& password) {
        // An empty password is still written, as an empty value, so that clearing it replaces what
        // an earlier save stored.
        if (password.empty()) return writeProfileString(file, kPdfSecurity, key, "");
        auto stored = protectSecret(password);
        // Leaves whatever the key held before untouched and makes saveSettings return false,
        // though the other fields are still written.
        if (!stored) return false;  // never write the secret in clear
        return writeProfileString(file, kPdfSecurity, key, *stored);
    };
    ok = storePassword(kOwnerPasswordKey, settings.defaultOwnerPassword) && ok;
    ok = storePassword(kUserPasswordKey, settings.defaultUserPassword) && ok;
    return ok;
}

}  // namespace quillmark
