/*
 * Checks the text form of worker messages: each message is encoded to one newline-ended line,
 * decoded without that newline and compared field by field, and damaged lines must decode to
 * nothing.
 */
#include "cli/worker_messages.h"

#include <gtest/gtest.h>

namespace quillmark::cli {
namespace {

TEST(WorkerMessages, EveryKindComesBackAsSentWhateverTheTextHolds) {
    FileReport finished;
    finished.result = FileResult::OfficeFailed;
    finished.pageCount = 12;
    finished.pagesConverted = 11;
    finished.seconds = 3.25;
    // Holds a real tab, a real newline and a backslash followed by the letter n; decoding must not
    // turn that last pair into a newline.
    finished.outputPath = "/tmp/a\tb\\n/line\nbreak.rtf";
    finished.reason = "the office suite did not save it: \\ \r\n";
    const WorkerMessage messages[] = {
        {WorkerMessage::Kind::Claimed, 7, 0, {}, {}},
        {WorkerMessage::Kind::Started, 0, 3000, {}, {}},
        {WorkerMessage::Kind::PageProgress, 3, 25, "Page 3 of 12, 25%\t\\", {}},
        {WorkerMessage::Kind::Finished, 41, 0, {}, finished},
        {WorkerMessage::Kind::Finished, 2, 0, {}, FileReport{}},
    };
    for (const WorkerMessage& sent : messages) {
        const std::string line = encodeWorkerMessage(sent);
        // Stops here on an empty line, since size() - 1 below would wrap around.
        ASSERT_FALSE(line.empty());
        // The first newline must also be the last character, so a newline inside a path or reason
        // has to be escaped.
        EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line per message: " << line;
        std::optional<WorkerMessage> back = decodeWorkerMessage(line.substr(0, line.size() - 1));
        ASSERT_TRUE(back) << line;
        EXPECT_EQ(back->kind, sent.kind);
        EXPECT_EQ(back->entry, sent.entry);
        // Only the fields that a kind carries are compared.
        if (sent.kind == WorkerMessage::Kind::Started || sent.kind == WorkerMessage::Kind::PageProgress) {
            EXPECT_EQ(back->pageCount, sent.pageCount);
            EXPECT_EQ(back->text, sent.text);
        }
        if (sent.kind == WorkerMessage::Kind::Finished) {
            EXPECT_EQ(back->report.result, sent.report.result);
            EXPECT_EQ(back->report.pageCount, sent.report.pageCount);
            EXPECT_EQ(back->report.pagesConverted, sent.report.pagesConverted);
            EXPECT_DOUBLE_EQ(back->report.seconds, sent.report.seconds);
            EXPECT_EQ(back->report.outputPath, sent.report.outputPath);
            EXPECT_EQ(back->report.reason, sent.report.reason);
        }
    }
}

TEST(WorkerMessages, DamagedLinesAreNoMessages) {
    // The finished line ending in "out" has seven fields, one short; the next two end in a tab, so
    // their empty reason makes eight and they fail on the 99 and on the unknown escape \e.
    for (const char* line : {"", "claimed", "page\t1\t50", "page\tx\t50\ttext", "claimed\t", "claimed\t-1", "claimed\tx", "claimed\t1\t2", "started\t1",
                             "started\t1\tmany", "finished\t1\t0\t1\t1\t0.5\tout", "finished\t1\t99\t1\t1\t0.5\tout\t",
                             "finished\t1\t0\t1\t1\t0.5\tbad\\escape\t", "hello\t1"}) {
        EXPECT_FALSE(decodeWorkerMessage(line)) << line;
    }
}

}  // namespace
}  // namespace quillmark::cli
