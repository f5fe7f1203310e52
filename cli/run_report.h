#pragma once
// The report of a run (--report FILE): one JSON object per line for every file of the run, written
// as soon as its outcome is final, so a batch system can collect what was converted and retry
// what was not even when the run is cut short:
//   {"path":..., "status":"converted|skipped|failed|stopped", "reason":..., "pages":N,
//    "seconds":S, "output":..., "pages_recognised":R}
// and, where text recognition failed on scanned pages (they keep their picture alone),
// "pages_not_recognised":[3,7] and "recognition_problem".
// A path that is not UTF-8 (file names are bytes) has its invalid bytes as U+FFFD in "path" and
// its exact bytes, two hexadecimal digits each, in "path_hex"; so has an output path in "output"
// and "output_hex".

#include <cstdio>
#include <string>
#include <vector>

#include "batch/file_report.h"

namespace quillmark::cli {

// One report line (with its line feed).
std::string reportLine(const FileReport& report);
// The line of a command-line argument that names nothing to convert.
std::string missingInputLine(const std::string& path);

// Why the report may not be written to this path, in words that follow it ("is a PDF file"), or
// empty when it may: the report replaces its file, so it may name neither a file the run converts
// (inputFiles, by identity: any path to one of them) nor an existing PDF file (by its name or its
// header), whatever the shell expanded into the option.
std::string reportFileRefusal(const std::string& path, const std::vector<std::string>& inputFiles);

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
    // The system's words for the first failure.
    const std::string& errorText() const { return error_; }

private:
    void fail();

    std::FILE* file_ = nullptr;
    bool failed_ = false;
    std::string error_;
};

}  // namespace quillmark::cli
