#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/descriptor_io.h"

namespace quillmark {
namespace {

struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int fds[2];
        if (::pipe(fds) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    void closeRead() {
        if (read >= 0) ::close(read);
        read = -1;
    }
    void closeWrite() {
        if (write >= 0) ::close(write);
        write = -1;
    }
};

// Lines come out whole however the writes cut them; a last piece without a line feed is not a line.
TEST(DescriptorIo, LinesComeOutWholeAcrossWrites) {
    Pipe pipe;
    ASSERT_GE(pipe.read, 0);
    const std::string longLine(10000, 'x');  // more than one read takes
    const std::vector<std::string> pieces{"fir", "st\nsec", "ond\n\n", longLine, "\nunended"};
    for (const std::string& piece : pieces) {
        ASSERT_TRUE(writeAll(pipe.write, piece));
    }
    pipe.closeWrite();
    LineReader reader(pipe.read);
    std::vector<std::string> lines;
    while (std::optional<std::string> line = reader.next()) lines.push_back(*line);
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "", longLine}));
}

// take() gives only what fill() has read; fill() reports the end of the input.
TEST(DescriptorIo, TakeGivesOnlyCompleteLinesAlreadyRead) {
    Pipe pipe;
    ASSERT_GE(pipe.read, 0);
    LineReader reader(pipe.read);
    EXPECT_FALSE(reader.take());
    ASSERT_TRUE(writeAll(pipe.write, "one\ntw"));
    ASSERT_TRUE(reader.fill());
    EXPECT_EQ(reader.take(), "one");
    EXPECT_FALSE(reader.take());
    ASSERT_TRUE(writeAll(pipe.write, "o\n"));
    ASSERT_TRUE(reader.fill());
    EXPECT_EQ(reader.take(), "two");
    pipe.closeWrite();
    EXPECT_FALSE(reader.fill());
}

// With the reading end gone a write fails instead of ending the program.
TEST(DescriptorIo, WritingToAPipeNobodyReadsFails) {
    Pipe pipe;
    ASSERT_GE(pipe.read, 0);
    pipe.closeRead();
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previous), 0);
    EXPECT_FALSE(writeAll(pipe.write, "nobody hears this\n"));
    sigaction(SIGPIPE, &previous, nullptr);
    EXPECT_TRUE(writeAll(pipe.write, ""));  // nothing to write succeeds
}

}  // namespace
}  // namespace quillmark
