/*
 * Starts quillmark-cli with posix_spawn, its standard streams tied to files in the test's folder,
 * and gathers status and output once it has ended. With files instead of pipes the child cannot
 * block on a full pipe, and its errors can be read while it runs. pid_ names the child until
 * wait() has reaped it, so a child can be waited for once; one that was not waited for is killed
 * and reaped by the destructor.
 */
#include "tests/cli/cli_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <thread>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace quillmark::test {
namespace {
// Numbers the capture files, so several runs in one folder do not overwrite each other's.
std::atomic<int> counter{0};
}

CliProcess::CliProcess(const TempDir& dir, const std::vector<std::string>& arguments, const std::string& input,
                       const std::vector<std::string>& environment) {
    std::string tag = std::to_string(counter++);
    outFile_ = dir.file(".cli-out-" + tag);
    errFile_ = dir.file(".cli-err-" + tag);
    inFile_ = dir.write(".cli-in-" + tag, input);
    std::string program = std::string(QUILLMARK_PROGRAM_DIR) + "quillmark-cli";
    std::vector<std::string> all = {program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of all, which must stay unchanged until the spawn.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inFile_.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Its own process group and no controlling terminal's signals: only what the test sends.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<std::string> variables = environment;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        bool replaced = false;
        for (const std::string& extra : environment) {
            // Compares the name with its equals sign: for HOME=/x the first five characters, so
            // HOMEPATH=... does not match. A replaced variable is left out, since two entries of
            // one name would leave the choice to the child.
            replaced = replaced || text.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0;
        }
        if (!replaced) variables.push_back(text);
    }
    std::vector<char*> envp;
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    int error = posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) throw std::runtime_error("cannot start " + program);
}

CliProcess::~CliProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

std::string CliProcess::errorSoFar() const { return readFile(errFile_); }

CliResult CliProcess::wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    // Keeps the destructor from signalling a pid that the system may have given to another
    // process.
    pid_ = -1;
    CliResult result;
    // A child killed by SIGKILL gives 128 + 9 = 137, as in a shell.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readFile(outFile_);
    result.err = readFile(errFile_);
    return result;
}

CliResult CliProcess::waitAtMost(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        siginfo_t info {};
        // WNOWAIT leaves an ended child to be reaped by wait() below. While it still runs, WNOHANG
        // returns 0 with si_pid at 0.
        if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0) break;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The negative pid reaches the whole group, whose id is the child's pid, so processes it
    // started there end too.
    kill(-pid_, SIGKILL);  // nothing when it has ended: its group is gone or only zombies remain
    return wait();
}

CliResult runCli(const TempDir& dir, const std::vector<std::string>& arguments, const std::string& input,
                 const std::vector<std::string>& environment) {
    return CliProcess(dir, arguments, input, environment).wait();
}

}  // namespace quillmark::test
