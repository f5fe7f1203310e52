// How file facts are written, alike in the desktop's file list and in the summaries: grouped byte
// counts, whole kilobytes, creation times.

#include "summary/file_fact_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

namespace quillmark {
namespace {

TEST(FileFactFormat, GroupsDigitsAndCountsWholeKilobytes) {
    const struct {
        std::uint64_t bytes;
        const char* grouped;
        const char* kb;
    } cases[] = {
        {0, "0", "0 KB"},
        {999, "999", "0 KB"},
        {1023, "1,023", "0 KB"},
        {1024, "1,024", "1 KB"},
        {1000000, "1,000,000", "976 KB"},
        {1234567890, "1,234,567,890", "1,205,632 KB"},
        {1024ull * 1024 * 1024 * 1024 * 5, "5,497,558,138,880", "5,368,709,120 KB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(formatByteCount(c.bytes), c.grouped);
        EXPECT_EQ(formatSizeInKb(c.bytes), c.kb);
    }
}

TEST(FileFactFormat, CreationTimeIsHoursMinutesSecondsThenMonthDayYear) {
    const char* saved = std::getenv("TZ");
    const std::string previous = saved ? saved : "";
    setenv("TZ", "UTC", 1);
    tzset();
    // 2009-02-13 23:31:30 UTC and 2001-09-09 01:46:40 UTC.
    EXPECT_EQ(formatCreationTime(1234567890), "23:31:30 02/13/2009");
    EXPECT_EQ(formatCreationTime(1000000000), "01:46:40 09/09/2001");
    if (saved) setenv("TZ", previous.c_str(), 1); else unsetenv("TZ");
    tzset();
}

}  // namespace
}  // namespace quillmark
