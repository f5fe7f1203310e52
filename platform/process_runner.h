#pragma once
// Starting other programs. A program is always started from an argument vector: no shell and no
// command-line parsing ever sees a file name, so spaces, quotes, '$' or newlines in a path cannot
// change what runs.

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quillmark {

// Runs a program and returns its exit code; -1 when it cannot be started or waited for.
// arguments[0] is the program (a path, or a name looked up in PATH). Two trailing marker elements
// keep the companion writer's conventions: a last element "&" is removed and the program is not
// waited for (the result is then 0); a last element "|" is removed and the program is waited for.
// A program ended by a signal gives 128 + the signal number.
int runProcess(std::vector<std::string> arguments);

// The command line of a run as shown to people: every argument in double quotes, separated by
// single spaces. For display and logs only; nothing ever parses it.
std::string formatCommandLine(const std::vector<std::string>& arguments);

// The program as an absolute path: a path (with a '/') as it is, a bare name looked up in the
// folders of PATH at this moment; nothing when that is not an executable regular file.
std::optional<std::string> findProgram(const std::string& program);

// A started child process with a life cycle: wait with a timeout, end it, collect its status.
struct ProcessOptions {
    std::vector<std::string> extraEnvironment;  // "NAME=value" entries added to the environment
    std::optional<std::string> workingDirectory;
    std::optional<std::string> outputFile;      // stdout and stderr go here (appended); else inherited
    bool newProcessGroup = false;               // so that end() reaches the child's own children
    std::optional<int> inputDescriptor;         // becomes the child's standard input; else inherited
    std::optional<int> outputDescriptor;        // becomes the child's standard output (not with outputFile)
};

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    // Ends and reaps a child still running, so none is ever left behind.
    ~ChildProcess();

    // Starts the program; false (and errorText) when it cannot be started.
    bool start(const std::vector<std::string>& arguments, const ProcessOptions& options = {});
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Waits up to the timeout (none: no limit). Returns the exit code (128 + signal for a signal),
    // or nothing when the timeout passed first.
    std::optional<int> wait(std::optional<std::chrono::milliseconds> timeout = std::nullopt);

    // Sends SIGTERM, waits up to the grace period, then SIGKILL; reaps the child. For a child in its
    // own process group the whole group is ended, and end returns only once none of it is left.
    void end(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

    // For a child started in its own process group whose own process has exited (wait returned
    // its code): waits up to the grace period for the rest of its group to exit, then ends what is
    // left. Returns only once no process of the group is alive; true when none had to be ended.
    bool settleGroup(std::chrono::milliseconds grace = std::chrono::milliseconds(5000));

    // The child's process group, while it has one of its own (also after the child has exited).
    pid_t group() const { return group_; }

    // Forgets the child without ending it; the caller takes over reaping it.
    pid_t release();

    const std::string& errorText() const { return errorText_; }

private:
    void endGroup(std::chrono::milliseconds grace);

    pid_t pid_ = -1;
    pid_t group_ = -1;  // the child's own process group, kept until it is empty
    bool ownGroup_ = false;
    std::string errorText_;
};

}  // namespace quillmark
