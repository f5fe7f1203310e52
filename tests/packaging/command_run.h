#pragma once
// Runs a program as a child process and returns its exit status with its standard output and error
// together, for the tests that drive installed programs and packaging tools.

#include <string>
#include <vector>

#include "platform/process_runner.h"
#include "tests/support/temp_dir.h"

namespace quillmark::test {

struct CommandResult {
    int status = -1;  // exit status, 128 + signal, -1 when it could not be started
    std::string output;
};

// arguments[0] is a path or a name looked up in PATH; environment holds "NAME=value" entries
// added to the test's own. The output is kept in a file of scratch.
CommandResult runCommand(const TempDir& scratch, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment = {});

// Whether a program can be found in PATH.
bool haveProgram(const std::string& name);

}  // namespace quillmark::test
