#include "cli/cli_command.h"

namespace quillmark::cli {

const std::vector<CliCommand>& cliCommands() {
    static const std::vector<CliCommand> commands = {
        {"version", "print the program version", runVersion},
    };
    return commands;
}

}  // namespace quillmark::cli
