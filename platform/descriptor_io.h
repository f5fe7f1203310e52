#pragma once
// Whole writes to a file descriptor and whole lines from one: the pipes between the program and
// its worker processes. Both go on when a signal interrupts them.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

// Writes all of `text`; false when the descriptor fails (the reading end is gone).
bool writeAll(int fd, std::string_view text);

// Whole lines from a descriptor, read as they come.
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd) {}

    // The next line without its line feed; nothing at the end of the input or on an error (a
    // last piece without a line feed is not a line).
    std::optional<std::string> next();
    // Reads what is there now (the descriptor is ready, or the call may wait); false at the end
    // of the input or on an error.
    bool fill();
    // A complete line already read, if any.
    std::optional<std::string> take();

private:
    int fd_;
    std::string pending_;
};

class ManualResetEvent;

// The pipe a worker process writes its lines on, as its parent reads it.
struct WorkerPipe {
    int* descriptor = nullptr;  // the pipe; the owner's, -1 once `ended` has closed it
    LineReader* reader = nullptr;
    std::function<void(const std::string& line)> line;  // each whole line, in order
    std::function<void()> ended;  // the pipe ended (the worker is done or gone): close it, set -1
    std::function<void()> stop;   // passes the run's stop on to the worker
};

// Reads the lines of every worker until all their pipes have ended, waiting on them together; once
// the stop event is set, each worker's `stop` is called, once.
void readWorkerPipes(std::vector<WorkerPipe>& pipes, const ManualResetEvent& stopEvent);

}  // namespace quillmark
