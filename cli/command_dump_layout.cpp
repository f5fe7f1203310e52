#include "cli/cli_command.h"

#include <cstdio>

namespace quillmark::cli {

// Not built yet: reports that plainly instead of pretending to work.
int runDumpLayout(const std::vector<std::string>&) {
    std::fprintf(stderr, "quillmark-cli: the 'dump-layout' command is not built yet\n");
    return 2;
}

}  // namespace quillmark::cli
