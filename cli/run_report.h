#pragma once
// The report of a run (--report FILE): one JSON object per line for every file of the run, written
// as soon as its outcome is final, so a batch system can collect what was converted and retry
// what was not even when the run is cut short:
//   {"path":..., "status":"converted|skipped|failed|stopped", "reason":..., "pages":N,
//    "seconds":S, "output":...}
// A path that is not UTF-8 has its invalid bytes as U+FFFD in "path" and the exact bytes in
// "path_hex".

#include <cstdio>
#include <string>

#include "batch/file_report.h"

namespace quillmark::cli {

// One report line (with its line feed).
std::string reportLine(const FileReport& report);
// The line of a command-line argument that names nothing to convert.
std::string missingInputLine(const std::string& path);

class RunReport {
public:
    RunReport() = default;
    ~RunReport();
    RunReport(const RunReport&) = delete;
    RunReport& operator=(const RunReport&) = delete;

    // Creates or replaces the file; false (and errno's text) when it cannot be.
    bool open(const std::string& path, std::string& error);
    // Appends a line and flushes it; nothing when no file is open. A failed write is remembered.
    void write(const std::string& line);
    // Closes the file; false when any write failed.
    bool close();

private:
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

}  // namespace quillmark::cli
