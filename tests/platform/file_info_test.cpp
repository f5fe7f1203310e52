#include "platform/file_info.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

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

// Whether the programs may keep their settings beside themselves rests on this answer.
TEST(FileInfo, AFolderIsWritableOnlyWhenFilesCanBeCreatedInIt) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.file("open"));
    std::filesystem::create_directory(dir.file("closed"));
    const std::string file = dir.write("file.txt", "x");
    EXPECT_TRUE(isWritableDirectory(dir.file("open")));
    EXPECT_TRUE(isWritableDirectory(dir.file("open") + "/"));
    EXPECT_FALSE(isWritableDirectory(dir.file("missing")));
    EXPECT_FALSE(isWritableDirectory(file));
    EXPECT_FALSE(isWritableDirectory(""));

    test::ReadOnlyFolder closed(dir.file("closed"));
    if (closed.writable()) GTEST_SKIP() << "cannot make a folder read-only for this user here (no chattr)";
    EXPECT_FALSE(isWritableDirectory(dir.file("closed")));
}

}  // namespace
}  // namespace quillmark
