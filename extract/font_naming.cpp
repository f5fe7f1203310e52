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

}  // namespace

FontNameMarkers normaliseFontName(std::string& name) {
    if (name.size() > kWorkingNameLimit) name.resize(kWorkingNameLimit);
    FontNameMarkers markers;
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
    if (count <= 0) return;
    defaultFaceName_ = readProfileString(iniPath_, kSection, "DefaultFontName", minchoFaceName(), kFaceBuffer);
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
