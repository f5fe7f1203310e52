/*
 * Turns configuration text into the fields of CoreConfigurationData, one line at a time. Both
 * readers cut their input into pieces of the same greatest length and hand each to
 * applyConfigurationLine, which splits it into words and picks the field by the first word and the
 * exact number of words after it. List fields grow with each matching line, while map entries and
 * single values keep the latest one, so the order of lines matters.
 */
#include "pdfcore/config_file.h"

#include <cstring>

namespace quillmark {

namespace {

// Every blank of the line (the line end included) separates words.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool isRasteriserSetting(const std::string& value) {
    return value == "none" || value == "plain" || value == "low" || value == "high";
}

// Commands of the format that this program accepts and ignores.
bool isIgnoredCommand(const std::string& command) {
    static const char* const ignored[] = {"psFile",         "psFont",          "psPaperSize", "psDuplex",
                                          "psLevel",        "psEmbedType1",    "psEmbedTrueType",
                                          "psOPI",          "textEncoding",    "textEOL",     "urlCommand",
                                          "errQuiet"};
    for (const char* name : ignored) {
        if (command == name) return true;
    }
    return false;
}

// Characters per piece, line end included; both readers use it, so a file and the same text in
// memory are cut alike.
constexpr size_t kLineLimit = 511;

}  // namespace

std::vector<std::string> splitConfigurationLine(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i >= line.size()) break;
        char quote = line[i];
        if (quote == '"' || quote == '\'') {
            size_t end = line.find(quote, i + 1);
            // An unclosed quote takes the rest of the line, its line end included.
            if (end == std::string::npos) end = line.size();
            // Two quotes in a row give an empty word, which still counts as an argument.
            words.push_back(line.substr(i + 1, end - i - 1));
            // Steps over the closing quote; no blank is needed after it, so "a"b gives the words a
            // and b.
            i = end + 1;
        } else {
            size_t end = i;
            while (end < line.size() && !isBlank(line[end])) ++end;
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

void applyConfigurationLine(CoreConfigurationData& data, const std::string& line) {
    std::vector<std::string> words = splitConfigurationLine(line);
    // The first word may be empty, as from a pair of quotes; index 0 then reads the terminating
    // NUL and no command matches.
    if (words.empty() || words[0][0] == '#') return;
    const std::string& command = words[0];
    // Later words all count, a "#" among them: the line "fontDir x # note" has 3 arguments and is
    // ignored.
    size_t arguments = words.size() - 1;
    if (command == "nameToUnicode" && arguments == 1) {
        data.nameToUnicodeFiles.push_back(words[1]);
    } else if (command == "cidToUnicode" && arguments == 2) {
        data.cidToUnicode[words[1]] = words[2];
    } else if (command == "unicodeMap" && arguments == 2) {
        data.unicodeMaps[words[1]] = words[2];
    } else if (command == "cMapDir" && arguments == 2) {
        data.cMapDirs.emplace_back(words[1], words[2]);
    } else if (command == "toUnicodeDir" && arguments == 1) {
        data.toUnicodeDirs.push_back(words[1]);
    } else if (command == "fontDir" && arguments == 1) {
        data.fontDirs.push_back(words[1]);
    } else if (command == "displayFontX" && arguments == 3) {
        data.displayFonts[words[1]] = DisplayFontEntry{DisplayFontEntry::kX, words[2], words[3]};
    } else if (command == "displayFontT1" && arguments == 2) {
        data.displayFonts[words[1]] = DisplayFontEntry{DisplayFontEntry::kType1, words[2], ""};
    } else if (command == "displayFontTT" && arguments == 2) {
        data.displayFonts[words[1]] = DisplayFontEntry{DisplayFontEntry::kTrueType, words[2], ""};
    } else if (command == "displayCIDFontX" && arguments == 3) {
        data.displayCIDFonts[words[1]] = DisplayFontEntry{DisplayFontEntry::kX, words[2], words[3]};
    } else if (command == "t1libControl" && arguments == 1 && isRasteriserSetting(words[1])) {
        // Reached only with one of the four accepted words; with another value the earlier setting
        // stays.
        data.t1libControl = words[1];
    } else if (command == "freetypeControl" && arguments == 1 && isRasteriserSetting(words[1])) {
        data.freetypeControl = words[1];
    } else if (command == "mapNumericCharNames" && arguments == 1 && (words[1] == "yes" || words[1] == "no")) {
        data.mapNumericCharNames = words[1] == "yes";
    } else if (isIgnoredCommand(command)) {
        // Accepted without effect in this program.
    }
}

void readConfigurationFile(CoreConfigurationData& data, FILE* file) {
    char buffer[kLineLimit + 1];
    while (std::fgets(buffer, sizeof buffer, file)) applyConfigurationLine(data, buffer);
}

void readConfigurationText(CoreConfigurationData& data, const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        size_t lineEnd = end == std::string::npos ? text.size() : end + 1;
        // Pieces of at most 511 characters, as a line buffer of 512 bytes reads them.
        for (size_t piece = start; piece < lineEnd; piece += kLineLimit) {
            // A line of 511 characters plus its line feed gives two pieces, the second a lone line
            // feed, which holds no words and changes nothing.
            applyConfigurationLine(data, text.substr(piece, std::min(kLineLimit, lineEnd - piece)));
        }
        start = lineEnd;
    }
}

}  // namespace quillmark
