/*
 * Sends a child's output to a numbered log in the scratch folder and reads it after the child has
 * ended, so no pipe has to be emptied while waiting. The PATH search lets a test skip when its
 * tool is absent.
 */
#include "tests/packaging/command_run.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <sstream>

namespace quillmark::test {

namespace {
std::atomic<int> counter{0};
}

CommandResult runCommand(const TempDir& scratch, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment) {
    CommandResult result;
    const std::string log = scratch.file(".command-" + std::to_string(counter++) + ".log");
    ProcessOptions options;
    options.extraEnvironment = environment;
    options.outputFile = log;
    ChildProcess child;
    if (!child.start(arguments, options)) {
        result.output = child.errorText();
        return result;
    }
    result.status = child.wait().value_or(-1);
    result.output = readFile(log);
    return result;
}

bool haveProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty PATH entry is passed over, although a shell would take it for the current
        // folder.
        if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return true;
    }
    return false;
}

}  // namespace quillmark::test
