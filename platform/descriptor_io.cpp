/*
 * Moves text over file descriptors and serves several worker pipes from one loop. LineReader
 * collects raw bytes with fill and cuts lines off with take; next combines the two for a single
 * descriptor, while readWorkerPipes calls them separately so that it reads only pipes poll has
 * reported.
 */
#include "platform/descriptor_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/manual_reset_event.h"

namespace quillmark {

bool writeAll(int fd, std::string_view text) {
    std::size_t written = 0;
    while (written < text.size()) {
        // A pipe may accept only part of the text, so each round continues after the bytes already
        // written.
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> LineReader::next() {
    for (;;) {
        if (std::optional<std::string> line = take()) return line;
        if (!fill()) return std::nullopt;
    }
}

bool LineReader::fill() {
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        pending_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }
}

// With "a\nbc" pending, returns "a" and leaves "bc" until a later fill completes it.
std::optional<std::string> LineReader::take() {
    const std::size_t newline = pending_.find('\n');
    if (newline == std::string::npos) return std::nullopt;
    std::string line = pending_.substr(0, newline);
    pending_.erase(0, newline + 1);
    return line;
}

void readWorkerPipes(std::vector<WorkerPipe>& pipes, const ManualResetEvent& stopEvent) {
    bool stopPassedOn = false;
    for (;;) {
        std::vector<pollfd> watched;
        std::vector<WorkerPipe*> owners;
        for (WorkerPipe& pipe : pipes) {
            // Read afresh each round, since the ended callback sets it to -1; that is what finally
            // empties the watched list.
            if (*pipe.descriptor < 0) continue;
            watched.push_back({*pipe.descriptor, POLLIN, 0});
            owners.push_back(&pipe);
        }
        if (watched.empty()) break;
        if (stopEvent.isSet() && !stopPassedOn) {
            stopPassedOn = true;
            for (WorkerPipe& pipe : pipes) {
                if (pipe.stop) pipe.stop();
            }
        }
        // The 100 ms timeout brings the loop back to the stop event even when no worker writes.
        if (poll(watched.data(), watched.size(), 100) <= 0) continue;
        for (std::size_t k = 0; k < watched.size(); ++k) {
            if (watched[k].revents == 0) continue;
            WorkerPipe& pipe = *owners[k];
            // One read per report, so a quiet pipe cannot hold up the others. All complete lines
            // are then taken, because poll knows nothing of text already buffered.
            if (!pipe.reader->fill()) {
                pipe.ended();
                continue;
            }
            while (std::optional<std::string> line = pipe.reader->take()) pipe.line(*line);
        }
    }
}

}  // namespace quillmark
