/*
 * Checks how conversion settings travel between ConvertSettings and an INI file, and how the
 * stored format number maps to a format, its name and its extension. The load and save tests write
 * a file in a temporary directory, pass it through loadSettings or saveSettings, and look at both
 * the struct and the raw text. Together they fix the difference between an absent key, which gives
 * the default, and an unreadable number, which gives 0.
 */
#include "settings/convert_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/profile_file.h"
#include "settings/output_format.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

using test::TempDir;

// Points XDG_CONFIG_HOME at a temporary directory before each test, so that nothing looked up
// through it touches the configuration of the user running the tests.
class ConvertSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_CONFIG_HOME", keyHome_.path().c_str(), 1); }
    TempDir dir_;
    TempDir keyHome_;
};

TEST_F(ConvertSettingsTest, MissingFileGivesEveryDefaultAndSavingWritesAllSections) {
    std::string ini = dir_.file("Settings.ini");
    ConvertSettings s = loadSettings(ini);
    ConvertSettings defaults;
    EXPECT_EQ(s.pageRange, 0);
    EXPECT_EQ(s.startPage, 1);
    EXPECT_EQ(s.endPage, 1000);
    EXPECT_EQ(s.pageZoom, 100);
    EXPECT_EQ(s.openResult, 0);
    EXPECT_EQ(s.characterSpace, 100);
    EXPECT_EQ(s.useTextBox, 1);
    EXPECT_EQ(s.autoMerge, 1);
    EXPECT_EQ(s.delLineBreaks, 0);
    EXPECT_EQ(s.autoProcessSpaces, 1);
    EXPECT_EQ(s.delGraphics, 0);
    EXPECT_EQ(s.delPictures, 0);
    EXPECT_EQ(s.outputFormat, 0);
    EXPECT_EQ(outputFormatFromSetting(s.outputFormat), OutputFormat::Doc);
    EXPECT_EQ(s.defaultOwnerPassword, "");
    EXPECT_EQ(s.defaultUserPassword, "");

    ASSERT_TRUE(saveSettings(ini, s));
    std::string text = test::readFile(ini);
    for (const char* section : {"[Output General]", "[Character Options]", "[Graphics Options]", "[PDF Security]"}) {
        EXPECT_NE(text.find(section), std::string::npos) << section;
    }
    // The key is spelled this way in the file and must stay so: a password stored under it would
    // no longer be found under another spelling.
    EXPECT_NE(text.find("Ower Password="), std::string::npos);
}

// Every field gets a value other than its default, so one that is skipped on saving or loading
// comes back changed.
TEST_F(ConvertSettingsTest, RoundTripsEveryFieldAndKeepsForeignKeys) {
    // One foreign key sits in a section of its own and one inside a section that saving also
    // writes. Both must survive, so saving has to update the file in place of replacing its
    // contents.
    std::string ini = dir_.write("Settings.ini", "[Tips]\nTipOfDay=0\nFilePos=314\n[Output General]\nMystery=keep me\n");
    ConvertSettings s;
    s.pageRange = 1;
    s.startPage = 5;
    s.endPage = 10;
    s.pageZoom = 250;
    s.openResult = 1;
    s.characterSpace = 0;
    s.useTextBox = 0;
    s.autoMerge = 0;
    s.delLineBreaks = 1;
    s.autoProcessSpaces = 0;
    s.delGraphics = 1;
    s.delPictures = 1;
    s.outputFormat = 1;
    s.defaultOwnerPassword = "hunter2 owner";
    s.defaultUserPassword = "hunter2 user";
    ASSERT_TRUE(saveSettings(ini, s));

    ConvertSettings back = loadSettings(ini);
    EXPECT_EQ(back.pageRange, 1);
    EXPECT_EQ(back.startPage, 5);
    EXPECT_EQ(back.endPage, 10);
    EXPECT_EQ(back.pageZoom, 250);
    EXPECT_EQ(back.openResult, 1);
    EXPECT_EQ(back.characterSpace, 0);
    EXPECT_EQ(back.useTextBox, 0);
    EXPECT_EQ(back.autoMerge, 0);
    EXPECT_EQ(back.delLineBreaks, 1);
    EXPECT_EQ(back.autoProcessSpaces, 0);
    EXPECT_EQ(back.delGraphics, 1);
    EXPECT_EQ(back.delPictures, 1);
    EXPECT_EQ(back.outputFormat, 1);
    // The fallback of -1 differs from the stored 1, so a missing key cannot pass.
    EXPECT_EQ(readProfileInt(ini, "Output General", "Output Format", -1), 1);
    EXPECT_EQ(back.defaultOwnerPassword, "hunter2 owner");
    EXPECT_EQ(back.defaultUserPassword, "hunter2 user");

    std::string text = test::readFile(ini);
    // Both passwords begin with the same word, so one search covers the two.
    EXPECT_EQ(text.find("hunter2"), std::string::npos) << "a password was stored in clear:\n" << text;
    EXPECT_EQ(readProfileInt(ini, "Tips", "FilePos", 0), 314);
    EXPECT_EQ(readProfileString(ini, "Output General", "Mystery", ""), "keep me");
}

TEST_F(ConvertSettingsTest, ReadsValuesAsTheFileHasThem) {
    std::string ini = dir_.write("Settings.ini",
                                 "[Output General]\nPage Zoom=250\nEnd Page=x9\n"
                                 "[PDF Security]\nOwner Password=wrong key\nUser Password=plain text\n");
    ConvertSettings s = loadSettings(ini);
    EXPECT_EQ(s.pageZoom, 250);  // not clamped to the arrow range
    EXPECT_EQ(s.endPage, 0);     // no leading digits
    EXPECT_EQ(s.defaultOwnerPassword, "") << "only the key \"Ower Password\" holds the owner password";
    EXPECT_EQ(s.defaultUserPassword, "plain text") << "a value stored before protection is read as plain text";

    std::string zoomless = dir_.write("z.ini", "[Output General]\nPage Zoom=zoom\n");
    // A value without leading digits reads as 0, not as the default zoom of 100, because the key
    // is present.
    EXPECT_EQ(loadSettings(zoomless).pageZoom, 0);

    std::string longPassword(2000, 'p');
    std::string longIni = dir_.write("l.ini", "[PDF Security]\nUser Password=" + longPassword + "\n");
    // An overlong value is cut and not refused: of 2000 characters the first 1023 remain.
    EXPECT_EQ(loadSettings(longIni).defaultUserPassword.size(), 1023u);
}

// Each row ties one stored number to its format and follows it through name, extension and back.
// The numbers are kept in users' files, so renumbering a format would change what an existing
// setting means.
TEST(OutputFormatTest, NamesExtensionsAndStoredNumbersAgree) {
    struct Case {
        int stored;
        OutputFormat format;
        const char* name;
        const char* extension;
        bool office;
    };
    for (const Case& c : {Case{0, OutputFormat::Doc, "doc", ".doc", true}, Case{1, OutputFormat::Docx, "docx", ".docx", false},
                          Case{2, OutputFormat::Odt, "odt", ".odt", true}, Case{3, OutputFormat::Rtf, "rtf", ".rtf", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outputFormatFromSetting(c.stored), c.format);
        EXPECT_EQ(outputFormatName(c.format), c.name);
        EXPECT_EQ(outputFormatNamed(c.name), c.format);
        EXPECT_EQ(outputExtension(c.format), c.extension);
        EXPECT_EQ(savedByOfficeSuite(c.format), c.office);
    }
    // A damaged or newer file's number reads as the default; unknown names are refused.
    for (int stored : {-1, 4, 1000}) EXPECT_EQ(outputFormatFromSetting(stored), OutputFormat::Doc) << stored;
    // The match is exact: upper case and a leading dot are both refused.
    for (const char* name : {"", "DOC", "pdf", ".docx"}) EXPECT_FALSE(outputFormatNamed(name)) << name;
}

}  // namespace
}  // namespace quillmark
