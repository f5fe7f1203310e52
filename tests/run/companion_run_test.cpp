/*
 * Exercises exportRtf and its helpers with a shell script in place of the writer program, so that
 * a test can see what the writer was handed after the run has ended. Tests that install the script
 * export a small in-memory page list and then inspect the files the script left in its own folder.
 * The expected record bytes come from writeRecordFile on the same pages, so the record layout is
 * not spelled out here. The last test runs the program in QUILLMARK_PROGRAM_DIR instead, on a
 * record file written page by page.
 */
#include "run/companion_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "records/record_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/writer_pages.h"

namespace quillmark {
namespace {

using test::TempDir;

// A stand-in writer named "rtf" in programDirectory: it records its arguments (NUL-separated) and
// a copy of the record file it was given, then exits with exitCode.
void installFakeWriter(const TempDir& dir, const std::string& programDirectory, int exitCode) {
    // The script finds its folder from $0, so its output lands beside it whatever the working
    // directory is. It has to copy the record file while it runs, because the caller deletes that
    // file once the writer has ended.
    std::string script = dir.write(std::filesystem::path(programDirectory).lexically_relative(dir.path()) / "rtf",
                                   "#!/bin/sh\n"
                                   "here=\"$(dirname \"$0\")\"\n"
                                   "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$here/arguments\"\n"
                                   "cp \"$1\" \"$here/record-copy\"\n"
                                   "exit " + std::to_string(exitCode) + "\n");
    // The script is started by its path, which fails without the execute bit.
    chmod(script.c_str(), 0755);
}

// NUL cannot occur inside a program argument, so splitting on it keeps spaces, quotes and empty
// arguments intact. Bytes after the last NUL are dropped: "a\0b\0" gives two parts, "a\0b" only
// "a".
std::vector<std::string> splitNul(const std::string& bytes) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0') {
            parts.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// The first page holds one text record and the second none, so an export has to follow next and
// also cope with an empty page. The caller must keep the returned pointer alive while the raw
// pointer from get() is in use.
std::unique_ptr<WriterPage> twoPages() {
    auto first = std::make_unique<WriterPage>();
    test::addRecord(*first, test::textAt(72, 100, 12, "Hello", kTextInTextBox));
    first->next = std::make_unique<WriterPage>();
    return first;
}

// The folder names hold spaces, quotes, "&", "|" and "$HOME", which a shell would split or expand;
// the arguments must arrive byte for byte. The result is 1 even when the writer exits with 3 or 1:
// a writer's failure shows only in the exit code.
TEST(ExportRtfTest, WriterGetsTheThreeArgumentsAndTheRecordFileIsGoneAfterwards) {
    struct Case {
        const char* programFolder;
        const char* outputFolder;
        int writerExit;
    } cases[] = {
        {"prog", "out", 0},
        {"Program Files/Quill mark", "my documents", 0},
        {"a \"quoted\" dir", "out \"put\" & | $HOME", 3},
        {"ok", "failing writer", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.programFolder);
        TempDir dir;
        // The trailing slash matters, since file names are appended to this string directly.
        std::string programDirectory = dir.file(c.programFolder) + "/";
        installFakeWriter(dir, programDirectory, c.writerExit);
        std::filesystem::create_directories(dir.file(c.outputFolder));
        std::string rtfPath = dir.file(c.outputFolder) + "/my report.rtf";
        std::string recordPath = dir.file(c.outputFolder) + "/my report.tmp";
        std::unique_ptr<WriterPage> pages = twoPages();

        // Neither the script nor a failed start yields -2, so an exit code that was never stored
        // would show.
        int exitCode = -2;
        EXPECT_EQ(exportRtf(pages.get(), rtfPath, 1234, programDirectory, &exitCode), 1);
        EXPECT_EQ(exitCode, c.writerExit);
        EXPECT_EQ(splitNul(test::readFile(programDirectory + "arguments")),
                  (std::vector<std::string>{recordPath, rtfPath, "1234"}));
        EXPECT_FALSE(std::filesystem::exists(recordPath)) << "record file left behind";

        // The writer saw the complete record file.
        ASSERT_TRUE(writeRecordFile(pages.get(), dir.file("expected.tmp")));
        // The script's copy is compared because the record file itself is gone by now.
        EXPECT_EQ(test::readFile(programDirectory + "record-copy"), test::readFile(dir.file("expected.tmp")));
    }
}

// A writer that cannot be started still counts as a run, with exit code -1. The second round
// starts from whatever the first left behind, and the empty directory at the end shows that the
// record file is removed on this path too.
TEST(ExportRtfTest, MissingWriterStillReturnsOneAndLeavesNothing) {
    TempDir dir;
    std::unique_ptr<WriterPage> pages = twoPages();
    for (int run = 0; run < 2; ++run) {
        int exitCode = 0;
        EXPECT_EQ(exportRtf(pages.get(), dir.file("report.rtf"), 0, dir.file("no writer here/"), &exitCode), 1);
        EXPECT_EQ(exitCode, -1);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "neither record file nor RTF file";
}

// The result is 0 when the export stops before the writer: with null pages, or when the record
// file cannot be created because its folder does not exist. The script would have written
// "arguments", so its absence proves that it never ran.
TEST(ExportRtfTest, NoPagesOrNoRecordFileMeansNoWriterRun) {
    TempDir dir;
    std::string programDirectory = dir.file("prog") + "/";
    installFakeWriter(dir, programDirectory, 0);
    EXPECT_EQ(exportRtf(nullptr, dir.file("report.rtf"), 0, programDirectory), 0);
    std::unique_ptr<WriterPage> pages = twoPages();
    EXPECT_EQ(exportRtf(pages.get(), dir.file("missing folder/report.rtf"), 0, programDirectory), 0);
    EXPECT_FALSE(std::filesystem::exists(programDirectory + "arguments"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("report.tmp")));
}

// Files of the user's under the record file's name are never truncated, nor is a link followed:
// the record file takes the next free name, and only it is deleted afterwards.
TEST(ExportRtfTest, TheUsersOwnFilesUnderTheRecordFileNameAreKept) {
    struct Case {
        const char* name;
        std::vector<std::string> existing;  // files beside the RTF path before the run
        bool linkFirst;                     // "report.tmp" is a link to a file elsewhere
        const char* recordName;
    } cases[] = {
        {"nothing there", {}, false, "report.tmp"},
        {"report.tmp taken", {"report.tmp"}, false, "report~1.tmp"},
        {"two taken", {"report.tmp", "report~1.tmp"}, false, "report~2.tmp"},
        {"report.tmp a link", {}, true, "report~1.tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string programDirectory = dir.file("prog") + "/";
        installFakeWriter(dir, programDirectory, 0);
        std::filesystem::create_directories(dir.file("out"));
        for (const std::string& name : c.existing) dir.write("out/" + name, "the user's " + name);
        // The link itself makes "report.tmp" taken, so the expected name moves on to
        // "report~1.tmp". Writing through the link would have overwritten "target", which lies
        // outside the output folder.
        if (c.linkFirst) {
            dir.write("target", "the link's target");
            std::filesystem::create_symlink(dir.file("target"), dir.file("out/report.tmp"));
        }
        std::unique_ptr<WriterPage> pages = twoPages();
        EXPECT_EQ(exportRtf(pages.get(), dir.file("out/report.rtf"), 0, programDirectory), 1);
        // If the script recorded nothing, at(0) throws and the test fails, where an index would
        // read past the end.
        EXPECT_EQ(splitNul(test::readFile(programDirectory + "arguments")).at(0), dir.file("out/") + c.recordName);
        for (const std::string& name : c.existing) {
            EXPECT_EQ(test::readFile(dir.file("out/" + name)), "the user's " + name);
        }
        if (c.linkFirst) {
            EXPECT_EQ(test::readFile(dir.file("target")), "the link's target");
            EXPECT_TRUE(std::filesystem::is_symlink(dir.file("out/report.tmp")));
        }
        EXPECT_FALSE(std::filesystem::exists(dir.file("out/") + c.recordName)) << "record file left behind";
        ASSERT_TRUE(writeRecordFile(pages.get(), dir.file("expected.tmp")));
        EXPECT_EQ(test::readFile(programDirectory + "record-copy"), test::readFile(dir.file("expected.tmp")));
    }
}

// The display string quotes the three paths but leaves the window number bare, while the argument
// list itself carries no quotes. Only the last extension is replaced for the record file, so the
// dots in "b.c" and "report.v2" stay.
TEST(ExportRtfTest, CommandLineForDisplayQuotesThePathsAndAppendsTheWindow) {
    std::vector<std::string> arguments =
        companionWriterArguments("/opt/Quill mark/", "/a/report.tmp", "/a/report.rtf", 1234);
    EXPECT_EQ(arguments, (std::vector<std::string>{"/opt/Quill mark/rtf", "/a/report.tmp", "/a/report.rtf", "1234"}));
    EXPECT_EQ(companionWriterCommandLine(arguments), "\"/opt/Quill mark/rtf\" \"/a/report.tmp\" \"/a/report.rtf\" 1234");
    EXPECT_EQ(recordFilePath("/a/b.c/report.v2.rtf"), "/a/b.c/report.v2.tmp");
}

// The job driver's way: pages written one by one and released, then the writer run.
TEST(ExportRtfTest, RealWriterTurnsAStreamedRecordFileIntoRtf) {
    TempDir dir;
    std::string rtfPath = dir.file("streamed.rtf");
    std::string recordPath = recordFilePath(rtfPath);
    RecordFileWriter writer;
    ASSERT_TRUE(writer.open(recordPath));
    // Each page is destroyed at the end of its round, so the record writer may not refer to it
    // after writePage returns. The second argument is true only for i == 2, the last page.
    for (int i = 0; i < 3; ++i) {
        WriterPage page;
        test::addRecord(page, test::textAt(72, 100 + 20 * i, 12, "page " + std::to_string(i + 1), kTextInTextBox));
        ASSERT_TRUE(writer.writePage(page, i == 2));
    }
    // Another process reads the file next, so it must be completely written and closed first.
    ASSERT_TRUE(writer.close());
    int exitCode = -2;
    EXPECT_EQ(runCompanionWriter(recordPath, rtfPath, 0, QUILLMARK_PROGRAM_DIR, &exitCode), 1);
    EXPECT_EQ(exitCode, 0);
    // The run deletes the record file even though the test created it, not exportRtf.
    EXPECT_FALSE(std::filesystem::exists(recordPath));
    std::string rtf = test::readFile(rtfPath);
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    for (const char* text : {"page 1", "page 2", "page 3"}) EXPECT_NE(rtf.find(text), std::string::npos) << text;
}

}  // namespace
}  // namespace quillmark
