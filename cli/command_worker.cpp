// quillmark-cli worker: one worker process of a run the desktop program spreads over several
// (batch/worker_pool.h). The run comes on standard input and the reports go to standard output,
// which nothing else may write to: the programs this one starts (the companion writer, the office
// suite) write to standard error instead.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "batch/worker_pool.h"
#include "cli/cli_command.h"
#include "cli/stop_on_signal.h"
#include "platform/manual_reset_event.h"

namespace quillmark::cli {

int runWorker(const std::vector<std::string>& arguments) {
    if (!arguments.empty()) {
        std::fprintf(stderr, "quillmark-cli worker: takes no arguments; the desktop program starts it\n");
        return 2;
    }
    const int input = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    const int output = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (input < 0 || output < 0 || nothing < 0 || dup2(nothing, STDIN_FILENO) < 0 ||
        dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::perror("quillmark-cli worker");
        return 2;
    }
    ::close(nothing);
    // The desktop program stops its workers with SIGTERM; Ctrl+C in a terminal is its own.
    ManualResetEvent stopEvent;
    StopOnSignal stopOnSignal(stopEvent, StopOnSignal::Signals::TerminateOnly);
    const int status = serveAsPoolWorker(input, output, stopEvent);
    if (status != 0) std::fprintf(stderr, "quillmark-cli worker: the desktop program's run could not be read\n");
    return status;
}

}  // namespace quillmark::cli
