#pragma once
// The PDF core's configuration file ("config.lst", or "pdfrc"): one command per line. A line is
// split into words at blanks and tabs; a word that begins with a double or single quote runs to
// the next identical quote, quotes excluded. A line whose first word begins with "#" is a comment;
// empty lines are skipped; lines are read up to 511 characters. A line with an unrecognised
// command or the wrong number of words is ignored without a message.

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quillmark {

struct DisplayFontEntry {
    enum Kind { kX, kType1, kTrueType } kind = kX;
    std::string file;      // X font pattern, or the font file
    std::string encoding;  // X kind only
};

struct CoreConfigurationData {
    std::vector<std::string> nameToUnicodeFiles;                    // in file order
    std::map<std::string, std::string> cidToUnicode;               // collection -> file (last wins)
    std::map<std::string, std::string> unicodeMaps;                // encoding name -> file (last wins)
    std::vector<std::pair<std::string, std::string>> cMapDirs;     // (collection, directory) in order
    std::vector<std::string> toUnicodeDirs;
    std::vector<std::string> fontDirs;
    std::map<std::string, DisplayFontEntry> displayFonts;          // font name -> entry (last wins)
    std::map<std::string, DisplayFontEntry> displayCIDFonts;       // collection -> entry (last wins)
    std::string t1libControl = "low";
    std::string freetypeControl = "low";
    bool mapNumericCharNames = true;
};

// The words of one line, quotes applied.
std::vector<std::string> splitConfigurationLine(const std::string& line);

// Applies one line to the configuration; unrecognised or malformed lines change nothing.
void applyConfigurationLine(CoreConfigurationData& data, const std::string& line);

// Reads a whole file from an open stream (lines of at most 511 characters; a longer line is read
// on as the next line) and applies every line in order.
void readConfigurationFile(CoreConfigurationData& data, FILE* file);
void readConfigurationText(CoreConfigurationData& data, const std::string& text);

}  // namespace quillmark
