/*
 * Exercises the tip reader against a real tips file and settings file in a temporary folder.
 * Opening the reader picks a tip from the stored file position, asking for the next tip moves on
 * and wraps at the end, and the position and the file's time stamp are kept in the settings for
 * the next reader. The stamp decides whether a stored position still belongs to the tips file, so
 * the tests set modification times themselves. The start-up check box is saved by a separate call.
 */
#include "app/settings/tip_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include "platform/profile_file.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

using test::TempDir;

class TipReaderTest : public ::testing::Test {
protected:
    std::string settings() const { return dir_.file("Settings.ini"); }
    std::string tips() const { return dir_.file("tips.txt"); }
    void writeTips(const std::string& text, std::time_t modified) {
        dir_.write("tips.txt", text);
        // The modification time is set by hand because two writes within the same second could
        // otherwise look like the same file to the reader.
        utimbuf times{modified, modified};
        ASSERT_EQ(utime(tips().c_str(), &times), 0);
    }
    // One showing of the dialog: open, press Next Tip `nexts` times, close (with OK or Escape).
    std::vector<std::string> showing(int nexts, bool ok = true) {
        // A new reader for each showing means that nothing but the settings file carries the
        // position from one showing to the next.
        TipReader reader(settings(), tips());
        std::vector<std::string> shown;
        EXPECT_EQ(reader.open(), TipReader::Status::Ok);
        shown.push_back(reader.tip());
        for (int i = 0; i < nexts; ++i) {
            EXPECT_EQ(reader.nextTip(), TipReader::Status::Ok);
            shown.push_back(reader.tip());
        }
        if (ok) reader.saveShowAtStartup();
        reader.close();
        return shown;
    }
    // Gives -1 when no position has been stored, which no stored offset from the start of a file
    // can be mistaken for.
    int filePos() const { return readProfileInt(settings(), "Tips", "FilePos", -1); }
    TempDir dir_;
};

TEST_F(TipReaderTest, FirstRunShowsFirstTipAndNextOpeningTheSecond) {
    writeTips("; comment\n\tindented\n first blank\n\nFirst tip.\nSecond tip.\r\nThird tip.", 1700000000);
    EXPECT_EQ(showing(0), std::vector<std::string>{"First tip."});
    // The stored position is the byte after the tip just shown: 10 + 10 + 13 + 1 for the four
    // skipped lines and 11 for the first tip make 45.
    EXPECT_EQ(filePos(), static_cast<int>(std::string("; comment\n\tindented\n first blank\n\nFirst tip.\n").size()));
    EXPECT_EQ(readProfileString(settings(), "Tips", "TimeStamp", ""), tipsTimeStamp(1700000000));
    EXPECT_EQ(showing(0), std::vector<std::string>{"Second tip."});
    // After the last tip the first comes again, with the skipped lines passed over.
    EXPECT_EQ(showing(2), (std::vector<std::string>{"Third tip.", "First tip.", "Second tip."}));
}

TEST_F(TipReaderTest, ReplacedFileStartsAtItsFirstTipEvenPastItsEnd) {
    writeTips("A long first tip of the old file.\nOld two.\nOld three.\nOld four.\n", 1700000000);
    showing(2);
    // Three tips have been read, so the position is 34 + 9 + 11 = 54. The new file has 18 bytes,
    // and its new time stamp must make the reader drop that position before seeking.
    ASSERT_GT(filePos(), 20);
    writeTips("New one.\nNew two.\n", 1700000999);
    EXPECT_EQ(showing(0), std::vector<std::string>{"New one."});
}

TEST_F(TipReaderTest, EscapeKeepsPositionButNotTheCheckBox) {
    writeTips("One.\nTwo.\n", 1700000000);
    {
        TipReader reader(settings(), tips());
        ASSERT_EQ(reader.open(), TipReader::Status::Ok);
        EXPECT_EQ(reader.showAtStartup(), 1);
        reader.setShowAtStartup(0);
        // Escape: the reader goes away without saveShowAtStartup.
    }
    EXPECT_TRUE(tipsShownAtStartup(settings()));
    // The five bytes of "One.\n" have been passed. The position is stored although neither close()
    // nor saveShowAtStartup() was called.
    EXPECT_EQ(filePos(), 5);
    {
        TipReader reader(settings(), tips());
        ASSERT_EQ(reader.open(), TipReader::Status::Ok);
        EXPECT_EQ(reader.tip(), "Two.");
        reader.setShowAtStartup(0);
        reader.saveShowAtStartup();  // Close
    }
    EXPECT_FALSE(tipsShownAtStartup(settings()));
}

TEST_F(TipReaderTest, FileWithoutTipsEndsAfterOnePass) {
    // From the beginning (a new file) and from a stored position in the middle of a known file.
    const struct {
        std::string text;
        std::time_t modified;
        int filePos;
    } cases[] = {
        {"", 1700000000, 0},
        {"; only\n\n  indented\n\tand tabbed\n", 1700000001, 0},
        {"; only\n\n  indented\n\tand tabbed\n", 1700000001, 8},
    };
    for (const auto& c : cases) {
        writeTips(c.text, c.modified);
        writeProfileInt(settings(), "Tips", "FilePos", c.filePos);
        TipReader reader(settings(), tips());
        EXPECT_EQ(reader.open(), TipReader::Status::Ok);
        // A search that finds no tip must stop after wrapping once and give the fixed text, or it
        // would run round the file for ever.
        EXPECT_EQ(reader.tip(), kTipsEmptyText);
        EXPECT_EQ(reader.nextTip(), TipReader::Status::Ok);
        EXPECT_EQ(reader.tip(), kTipsEmptyText);
    }
}

TEST_F(TipReaderTest, MissingFileAndBadPosition) {
    TipReader missing(settings(), tips());
    EXPECT_EQ(missing.open(), TipReader::Status::MissingFile);
    EXPECT_EQ(missing.tip(), kTipsMissingText);
    EXPECT_FALSE(missing.hasFile());
    missing.close();
    EXPECT_EQ(filePos(), -1);  // nothing written

    writeTips("One.\n", 1700000000);
    // The stamp must match the file; otherwise the file would count as new and the negative
    // position would not be used.
    writeProfileString(settings(), "Tips", "TimeStamp", tipsTimeStamp(1700000000));
    writeProfileInt(settings(), "Tips", "FilePos", -5);
    TipReader reader(settings(), tips());
    EXPECT_EQ(reader.open(), TipReader::Status::Trouble);
}

TEST_F(TipReaderTest, LongLinesAreCutTo999Characters) {
    writeTips(std::string(1500, 'x') + "\nShort.\n", 1700000000);
    std::vector<std::string> shown = showing(1);
    EXPECT_EQ(shown[0], std::string(999, 'x'));
    // The 501 characters beyond the cut are dropped with their line and do not appear as the next
    // tip.
    EXPECT_EQ(shown[1], "Short.");
}

TEST(TipsTimeStamp, IsTheConventionalDateText) {
    // Fixes the time zone so that the expected text does not depend on the machine. The setting
    // stays in force for tests run later in this process.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(tipsTimeStamp(1700000000), "Tue Nov 14 22:13:20 2023");
    // A one-digit day is padded with a space to two places, hence the two spaces before 3.
    EXPECT_EQ(tipsTimeStamp(1699000000), "Fri Nov  3 08:26:40 2023");
}

}  // namespace
}  // namespace quillmark
