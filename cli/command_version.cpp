/*
 * Prints the version, program directory and process code page on standard output, ignoring its
 * arguments, and returns 0.
 */
#include "cli/cli_command.h"

#include <cstdio>

#include "platform/code_page.h"
#include "platform/program_directory.h"

namespace quillmark::cli {

int runVersion(const std::vector<std::string>&) {
    std::printf("Quillmark 2.1\nprogram directory: %s\ncode page: %s\n", programDirectory().c_str(),
                processCodePage().c_str());
    return 0;
}

}  // namespace quillmark::cli
