// quillmark-cli COMMAND [ARGUMENTS]: Quillmark's conversion without a display.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli_command.h"

namespace {

// Lists only the commands from cliCommands; those from internalCommands can be run but are not
// shown here.
void printUsage(std::FILE* out) {
    std::fprintf(out, "usage: quillmark-cli COMMAND [ARGUMENTS]\n\ncommands:\n");
    for (const auto& command : quillmark::cli::cliCommands()) {
        std::fprintf(out, "  %-14s %s\n", command.name, command.summary);
    }
    std::fprintf(out, "\n'quillmark-cli COMMAND --help' describes a command.\n");
}

}  // namespace

// Exit status 2 means no command or an unknown one, with the usage on standard error; a request
// for help prints to standard output and returns 0. Otherwise the command's own status is
// returned.
int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "help") == 0) {
        printUsage(stdout);
        return 0;
    }
    // The command receives only what follows its name. The argc check above keeps argv + 2 from
    // passing the end.
    std::vector<std::string> arguments(argv + 2, argv + argc);
    for (const auto* commands : {&quillmark::cli::cliCommands(), &quillmark::cli::internalCommands()}) {
        for (const auto& command : *commands) {
            if (std::strcmp(argv[1], command.name) == 0) return command.run(arguments);
        }
    }
    std::fprintf(stderr, "quillmark-cli: unknown command '%s'\n", argv[1]);
    printUsage(stderr);
    return 2;
}
