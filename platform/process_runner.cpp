/*
 * Starts programs with posix_spawnp from an argument vector and follows them by pid until they are
 * reaped. start fills pid_ and, on request, group_; wait clears pid_ once the exit status is
 * collected, while group_ stays until the process table shows no living member or release drops
 * it. A ChildProcess can therefore have nothing running and still have a group to end. runProcess
 * uses the class for one-off runs, and findProgram searches PATH without starting anything.
 */
#include "platform/process_runner.h"

#include "platform/process_table.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

extern char** environ;

namespace quillmark {
namespace {

// A normal exit gives its own code, a signal 128 plus its number: SIGKILL (9) reads as 137.
int statusToExitCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), group_(other.group_), ownGroup_(other.ownGroup_), errorText_(std::move(other.errorText_)) {
    // The source must forget both ids, or its destructor would end the child that now belongs to
    // this object.
    other.pid_ = -1;
    other.group_ = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // A child that has exited can leave group members alive, so the group is checked as well
        // as the pid.
        if (running() || group_ > 0) end();
        pid_ = other.pid_;
        group_ = other.group_;
        ownGroup_ = other.ownGroup_;
        errorText_ = std::move(other.errorText_);
        other.pid_ = -1;
        other.group_ = -1;
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    if (running() || group_ > 0) end();
}

bool ChildProcess::start(const std::vector<std::string>& arguments, const ProcessOptions& options) {
    errorText_.clear();
    if (running()) {
        errorText_ = "a process is already running";
        return false;
    }
    if (arguments.empty() || arguments[0].empty()) {
        errorText_ = "no program given";
        return false;
    }

    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    std::vector<std::string> environmentStore;
    std::vector<char*> envp;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string text = *entry;
        bool overridden = false;
        for (const std::string& extra : options.extraEnvironment) {
            size_t eq = extra.find('=');
            // The comparison includes the '=', so an extra "PATH=/x" displaces "PATH=/usr/bin" but
            // leaves "PATHS=1" alone.
            if (eq != std::string::npos && text.compare(0, eq + 1, extra, 0, eq + 1) == 0) overridden = true;
        }
        if (!overridden) environmentStore.push_back(text);
    }
    for (const std::string& extra : options.extraEnvironment) environmentStore.push_back(extra);
    // Pointers are taken only once the store is complete, since a later push_back could move the
    // strings.
    for (std::string& entry : environmentStore) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.outputFile) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.outputFile->c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        // File actions run in the order they were added, so stdout already points at the file when
        // stderr is duplicated from it.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    if (options.inputDescriptor) {
        posix_spawn_file_actions_adddup2(&actions, *options.inputDescriptor, STDIN_FILENO);
    }
    if (options.outputDescriptor && !options.outputFile) {
        posix_spawn_file_actions_adddup2(&actions, *options.outputDescriptor, STDOUT_FILENO);
    }
    if (options.workingDirectory) {
        // Added after the open, so a relative outputFile is still resolved against the parent's
        // working directory.
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory->c_str());
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Blocked and ignored signals survive exec. The child therefore starts with an empty mask and
    // default handling of SIGINT, SIGTERM and SIGPIPE, whatever the parent has set for itself.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    sigset_t empty;
    sigemptyset(&empty);
    posix_spawnattr_setsigmask(&attributes, &empty);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    if (options.newProcessGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        // Zero asks for a new group whose id equals the child's pid, which is why group_ can be
        // set to pid below.
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    posix_spawnattr_setflags(&attributes, flags);

    pid_t pid = -1;
    int result = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawnp returns the error number directly, so strerror gets the result and not errno.
    if (result != 0) {
        errorText_ = std::string("cannot start ") + arguments[0] + ": " + std::strerror(result);
        return false;
    }
    pid_ = pid;
    ownGroup_ = options.newProcessGroup;
    group_ = ownGroup_ ? pid : -1;
    return true;
}

// Without a timeout waitpid blocks. With one it is polled, sleeping 1, 2, 4 and so on up to 64 ms
// between tries, so the return can come slightly after the deadline; a timeout of zero checks
// without sleeping. The result is -1 when no child is running or waitpid fails.
std::optional<int> ChildProcess::wait(std::optional<std::chrono::milliseconds> timeout) {
    if (!running()) return -1;
    auto deadline = std::chrono::steady_clock::now() + timeout.value_or(std::chrono::milliseconds(0));
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid_, &status, timeout ? WNOHANG : 0);
        if (done == pid_) {
            // Once reaped, the number may be given to another process, so it must not be signalled
            // or waited for again.
            pid_ = -1;
            return statusToExitCode(status);
        }
        if (done < 0 && errno != EINTR) {
            pid_ = -1;
            return -1;
        }
        if (done == 0) {
            if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
            std::this_thread::sleep_for(pause);
            if (pause < std::chrono::milliseconds(50)) pause *= 2;
        }
    }
}

void ChildProcess::end(std::chrono::milliseconds grace) {
    if (group_ > 0) {
        endGroup(grace);
        return;
    }
    if (!running()) return;
    kill(pid_, SIGTERM);
    // This tests for a result, not its value: exit code 0 also means the child is gone, and only
    // an expired grace period gives nothing.
    if (wait(grace)) return;
    kill(pid_, SIGKILL);
    wait();
}

// The group's processes get SIGTERM, then SIGKILL after the grace period; the child itself is
// reaped on the way, and the others (which are not our children) are waited for until the process
// table shows none of them alive.
void ChildProcess::endGroup(std::chrono::milliseconds grace) {
    const pid_t group = group_;
    // The child must be reaped here: the process table already skips it as a zombie, but running()
    // stays true until wait has collected it.
    auto groupGone = [&] {
        if (running()) wait(std::chrono::milliseconds(0));
        return !running() && livingProcessesInGroup(group).empty();
    };
    auto waitForGroup = [&](std::chrono::milliseconds limit) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (groupGone()) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    kill(-group, SIGTERM);
    if (!waitForGroup(grace)) {
        // SIGKILL cannot be refused; a process in uninterruptible sleep still needs a moment.
        while (!groupGone()) {
            // Repeated each round so that it also reaches members forked since the previous one.
            kill(-group, SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    group_ = -1;
}

bool ChildProcess::settleGroup(std::chrono::milliseconds grace) {
    if (group_ <= 0) return true;
    const pid_t group = group_;
    auto deadline = std::chrono::steady_clock::now() + grace;
    for (;;) {
        if (running()) wait(std::chrono::milliseconds(0));
        if (!running() && livingProcessesInGroup(group).empty()) {
            group_ = -1;
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // What is left gets up to 2 more seconds after SIGTERM, on top of the grace period already
    // spent.
    endGroup(std::chrono::milliseconds(2000));
    return false;
}

pid_t ChildProcess::release() {
    pid_t pid = pid_;
    // With both ids cleared, the destructor no longer ends the process.
    pid_ = -1;
    group_ = -1;
    return pid;
}

int runProcess(std::vector<std::string> arguments) {
    bool waitForExit = true;
    if (!arguments.empty() && arguments.back() == "&") {
        arguments.pop_back();
        waitForExit = false;
    }
    // Tested after "&", so arguments ending in "|", "&" lose both markers, while with "&", "|"
    // only the "|" goes and the program receives "&".
    if (!arguments.empty() && arguments.back() == "|") arguments.pop_back();

    ChildProcess child;
    if (!child.start(arguments)) return -1;
    if (!waitForExit) {
        // Reap it in the background so it never lingers as a zombie.
        pid_t pid = child.release();
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        return 0;
    }
    return child.wait().value_or(-1);
}

std::string formatCommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty()) line += ' ';
        line += '"' + argument + '"';
    }
    return line;
}

namespace {
namespace fs = std::filesystem;

// One execute bit is enough, whether for owner, group or others, and a symbolic link is judged by
// its target.
bool isExecutableFile(const fs::path& path) {
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    if (error || !fs::is_regular_file(status)) return false;
    return (status.permissions() & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) !=
           fs::perms::none;
}

}  // namespace

std::optional<std::string> findProgram(const std::string& program) {
    if (program.empty()) return std::nullopt;
    if (program.find('/') != std::string::npos) {
        if (!isExecutableFile(program)) return std::nullopt;
        return fs::absolute(program).string();
    }
    const char* searchPath = std::getenv("PATH");
    if (!searchPath) return std::nullopt;
    std::string list = searchPath;
    size_t start = 0;
    for (;;) {
        size_t colon = list.find(':', start);
        std::string folder = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        // An empty PATH entry is skipped, not read as the current folder.
        if (!folder.empty()) {
            fs::path candidate = fs::path(folder) / program;
            if (isExecutableFile(candidate)) return fs::absolute(candidate).string();
        }
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return std::nullopt;
}

}  // namespace quillmark
