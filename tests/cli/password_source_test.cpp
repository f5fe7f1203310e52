/*
 * Checks the two layouts in which passwords are read from a stream: an owner line followed by a
 * user line, and a list with path, owner and user parted by tabs. The list is keyed by normalised
 * path, so a lookup has to put its own path through normalisedPath first. Its error text is empty
 * when the list was read.
 */
#include "cli/password_source.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quillmark::cli {
namespace {

TEST(PasswordFile, OwnerLineThenUserLine) {
    struct Case {
        const char* content;
        const char* owner;
        const char* user;
    };
    const Case cases[] = {
        {"master\nview\n", "master", "view"},
        {"master\r\nview\r\n", "master", "view"},
        {"master\n", "master", ""},
        {"\nview", "", "view"},
        {"", "", ""},
        {"with space \t\nlast line without end", "with space \t", "last line without end"},
        {"a\nb\nignored third line\n", "a", "b"},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.content);
        PasswordLoad load = readPasswordFile(in);
        // Even an empty stream counts as read and gives two empty passwords.
        ASSERT_TRUE(load.passwords) << c.content;
        EXPECT_EQ(load.passwords->owner, c.owner);
        EXPECT_EQ(load.passwords->user, c.user);
    }
}

TEST(PasswordList, PathOwnerUserPerLine) {
    std::istringstream in(
        "# path\towner\tuser\n"
        "/data/a.pdf\tmaster\tview\n"
        "\n"
        "/data/sub/../b.pdf\townerOnly\n"
        "/data/c.pdf\t\tuserOnly\r\n");
    PasswordListLoad load = readPasswordList(in);
    ASSERT_EQ(load.error, "");
    // The line starting with # and the empty line make no entries, although the first has tabs
    // like a real one.
    ASSERT_EQ(load.byPath.size(), 3u);
    EXPECT_EQ(load.byPath.at("/data/a.pdf").owner, "master");
    EXPECT_EQ(load.byPath.at("/data/a.pdf").user, "view");
    EXPECT_EQ(load.byPath.at("/data/b.pdf").owner, "ownerOnly");
    EXPECT_EQ(load.byPath.at("/data/b.pdf").user, "");
    EXPECT_EQ(load.byPath.at("/data/c.pdf").owner, "");
    EXPECT_EQ(load.byPath.at("/data/c.pdf").user, "userOnly");
}

TEST(PasswordList, RelativePathsMeetTheCommandLine) {
    std::istringstream in("./x/../report.pdf\to\tu\n");
    PasswordListLoad load = readPasswordList(in);
    ASSERT_EQ(load.error, "");
    // Both spellings come down to the same key.
    EXPECT_EQ(load.byPath.count(normalisedPath("report.pdf")), 1u);
}

TEST(PasswordList, MalformedLineNamesTheLineNotThePassword) {
    std::istringstream in("/a.pdf\tok\tok\nsecret-without-tab\n");
    PasswordListLoad load = readPasswordList(in);
    EXPECT_NE(load.error.find("line 2"), std::string::npos);
    EXPECT_EQ(load.error.find("secret"), std::string::npos);
    // One malformed line voids the whole list, including the good line before it.
    EXPECT_TRUE(load.byPath.empty());
}

}  // namespace
}  // namespace quillmark::cli
