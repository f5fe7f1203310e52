#pragma once
// The commands of quillmark-cli. Each command lives in its own file and is listed once in
// cli_command.cpp.

#include <string>
#include <vector>

namespace quillmark::cli {

struct CliCommand {
    const char* name;
    const char* summary;
    // Arguments after the command name; returns the process exit status.
    int (*run)(const std::vector<std::string>& arguments);
};

const std::vector<CliCommand>& cliCommands();
// Commands Quillmark's own programs start, left out of the usage text.
const std::vector<CliCommand>& internalCommands();

int runVersion(const std::vector<std::string>& arguments);
int runInfo(const std::vector<std::string>& arguments);
int runDumpContent(const std::vector<std::string>& arguments);
int runDumpLayout(const std::vector<std::string>& arguments);
int runConvert(const std::vector<std::string>& arguments);
int runWorker(const std::vector<std::string>& arguments);

}  // namespace quillmark::cli
