/*
 * Covers the path helpers that locate the program's own folder and build file names next to a
 * given path.
 */
#include "platform/program_directory.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

TEST(ProgramDirectory, IsTheExecutablesFolderWithTrailingSeparator) {
    std::string directory = programDirectory();
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ(directory.back(), '/');
    // The build supplies this macro, and its value must end with a slash too.
    EXPECT_EQ(directory, QUILLMARK_PROGRAM_DIR);
}

TEST(ProgramDirectory, ReplacesOnlyTheLastExtension) {
    // Only a dot after the last slash starts an extension, so "/a.dir/noext" gains one.
    const std::pair<const char*, const char*> cases[] = {
        {"/a/report.pdf", "/a/report.rtf"},
        {"/a/b.c.d.pdf", "/a/b.c.d.rtf"},
        {"/a.dir/noext", "/a.dir/noext.rtf"},
        {"report", "report.rtf"},
    };
    for (auto [path, expected] : cases) EXPECT_EQ(replaceExtension(path, ".rtf"), expected) << path;
    EXPECT_EQ(directoryOf("/a/b/c.pdf"), "/a/b/");
    EXPECT_EQ(joinPath("/a/", "x"), "/a/x");
    EXPECT_EQ(joinPath("/a", "x"), "/a/x");
}

}  // namespace
}  // namespace quillmark
