#pragma once
// From a PDF font name to a face name: normaliseFontName strips style markers (reporting them),
// the subset prefix, and replaces two Chinese face names; the FontNameMap of "config.ini"
// (section "FontNameMapping") then maps normalised names to installed faces.

#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

struct FontNameMarkers {
    bool bold = false;
    bool italic = false;
};

// Weight and slant words of a PDF font name that the markers above do not cut: "Semibold",
// "Black", "Heavy", "Demi", URW's "Medi", "Oblique", "Slanted", a "-It" ending, and the TeX
// naming (CMBX10 bold, CMTI10 and CMSL10 italic). The subset prefix may still be on the name.
FontNameMarkers styleWordsOfFontName(std::string_view name);

// Normalises the working name in place (at most 199 characters are kept).
FontNameMarkers normaliseFontName(std::string& name);

// The user-editable table of face substitutions. Empty until the first lookup; filled once by
// the first lookup that finds a non-zero "FontCount", never re-read afterwards.
class FontNameMap {
public:
    explicit FontNameMap(std::string iniPath);

    // Replaces the name by its mapped face and returns true at the first equal entry
    // (exact, case-sensitive); false when no entry matches.
    bool lookup(std::string& name);
    // The "DefaultFontName" value; empty while no entries have been read.
    const std::string& defaultFaceName() const { return defaultFaceName_; }
    int entryCount() const { return static_cast<int>(pdfNames_.size()); }

private:
    void read();

    std::string iniPath_;
    std::vector<std::string> pdfNames_;
    std::vector<std::string> osNames_;
    std::string defaultFaceName_;
};

// The process-wide map over "config.ini" in the program directory.
FontNameMap& fontNameMap();

}  // namespace quillmark
