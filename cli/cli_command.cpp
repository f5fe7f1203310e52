/*
 * Keeps two tables that tie a command word to its summary and handler, each built on the first
 * call of its function and returned by reference, so that callers share one list, which stays in
 * place until the program ends.
 */
#include "cli/cli_command.h"

namespace quillmark::cli {

const std::vector<CliCommand>& cliCommands() {
    static const std::vector<CliCommand> commands = {
        {"info", "print a PDF file's summary (size, version, page size, pages, permissions)", runInfo},
        {"dump-content", "print the captured items of each page as JSON Lines", runDumpContent},
        {"dump-layout", "print the writer records of each page as JSON Lines", runDumpLayout},
        {"convert", "convert PDF files and folders to Word documents", runConvert},
        {"version", "print the program version", runVersion},
    };
    return commands;
}

const std::vector<CliCommand>& internalCommands() {
    static const std::vector<CliCommand> commands = {
        {"worker", "convert files of the desktop program's run as one of its worker processes", runWorker},
    };
    return commands;
}

}  // namespace quillmark::cli
