// The configuration file reader: words, quotes, comments, line length and the command table.
#include "pdfcore/config_file.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

// Quotes of either kind group blanks into one word and are dropped from the result. A closing
// quote ends the word, so 'it''s' gives "it" and "s" rather than an escaped quote. An unterminated
// quote runs to the end of the line, and a line of blanks gives no words.
TEST(ConfigFile, SplitsWordsWithQuotes) {
    struct Case {
        std::string line;
        std::vector<std::string> words;
    } cases[] = {
        {"cMapDir Adobe-GB1 /usr/share/cmap", {"cMapDir", "Adobe-GB1", "/usr/share/cmap"}},
        {"  fontDir\t\t'/my fonts/'  \n", {"fontDir", "/my fonts/"}},
        {"unicodeMap \"ISO 8859\" 'it''s'", {"unicodeMap", "ISO 8859", "it", "s"}},
        {"fontDir \"unterminated value", {"fontDir", "unterminated value"}},
        {"", {}},
        {" \t\r\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitConfigurationLine(c.line), c.words) << c.line;
}

TEST(ConfigFile, AppliesTheCommandTable) {
    CoreConfigurationData data;
    readConfigurationText(data,
                          "# a comment\n"
                          "#cMapDir Adobe-GB1 /commented\n"
                          "cMapDir Adobe-GB1 /first\n"
                          "cMapDir Adobe-GB1 /second\n"
                          "cMapDir Adobe-Japan1 /japan\n"
                          "cidToUnicode Adobe-GB1 /old\n"
                          "cidToUnicode Adobe-GB1 /new\n"
                          "cidToUnicode Adobe-GB1\n"              // too few words
                          "unicodeMap Big5 /big5 extra\n"          // too many words
                          "unicodeMap Big5 /big5\n"
                          "nameToUnicode /a\n"
                          "nameToUnicode /b\n"
                          "toUnicodeDir /tu\n"
                          "fontDir /fonts\n"
                          "fontpath /old-style\n"                  // rejected old command
                          "fontmap Times /x\n"
                          "noSuchCommand 1 2 3\n"
                          "displayFontT1 Times-Roman /t1/times.pfb\n"
                          "displayFontTT Times-Roman /tt/times.ttf\n"
                          "displayFontX Courier -*-courier-* Latin1\n"
                          "displayCIDFontX Adobe-Japan1 -*-mincho-* ISO-2022-JP\n"
                          "t1libControl high\n"
                          "freetypeControl sideways\n"             // not a setting: ignored
                          "mapNumericCharNames no\n"
                          "psLevel level3\n"
                          "textEncoding UTF-8\n");
    using Dirs = std::vector<std::pair<std::string, std::string>>;
    // Repeated cMapDir lines add up in file order, even for one collection, and the commented line
    // leaves no entry.
    EXPECT_EQ(data.cMapDirs, (Dirs{{"Adobe-GB1", "/first"}, {"Adobe-GB1", "/second"}, {"Adobe-Japan1", "/japan"}}));
    // Here the later line replaces the earlier one, and the line with too few words leaves "/new"
    // in place.
    EXPECT_EQ(data.cidToUnicode, (std::map<std::string, std::string>{{"Adobe-GB1", "/new"}}));
    EXPECT_EQ(data.unicodeMaps, (std::map<std::string, std::string>{{"Big5", "/big5"}}));
    EXPECT_EQ(data.nameToUnicodeFiles, (std::vector<std::string>{"/a", "/b"}));
    EXPECT_EQ(data.toUnicodeDirs, std::vector<std::string>{"/tu"});
    EXPECT_EQ(data.fontDirs, std::vector<std::string>{"/fonts"});
    // The two Times-Roman lines share one key, which with Courier makes two entries. The count has
    // to come before the lookups below, because operator[] on the map would insert a missing key.
    ASSERT_EQ(data.displayFonts.size(), 2u);
    EXPECT_EQ(data.displayFonts["Times-Roman"].kind, DisplayFontEntry::kTrueType);
    EXPECT_EQ(data.displayFonts["Times-Roman"].file, "/tt/times.ttf");
    EXPECT_EQ(data.displayFonts["Courier"].encoding, "Latin1");
    EXPECT_EQ(data.displayCIDFonts["Adobe-Japan1"].file, "-*-mincho-*");
    EXPECT_EQ(data.t1libControl, "high");
    // The rejected word "sideways" leaves the value that was there before the line.
    EXPECT_EQ(data.freetypeControl, "low");
    EXPECT_FALSE(data.mapNumericCharNames);
}

TEST(ConfigFile, LinesAreReadInPiecesOf511Characters) {
    // A command whose line is longer than 511 characters is cut: the first piece has the wrong
    // number of words, and the rest is read as a line of its own.
    std::string longDirectory(600, 'd');
    std::string tail = "fontDir /tail";
    std::string line = "fontDir /" + longDirectory;
    // The 609 characters so far are padded with 413 spaces to 1022, twice 511, so the tail begins
    // a piece of its own. The middle piece, 98 letters and blanks, is a single word that matches
    // no command.
    line += std::string(511 - (line.size() % 511), ' ') + tail + "\n";
    CoreConfigurationData fromText;
    readConfigurationText(fromText, line);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fputs(line.c_str(), file);
    // The stream stands at its end after writing; without going back to the start the reader would
    // find nothing.
    std::rewind(file);
    CoreConfigurationData fromFile;
    readConfigurationFile(fromFile, file);
    std::fclose(file);
    // Text and file input must be cut at the same places, so both results meet the same
    // expectations.
    for (const CoreConfigurationData* data : {&fromText, &fromFile}) {
        ASSERT_EQ(data->fontDirs.size(), 2u);
        // The first piece is still a complete two-word command: "fontDir /" takes 9 of the 511
        // characters, which leaves 502 letters.
        EXPECT_EQ(data->fontDirs[0], "/" + std::string(502, 'd'));
        EXPECT_EQ(data->fontDirs[1], "/tail");
    }
}

}  // namespace
}  // namespace quillmark
