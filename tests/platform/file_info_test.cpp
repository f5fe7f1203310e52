#include "platform/file_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

TEST(FileInfo, SizeAndCreationTimeOfANewFile) {
    test::TempDir dir;
    std::string path = dir.write("a.pdf", std::string(1234, 'x'));
    EXPECT_EQ(fileSize(path), 1234u);
    auto created = fileCreationTime(path);
    ASSERT_TRUE(created);
    // A file system that reports no birth time must give the modification time, never the epoch.
    EXPECT_LT(std::llabs(static_cast<long long>(*created - std::time(nullptr))), 600);
    EXPECT_TRUE(fileExists(path));
    EXPECT_FALSE(fileExists(dir.file("missing.pdf")));
    EXPECT_FALSE(fileSize(dir.file("missing.pdf")));
    EXPECT_FALSE(fileCreationTime(dir.file("missing.pdf")));
}

}  // namespace
}  // namespace quillmark
