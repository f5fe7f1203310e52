#pragma once
// Runs quillmark-cli from the program directory as a child process, with standard input from a
// text and standard output and error captured apart.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace quillmark::test {

struct CliResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

class CliProcess {
public:
    // Starts quillmark-cli with the arguments, in a process group of its own; its output goes to
    // files in dir. environment holds "NAME=value" entries added to the test's environment.
    CliProcess(const TempDir& dir, const std::vector<std::string>& arguments, const std::string& input = "",
               const std::vector<std::string>& environment = {});
    ~CliProcess();
    pid_t pid() const { return pid_; }
    std::string errorSoFar() const;
    CliResult wait();
    // The same, but a run still going after `limit` is killed (status 128 + SIGKILL), so that a
    // hang fails the test instead of stalling it.
    CliResult waitAtMost(std::chrono::seconds limit);

private:
    pid_t pid_ = -1;
    std::string outFile_, errFile_, inFile_;
};

CliResult runCli(const TempDir& dir, const std::vector<std::string>& arguments, const std::string& input = "",
                 const std::vector<std::string>& environment = {});

}  // namespace quillmark::test
