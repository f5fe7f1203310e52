// Font names: normalisation of PDF font names and the FontNameMap of "config.ini".
#include "extract/font_naming.h"

#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

// A prefix is cut at the plus sign whatever its length, as \"Arial+Extra\" shows. Style words are
// matched by case, so \"arial,bold\" stays whole and sets no marker. \"-Oblique\" is kept and does
// not count as italic, \"-Black\" counts as bold, and the two Chinese faces are replaced by other
// names, with a style after the comma still recognised.
TEST(FontNaming, NormalisesPdfFontNames) {
    struct Case {
        std::string name;
        std::string normalised;
        bool bold;
        bool italic;
    } cases[] = {
        {"ABCDEF+Arial,Bold", "Arial", true, false},
        {"Arial+Extra", "Extra", false, false},
        {"Arial,Italic", "Arial", false, true},
        {"Arial,BoldItalic", "Arial", true, true},
        {"Arial-BoldItalicMT", "Arial", true, true},
        {"TimesNewRomanPS-BoldItalicMT", "TimesNewRomanPS", true, true},
        {"Helvetica-Oblique", "Helvetica-Oblique", false, false},
        {"Helvetica-Black", "Helvetica", true, false},
        {"ArialBold", "Arial", true, false},
        {"STHeiti-Light", "SimHei", false, false},
        {"ABCDEF+STSong-Light,Bold", "SimSun", true, false},
        {"arial,bold", "arial,bold", false, false},
        {"", "", false, false},
    };
    for (const Case& c : cases) {
        // The function rewrites its argument, so it works on a copy and the original name stays
        // available for the messages.
        std::string name = c.name;
        FontNameMarkers markers = normaliseFontName(name);
        EXPECT_EQ(name, c.normalised) << c.name;
        EXPECT_EQ(markers.bold, c.bold) << c.name;
        EXPECT_EQ(markers.italic, c.italic) << c.name;
    }
    // Names are cut to 199 characters, so a longer name can equal another one that differs only
    // after that point.
    std::string longName(300, 'x');
    normaliseFontName(longName);
    EXPECT_EQ(longName.size(), 199u);
}

TEST(FontNameMap, MapsTheFirstEqualEntryExactly) {
    test::TempDir dir;
    // Entries 1 and 2 share a PDF name to show that the first wins, and entry 3 has no system
    // name, so its result is \"Default\".
    std::string ini = dir.write("config.ini",
                                "[FontNameMapping]\n"
                                "FontCount=3\n"
                                "DefaultFontName=Liberation Serif\n"
                                "PdfFontName1=Arial\nOsFontName1=Arial Narrow\n"
                                "PdfFontName2=Arial\nOsFontName2=Tahoma\n"
                                "PdfFontName3=AVeryLongPdfFontNameThatGoesOnAndOn\n");
    FontNameMap map(ini);
    struct Case {
        std::string name;
        bool mapped;
        std::string result;
    } cases[] = {
        {"Arial", true, "Arial Narrow"},
        {"arial", false, "arial"},
        {"Tahoma", false, "Tahoma"},
        {"AVeryLongPdfFontNameThatGoesOnA", true, "Default"},  // cut to 31; no OsFontName3
    };
    for (const Case& c : cases) {
        std::string name = c.name;
        // A match replaces the name in place; without one the name is left as it was. \"Tahoma\"
        // is only a target in the file, so looking it up finds nothing.
        EXPECT_EQ(map.lookup(name), c.mapped) << c.name;
        EXPECT_EQ(name, c.result) << c.name;
    }
    EXPECT_EQ(map.defaultFaceName(), "Liberation Serif");
    EXPECT_EQ(map.entryCount(), 3);

    // Read once: later edits do not take effect in this process.
    dir.write("config.ini", "[FontNameMapping]\nFontCount=1\nPdfFontName1=Arial\nOsFontName1=Other\n");
    // A fresh name is needed, because a successful lookup would have replaced it.
    std::string name = "Arial";
    EXPECT_TRUE(map.lookup(name));
    EXPECT_EQ(name, "Arial Narrow");
}

TEST(FontNameMap, WithoutEntriesTheFileIsReadAgain) {
    test::TempDir dir;
    // The map may be created before its file exists.
    FontNameMap map(dir.file("config.ini"));
    std::string name = "Arial";
    EXPECT_FALSE(map.lookup(name));
    EXPECT_EQ(map.defaultFaceName(), "");  // no file: empty, not the built-in default

    dir.write("config.ini", "[FontNameMapping]\nFontCount=0\nDefaultFontName=Ignored\n");
    // A count of 0 is treated like a missing file: its default face is not taken over, and the
    // next lookup reads the file again. The name is still \"Arial\" here because failed lookups do
    // not change it.
    EXPECT_FALSE(map.lookup(name));
    EXPECT_EQ(map.defaultFaceName(), "");

    // Entries appear: the next lookup reads them; the default face falls back to Mincho.
    dir.write("config.ini", "[FontNameMapping]\nFontCount=1\nPdfFontName1=Arial\n");
    EXPECT_TRUE(map.lookup(name));
    EXPECT_EQ(name, "Default");
    // The built-in default is returned in code page bytes, so the expected UTF-16 name is
    // converted first.
    EXPECT_EQ(map.defaultFaceName(), utf16ToCodePage(u"\uFF2D\uFF33 \u660E\u671D"));
}

}  // namespace
}  // namespace quillmark
