#pragma once
// What a worker process of a parallel run tells the program that started it, one line per message
// on a pipe: that it claimed an entry of the list, that a file was opened and how many pages it
// has, and the final outcome of a file. Text fields are escaped so that any path or reason fits on
// one line.

#include <cstddef>
#include <optional>
#include <string>

#include "batch/file_report.h"

namespace quillmark::cli {

struct WorkerMessage {
    enum class Kind { Claimed, Started, PageProgress, Finished };
    Kind kind = Kind::Claimed;
    std::size_t entry = 0;  // index into the run's list
    int pageCount = 0;      // Started; PageProgress: the position in the file, 0 to 100
    std::string text;       // PageProgress: "Page 3 of 12, 25%"
    FileReport report;      // Finished (path and row are the list's, not sent)
};

// The message as one line, ending in a line feed.
std::string encodeWorkerMessage(const WorkerMessage& message);
// A line without its line feed; nothing when it is no message (a damaged or foreign line).
std::optional<WorkerMessage> decodeWorkerMessage(const std::string& line);

}  // namespace quillmark::cli
