/*
 * Exercises reading and writing of INI settings against small files in a temporary folder. Reads
 * look up a section and key without regard to case and fall back to the caller's default when
 * either is absent. Writes change one key and must leave comments, other keys, repeated sections
 * and line endings as they were. The write tests therefore check the raw text of the file as well
 * as the values read back.
 */
#include "platform/profile_file.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

using test::TempDir;

// The section "Output General" appears twice with different zoom values on purpose: reads must
// find 250, and a write must leave the 999 alone. "Start Page" has spaces around its equals sign
// to show that they belong to neither key nor value.
const char* const kSample =
    "; written by hand\n"
    "[Output General]\n"
    "Page Zoom=250\n"
    "Start Page = 12abc\n"
    "End Page=abc\n"
    "Empty=\n"
    "Quoted=\"a b\"\n"
    "\n"
    "[tips]\n"
    "FilePos=77\n"
    "[Output General]\n"
    "Page Zoom=999\n";

struct IntCase {
    const char* section;
    const char* key;
    int defaultValue;
    int expected;
};

TEST(ProfileFile, ReadsIntegersByTheLeadingDigitsRule) {
    TempDir dir;
    std::string ini = dir.write("Settings.ini", kSample);
    const IntCase cases[] = {
        {"Output General", "Page Zoom", 100, 250},   // the first section and key win
        {"output general", "PAGE ZOOM", 100, 250},   // names compare case-insensitively
        {"Output General", "Start Page", 1, 12},     // leading digits
        {"Output General", "End Page", 1000, 0},     // no leading digits: 0, not the default
        {"Output General", "Empty", 7, 0},
        {"Output General", "Missing", 42, 42},       // missing key: default
        {"Missing Section", "Page Zoom", 5, 5},      // missing section: default
        {"TIPS", "filepos", 0, 77},
    };
    for (const IntCase& c : cases) {
        EXPECT_EQ(readProfileInt(ini, c.section, c.key, c.defaultValue), c.expected) << c.section << "/" << c.key;
    }
    // A file that does not exist counts as one without the key, so the default comes back.
    EXPECT_EQ(readProfileInt(dir.file("absent.ini"), "Output General", "Page Zoom", 100), 100);
}

TEST(ProfileFile, ParsesLeadingIntegers) {
    // Leading blanks are skipped and a minus sign is accepted. A number too large for an int stops
    // at the largest one, so 99999999999 gives 2147483647 instead of wrapping round.
    const std::pair<const char*, int> cases[] = {{"250", 250}, {"12abc", 12}, {"abc", 0},  {"", 0},
                                                 {"  7", 7},   {"-3", -3},    {"99999999999", 2147483647}};
    for (auto [text, expected] : cases) EXPECT_EQ(parseLeadingInt(text), expected) << text;
}

TEST(ProfileFile, ReadsStringsTrimmedUnquotedAndCut) {
    TempDir dir;
    std::string ini = dir.write("a.ini", kSample);
    EXPECT_EQ(readProfileString(ini, "Output General", "Quoted", "x"), "a b");
    EXPECT_EQ(readProfileString(ini, "Output General", "Missing", "fallback"), "fallback");
    // The limit counts a terminating character, as a C buffer size does: with 3, two characters of
    // the unquoted "a b" remain, the letter and the blank.
    EXPECT_EQ(readProfileString(ini, "Output General", "Quoted", "", 3), "a ");
}

TEST(ProfileFile, WritingOneKeyKeepsEverythingElse) {
    TempDir dir;
    std::string ini = dir.write("Settings.ini", kSample);
    // The three writes take different paths: replacing a key found under other capitals, adding a
    // key to an existing section, and adding a section that is not there yet.
    ASSERT_TRUE(writeProfileString(ini, "OUTPUT GENERAL", "page zoom", "80"));
    ASSERT_TRUE(writeProfileString(ini, "Tips", "TimeStamp", "123"));
    ASSERT_TRUE(writeProfileString(ini, "PDF Security", "User Password", ""));

    EXPECT_EQ(readProfileInt(ini, "Output General", "Page Zoom", 0), 80);
    EXPECT_EQ(readProfileInt(ini, "Output General", "Start Page", 0), 12);
    EXPECT_EQ(readProfileInt(ini, "Tips", "FilePos", 0), 77);
    EXPECT_EQ(readProfileInt(ini, "Tips", "TimeStamp", 0), 123);
    EXPECT_EQ(readProfileValue(ini, "PDF Security", "User Password"), std::string());
    std::string text = test::readFile(ini);
    EXPECT_NE(text.find("; written by hand\n"), std::string::npos);
    EXPECT_NE(text.find("Quoted=\"a b\"\n"), std::string::npos);
    // The key was rewritten in place: the new tip key sits inside its section, before the
    // second "Output General" block.
    EXPECT_LT(text.find("TimeStamp=123"), text.find("Page Zoom=999"));
}

TEST(ProfileFile, CreatesTheFileOnFirstWriteAndFailsQuietlyWhereItCannot) {
    TempDir dir;
    std::string ini = dir.file("new.ini");
    ASSERT_TRUE(writeProfileInt(ini, "Graphics Options", "Del Graphics", 1));
    EXPECT_EQ(test::readFile(ini), "[Graphics Options]\nDel Graphics=1\n");
    // Missing parent folders are not created; the write reports false.
    EXPECT_FALSE(writeProfileInt(dir.file("no/such/folder/x.ini"), "A", "B", 1));
}

TEST(ProfileFile, KeepsWindowsLineEndings) {
    TempDir dir;
    std::string ini = dir.write("w.ini", "[A]\r\nB=1\r\n");
    // The added line takes over the CRLF ending that the file already uses.
    ASSERT_TRUE(writeProfileInt(ini, "A", "C", 2));
    EXPECT_EQ(test::readFile(ini), "[A]\r\nB=1\r\nC=2\r\n");
}

}  // namespace
}  // namespace quillmark
