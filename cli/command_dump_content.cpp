#include "cli/cli_command.h"

#include <cstdio>

namespace quillmark::cli {

// Not built yet: reports that plainly instead of pretending to work.
int runDumpContent(const std::vector<std::string>&) {
    std::fprintf(stderr, "quillmark-cli: the 'dump-content' command is not built yet\n");
    return 2;
}

}  // namespace quillmark::cli
