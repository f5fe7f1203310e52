/*
 * Checks that a new file appears under its name with its full content, or not at all. The writer
 * refuses a name that is already taken, whatever holds it, and reports false when the folder
 * cannot take the file. Each test looks at the folder afterwards, not just at the returned value.
 */
#include "platform/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

TEST(WholeFile, ANewFileIsCreatedPrivateWithItsContent) {
    test::TempDir dir;
    const std::string path = dir.file("Settings.ini");
    ASSERT_TRUE(writeNewFile(path, "[Output General]\nPage Zoom=150\n"));
    EXPECT_EQ(readWholeFile(path), "[Output General]\nPage Zoom=150\n");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // No working file is left beside it.
    EXPECT_EQ(test::namesIn(dir.path()), std::vector<std::string>{"Settings.ini"});
}

// Whatever holds the name already stays as it is: a file, a symbolic link (to a file or to
// nothing), a folder.
TEST(WholeFile, ANewFileNeverReplacesWhatHoldsItsName) {
    test::TempDir dir;
    const std::string target = dir.write("target.txt", "target");
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    // Each maker puts a different kind of entry at the path. The link makers capture by reference,
    // which holds because they run inside this test.
    const Case cases[] = {
        {"file", [](const std::string& path) { std::ofstream(path) << "kept"; }},
        {"link", [&](const std::string& path) { ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0); }},
        {"dangling", [&](const std::string& path) { ASSERT_EQ(symlink(dir.file("none").c_str(), path.c_str()), 0); }},
        {"folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        c.make(path);
        EXPECT_FALSE(writeNewFile(path, "new")) << c.name;
    }
    // The refusal alone is not enough: a write that followed a link would have changed the target
    // or created the file "none" behind the dangling one.
    EXPECT_EQ(test::readFile(dir.file("file")), "kept");
    EXPECT_EQ(test::readFile(target), "target");
    EXPECT_FALSE(std::filesystem::exists(dir.file("none")));
}

TEST(WholeFile, ANewFileInAFolderThatCannotBeWrittenFails) {
    test::TempDir dir;
    EXPECT_FALSE(writeNewFile(dir.file("missing/Settings.ini"), "x"));
    const std::string file = dir.write("file.txt", "x");
    // Here the parent exists but is a regular file, so no entry can be created below it.
    EXPECT_FALSE(writeNewFile(file + "/Settings.ini", "x"));
}

}  // namespace
}  // namespace quillmark
