/*
 * Turns a PDF font name into a face name plus bold and italic flags. normaliseFontName cuts the
 * name in place and reports what it cut, while styleWordsOfFontName only reads, so it must see the
 * name before the cut to find words lost in it. FontNameMap then compares the shortened name with
 * its entries, which it loads from the profile file when a lookup finds the table empty.
 */
#include "extract/font_naming.h"

#include "platform/code_page.h"
#include "platform/profile_file.h"
#include "platform/program_directory.h"

namespace quillmark {

namespace {

constexpr size_t kWorkingNameLimit = 199;
constexpr size_t kFaceBuffer = 32;  // 31 characters and the terminator
constexpr const char* kSection = "FontNameMapping";

// Cuts the name where the first marker found begins; markers are tried in order.
bool cutAtMarker(std::string& name, std::initializer_list<const char*> markers) {
    // Callers list the forms with a separator first so that the separator goes too: "Arial,Italic"
    // becomes "Arial", where "Italic" alone would leave "Arial,".
    for (const char* marker : markers) {
        size_t at = name.find(marker);
        if (at != std::string::npos) {
            name.resize(at);
            return true;
        }
    }
    return false;
}

// The Japanese Mincho face of the system, "ＭＳ 明朝", in the process code page.
std::string minchoFaceName() { return utf16ToCodePage(u"\uFF2D\uFF33 \u660E\u671D"); }

std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

bool endsWith(std::string_view text, std::string_view ending) {
    // The size test comes first because the subtraction would wrap for a text shorter than the
    // ending, and substr would throw.
    return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

// The TeX font families name their variants in letters before the design size: CMBX10, CMTI12,
// CMBXTI10, SFBX1095 (the EC fonts), LMRoman10-Bold goes through the ordinary words.
void texVariant(std::string_view name, FontNameMarkers& markers) {
    static constexpr std::string_view kFamilies[] = {"CM", "SF", "EC", "TC"};
    bool tex = false;
    for (std::string_view family : kFamilies) tex = tex || name.substr(0, 2) == family;
    if (!tex || name.size() < 4) return;
    std::size_t digits = name.find_first_of("0123456789");
    // At least one letter must stand between the family and the digits: "CM10" has its first digit
    // at 2 and is left alone.
    if (digits == std::string_view::npos || digits < 3) return;
    if (name.find_first_not_of("0123456789", digits) != std::string_view::npos) return;
    // "CMBXTI10" has its first digit at 6, so the variant is the four letters "BXTI", which set
    // both flags.
    std::string_view variant = name.substr(2, digits - 2);
    if (variant.find("BX") != std::string_view::npos || variant == "B" || variant.substr(0, 2) == "BI") {
        markers.bold = true;
    }
    if (variant.find("TI") != std::string_view::npos || variant.find("SL") != std::string_view::npos ||
        variant == "MI" || variant == "BI") {
        markers.italic = true;
    }
}

}  // namespace

FontNameMarkers styleWordsOfFontName(std::string_view name) {
    // Only the view is shortened; the caller's string keeps its prefix.
    if (std::size_t plus = name.find('+'); plus != std::string_view::npos) name.remove_prefix(plus + 1);
    FontNameMarkers markers;
    const std::string lower = lowerAscii(name);
    for (std::string_view word : {"bold", "black", "heavy", "demi"}) {
        if (lower.find(word) != std::string::npos) markers.bold = true;
    }
    // URW's faces call their bold "Medi" ("URWPalladioL-Medi", "NimbusSanL-MediItal").
    if (name.find("-Medi") != std::string_view::npos && name.find("-Medium") == std::string_view::npos) {
        markers.bold = true;
    }
    for (std::string_view word : {"italic", "oblique", "slanted", "ital", "inclined"}) {
        if (lower.find(word) != std::string::npos) markers.italic = true;
    }
    if (endsWith(name, "-It") || endsWith(name, "BoldIt") || endsWith(name, "-Obl")) markers.italic = true;
    texVariant(name, markers);
    return markers;
}

FontNameMarkers normaliseFontName(std::string& name) {
    if (name.size() > kWorkingNameLimit) name.resize(kWorkingNameLimit);
    FontNameMarkers markers;
    // Italic is cut before bold because each cut drops the rest of the name:
    // "ABCDEF+Arial-BoldItalic" becomes "ABCDEF+Arial-Bold", then "ABCDEF+Arial". Cutting at
    // "-Bold" first would lose the italic flag.
    markers.italic = cutAtMarker(name, {",Italic", "-Italic", "Italic"});
    markers.bold = cutAtMarker(name, {",Bold", "-Bold", "Bold", "-Black"});
    size_t plus = name.find('+');
    if (plus != std::string::npos) name.erase(0, plus + 1);
    if (name.find("STHeiti") != std::string::npos) name = "SimHei";
    if (name.find("STSong") != std::string::npos) name = "SimSun";
    return markers;
}

FontNameMap::FontNameMap(std::string iniPath) : iniPath_(std::move(iniPath)) {}

void FontNameMap::read() {
    int count = readProfileInt(iniPath_, kSection, "FontCount", 0);
    // The table stays empty here, so the next lookup reads the count again.
    if (count <= 0) return;
    defaultFaceName_ = readProfileString(iniPath_, kSection, "DefaultFontName", minchoFaceName(), kFaceBuffer);
    // Keys are numbered from 1. Both lists grow together, a missing key giving "Default", so that
    // one index serves a pair.
    for (int i = 1; i <= count; ++i) {
        pdfNames_.push_back(
            readProfileString(iniPath_, kSection, "PdfFontName" + std::to_string(i), "Default", kFaceBuffer));
        osNames_.push_back(
            readProfileString(iniPath_, kSection, "OsFontName" + std::to_string(i), "Default", kFaceBuffer));
    }
}

bool FontNameMap::lookup(std::string& name) {
    if (pdfNames_.empty()) read();
    for (size_t i = 0; i < pdfNames_.size(); ++i) {
        if (pdfNames_[i] == name) {
            name = osNames_[i];
            return true;
        }
    }
    return false;
}

FontNameMap& fontNameMap() {
    static FontNameMap map(joinPath(programDirectory(), "config.ini"));
    return map;
}

}  // namespace quillmark
