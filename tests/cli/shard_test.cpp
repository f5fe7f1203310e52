#include "cli/shard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "cli/folder_import.h"
#include "tests/support/temp_dir.h"

namespace quillmark::cli {
namespace {

// Runs of different builds and machines must agree on every file's share: the hash is fixed.
TEST(Shard, TheHashIsFixed) {
    EXPECT_EQ(shardHash(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(shardHash("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(shardHash("reports/2024/q1.pdf"), shardHash(std::string("reports/2024/q1.pdf")));
    EXPECT_NE(shardHash("reports/2024/q1.pdf"), shardHash("reports/2024/q2.pdf"));
}

TEST(Shard, SharesAreDisjointAndCoverEveryFileForOneToFiveShares) {
    std::vector<std::string> keys;
    for (int folder = 0; folder < 12; ++folder) {
        for (int file = 0; file < 25; ++file) {
            keys.push_back("folder " + std::to_string(folder) + "/scan-" + std::to_string(file) + ".pdf");
        }
    }
    for (int count = 1; count <= 5; ++count) {
        std::map<std::string, int> owners;
        std::vector<int> sizes(static_cast<std::size_t>(count), 0);
        for (const std::string& key : keys) {
            for (int index = 1; index <= count; ++index) {
                if (!inShard(key, Shard{index, count})) continue;
                ++owners[key];
                ++sizes[static_cast<std::size_t>(index - 1)];
            }
        }
        for (const std::string& key : keys) EXPECT_EQ(owners[key], 1) << key << " in " << count << " shares";
        // Shares are of about equal size, so N machines finish at about the same time.
        for (int size : sizes) EXPECT_GT(size, static_cast<int>(keys.size()) / count / 2) << count << " shares";
    }
}

// A file's key is its path below the folder argument, so two machines that mount the batch at
// different places put every file in the same share; without the extension and case-folded, so the
// files that would write one document meet in one share.
TEST(Shard, KeysArePathsBelowTheFolderArgument) {
    test::TempDir one;
    test::TempDir two;
    for (const test::TempDir* dir : {&one, &two}) {
        std::filesystem::create_directories(dir->file("batch/sub"));
        dir->write("batch/a.pdf", "%PDF");
        dir->write("batch/A.PDF", "%PDF");
        dir->write("batch/sub/b.PDF", "%PDF");
    }
    ImportedFiles first = importInputs({one.file("batch"), one.file("batch/a.pdf")});
    ImportedFiles second = importInputs({two.file("batch") + "/"});
    EXPECT_EQ(first.shardKeys, (std::vector<std::string>{"a", "a", "sub/b"}));
    EXPECT_EQ(second.shardKeys, first.shardKeys);
    ASSERT_EQ(first.files.size(), first.shardKeys.size());

    // A file argument's key is the argument as given.
    ImportedFiles named = importInputs({one.file("batch/./sub/b.PDF")});
    EXPECT_EQ(named.shardKeys, (std::vector<std::string>{shardKey(one.file("batch/sub/b.PDF"))}));

    const struct {
        const char* path;
        const char* key;
    } cases[] = {
        {"Reports/Q1.Pdf", "reports/q1"},
        {"a.b.pdf", "a.b"},
        {"v1.2/readme", "v1.2/readme"},
        {"caf\xC3\x89.pdf", "caf\xC3\x89"},  // only ASCII letters are folded
    };
    for (const auto& c : cases) EXPECT_EQ(shardKey(c.path), c.key) << c.path;
    for (int count = 1; count <= 5; ++count) {
        for (int index = 1; index <= count; ++index) {
            EXPECT_EQ(inShard(shardKey("x/a.pdf"), Shard{index, count}), inShard(shardKey("x/A.PDF"), Shard{index, count}));
        }
    }
}

// A folder holding a link to a file of its own is one file: it is taken once, under its own path,
// though the link comes first in the folder's order.
TEST(FolderImport, AFileReachedThroughALinkIsTakenUnderItsOwnPath) {
    test::TempDir dir;
    dir.write("batch/sub/a.pdf", "%PDF");
    dir.write("elsewhere/b.pdf", "%PDF");
    std::filesystem::create_symlink(dir.file("batch/sub/a.pdf"), dir.file("batch/link.pdf"));
    std::filesystem::create_symlink(dir.file("elsewhere/b.pdf"), dir.file("batch/outside.pdf"));
    const std::string real = std::filesystem::canonical(dir.path()).string();
    ImportedFiles imported = importInputs({real + "/batch"});
    EXPECT_EQ(imported.files, (std::vector<std::string>{real + "/batch/sub/a.pdf", real + "/batch/outside.pdf"}));
    EXPECT_EQ(imported.shardKeys, (std::vector<std::string>{"sub/a", "outside"}));
    EXPECT_EQ(imported.duplicates, (std::vector<std::string>{real + "/batch/link.pdf"}));
}

}  // namespace
}  // namespace quillmark::cli
