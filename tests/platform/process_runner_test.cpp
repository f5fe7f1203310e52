/*
 * Runs real shell scripts and programs to check how processes are started, waited for and ended.
 * The runProcess tests look at what a single call returns and, through a recording script, at the
 * exact arguments that arrived. The ChildProcess tests start a child with options, then wait for
 * it, settle its group or end it. Where a whole group matters, the process table is asked
 * separately which members are still alive, so the answer does not rest on ChildProcess alone.
 */
#include "platform/process_runner.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/process_table.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

using test::TempDir;

// A program that records exactly the arguments it received, NUL-separated, beside itself.
std::string writeRecorder(const TempDir& dir, const std::string& folder) {
    // The script finds its output folder from $0, in quotes throughout, so it works in a folder
    // whose name holds spaces, quotes or a line feed. Its exit code 7 lets a caller tell that it
    // ran to the end from the codes 0 and -1.
    std::string script = dir.write(folder + "/record args.sh",
                                   "#!/bin/sh\n"
                                   "out=\"$(dirname \"$0\")/received\"\n"
                                   "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out\"\n"
                                   "exit 7\n");
    // The script is started by its path, which needs the execute permission.
    chmod(script.c_str(), 0755);
    return script;
}

// Each argument ends with a NUL, so the bytes are cut at every NUL rather than between them. An
// empty argument survives that way: "a\0\0" gives "a" and "". Bytes after the last NUL are
// dropped.
std::vector<std::string> receivedArguments(const std::string& script) {
    std::string bytes = test::readFile(std::filesystem::path(script).parent_path() / "received");
    std::vector<std::string> arguments;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0') {
            arguments.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    }
    return arguments;
}

TEST(RunProcess, HandsOverHostileArgumentsUnchanged) {
    TempDir dir;
    std::string marker = dir.file("marker");
    std::string script = writeRecorder(dir, "a folder \"quoted\" $HOME\nline");
    // Each entry would change if a shell or a joined command line came between: spaces would split
    // it, quotes and backslashes would vanish, substitutions would create the marker file, and the
    // empty one would disappear.
    std::vector<std::string> hostile = {
        dir.file("my report.tmp"),
        "C:\\a \"b\"\\out.rtf",
        "$(touch " + marker + ")",
        "`touch " + marker + "`; touch " + marker,
        "new\nline & | > x",
        "",
        "1234",
    };
    std::vector<std::string> command = {script};
    command.insert(command.end(), hostile.begin(), hostile.end());
    EXPECT_EQ(runProcess(command), 7);
    EXPECT_EQ(receivedArguments(script), hostile);
    EXPECT_FALSE(std::filesystem::exists(marker)) << "an argument was interpreted by a shell";
}

TEST(RunProcess, ReportsExitCodesAndFailures) {
    EXPECT_EQ(runProcess({"/bin/sh", "-c", "exit 0"}), 0);
    EXPECT_EQ(runProcess({"/bin/sh", "-c", "exit 3"}), 3);
    // A child killed by a signal is reported as 128 plus the signal number, here 137, as shells
    // do. The value -1 is kept for commands that could not be started, including an empty one.
    EXPECT_EQ(runProcess({"/bin/sh", "-c", "kill -9 $$"}), 128 + 9);
    EXPECT_EQ(runProcess({"/no/such/program"}), -1);
    EXPECT_EQ(runProcess({"no-such-program-in-path-quillmark"}), -1);
    EXPECT_EQ(runProcess({}), -1);
}

TEST(RunProcess, AmpersandDoesNotWaitAndPipeIsDropped) {
    TempDir dir;
    std::string done = dir.file("done");
    auto before = std::chrono::steady_clock::now();
    // The final "&" is taken as a request not to wait, so the result is 0 and not the script's 5.
    // The path in done becomes $0 of the inline script, which creates that file after one second;
    // returning within 900 ms therefore shows that nobody waited.
    EXPECT_EQ(runProcess({"/bin/sh", "-c", "sleep 1; touch \"$0\"; exit 5", done, "&"}), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(900));
    EXPECT_FALSE(std::filesystem::exists(done));
    // Polls for up to 100 times 50 ms, about five seconds, because the detached program has no
    // handle to wait on. It must also finish before TempDir goes out of scope.
    for (int i = 0; i < 100 && !std::filesystem::exists(done); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(std::filesystem::exists(done)) << "the program started without waiting never ran";

    std::string script = writeRecorder(dir, "pipe");
    EXPECT_EQ(runProcess({script, "x", "|"}), 7);  // waited for: the exit code comes back
    EXPECT_EQ(receivedArguments(script), std::vector<std::string>{"x"});
}

TEST(ChildProcess, TimesOutAndIsEnded) {
    ChildProcess child;
    ProcessOptions options;
    options.newProcessGroup = true;
    ASSERT_TRUE(child.start({"/bin/sh", "-c", "sleep 30"}, options));
    // An empty result means that the time ran out and the child still runs; a finished child gives
    // its exit code instead.
    EXPECT_FALSE(child.wait(std::chrono::milliseconds(100)).has_value());
    child.end(std::chrono::milliseconds(500));
    EXPECT_FALSE(child.running());

    ChildProcess missing;
    EXPECT_FALSE(missing.start({"/no/such/program"}));
    EXPECT_NE(missing.errorText().find("/no/such/program"), std::string::npos);
}

TEST(ChildProcess, PassesEnvironmentAndWorkingDirectory) {
    TempDir dir;
    ChildProcess child;
    ProcessOptions options;
    options.extraEnvironment = {"QUILLMARK_TEST_VALUE=hello world"};
    options.workingDirectory = dir.path();
    options.outputFile = dir.file("out.txt");
    ASSERT_TRUE(child.start({"/bin/sh", "-c", "echo \"$QUILLMARK_TEST_VALUE\"; pwd"}, options));
    EXPECT_EQ(child.wait(), 0);
    // The temporary folder may be reached through a symbolic link, which pwd resolves in the newly
    // started shell, so the expected path is made canonical first.
    EXPECT_EQ(test::readFile(dir.file("out.txt")), "hello world\n" + std::filesystem::canonical(dir.path()).string() + "\n");
}

TEST(FormatCommandLine, QuotesEveryArgument) {
    // Even 1234, which needs no quotes, gets them, so the text has one uniform form.
    EXPECT_EQ(formatCommandLine({"/opt/q/rtf", "/a b/r.tmp", "/a b/r.rtf", "1234"}),
              "\"/opt/q/rtf\" \"/a b/r.tmp\" \"/a b/r.rtf\" \"1234\"");
}

}  // namespace
}  // namespace quillmark

namespace quillmark {
namespace {

// A launcher that leaves its work to a process of its own group and exits, as an office suite's
// launcher may: the group counts as running until that process has gone too.
TEST(ChildProcessGroup, SettlesOnlyWhenTheWholeGroupHasExited) {
    struct Case {
        const char* script;
        std::chrono::milliseconds grace;
        bool leftOnItsOwn;  // settleGroup's answer: the rest exited without being ended
    };
    // In the first case the sleep is over well within the ten seconds of grace. In the second it
    // outlasts 300 ms and has to be ended. In the third the ignored TERM carries over to the
    // sleep, so a polite request is not enough to empty the group.
    const Case cases[] = {
        {"sleep 0.3 & exit 0", std::chrono::seconds(10), true},
        {"sleep 60 & exit 0", std::chrono::milliseconds(300), false},
        {"trap '' TERM; (trap '' TERM; sleep 60) & exit 0", std::chrono::milliseconds(300), false},
    };
    for (const Case& c : cases) {
        ChildProcess child;
        ProcessOptions options;
        options.newProcessGroup = true;
        ASSERT_TRUE(child.start({"/bin/sh", "-c", c.script}, options));
        const pid_t group = child.group();
        // Only the shell itself is waited for here; the background process it left behind keeps
        // the group alive. A timeout becomes -1, which cannot be mistaken for the expected 0.
        ASSERT_EQ(child.wait(std::chrono::seconds(10)).value_or(-1), 0) << c.script;
        EXPECT_FALSE(livingProcessesInGroup(group).empty()) << c.script << ": the rest of the group runs on";
        EXPECT_EQ(child.settleGroup(c.grace), c.leftOnItsOwn) << c.script;
        EXPECT_TRUE(livingProcessesInGroup(group).empty()) << c.script;
    }
}

TEST(ChildProcessGroup, EndingTheChildEndsItsWholeGroup) {
    ChildProcess child;
    ProcessOptions options;
    options.newProcessGroup = true;
    ASSERT_TRUE(child.start({"/bin/sh", "-c", "sleep 60 & sleep 60 & wait"}, options));
    const pid_t group = child.group();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The group is complete at three members: the shell and its two sleeps. Ending it sooner could
    // catch the shell before it had forked both, and the test would then prove less.
    while (livingProcessesInGroup(group).size() < 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(livingProcessesInGroup(group).size(), 3u);
    child.end(std::chrono::milliseconds(500));
    EXPECT_TRUE(livingProcessesInGroup(group).empty());
    EXPECT_FALSE(child.running());
}

TEST(ProcessTable, FindsProcessesByAWholeArgument) {
    // The shell waits on a pipe with a built-in, so no other process ever carries its arguments
    // (a child forked to run a program would, until it execs) and none outlives it.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    ChildProcess child;
    ProcessOptions options;
    // The shell reads from this end. As long as the test holds the write end open and sends
    // nothing, the read gets neither a line nor an end of input, and the shell stays alive to be
    // found.
    options.inputDescriptor = pipeEnds[0];
    ASSERT_TRUE(child.start({"/bin/sh", "-c", "read line", "marker-argument-17"}, options));
    close(pipeEnds[0]);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The argument shows up in the process table only once the child has become the shell, so the
    // first looks may find nothing.
    while (livingProcessesWithArgument("marker-argument-17").empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(livingProcessesWithArgument("marker-argument-17"), std::vector<pid_t>{child.pid()});
    EXPECT_TRUE(livingProcessesWithArgument("marker-argument-1").empty()) << "a prefix is not the argument";
    EXPECT_TRUE(processIsAlive(child.pid()));
    // Kept before the child is ended, because the table is asked about this process afterwards.
    const pid_t pid = child.pid();
    child.end();
    EXPECT_FALSE(processIsAlive(pid));
    EXPECT_TRUE(livingProcessesWithArgument("marker-argument-17").empty());
    close(pipeEnds[1]);
}

}  // namespace
}  // namespace quillmark
