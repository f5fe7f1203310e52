#pragma once
// The companion writer run: the writer model goes into the record file beside the RTF path, the
// companion writer "rtf" in the program directory turns it into the RTF file, and the record file
// is deleted once the writer has exited, whatever happened.

#include <cstdint>
#include <string>
#include <vector>

#include "records/writer_model.h"

namespace quillmark {

class ManualResetEvent;
class RecordFileWriter;

// The record file of an RTF path: the same folder and base name with ".tmp".
std::string recordFilePath(const std::string& rtfPath);

// Creates the record file for an RTF path with the writer and returns its path, or "" when none
// can be created. The name is recordFilePath's unless a file of that name already exists (the
// user's own "report.tmp" is never truncated): then "report~1.tmp", "report~2.tmp", ... up to 99.
std::string createRecordFile(const std::string& rtfPath, RecordFileWriter& writer);

// The companion writer's argument vector: the writer in programDirectory, the record file, the
// RTF file and the window as a decimal number.
std::vector<std::string> companionWriterArguments(const std::string& programDirectory, const std::string& recordPath,
                                                  const std::string& rtfPath, std::int64_t window);
// The same for a companion writer by name: "rtf", or "docx" (record file in, .docx out).
std::vector<std::string> companionWriterArguments(const std::string& writer, const std::string& programDirectory,
                                                  const std::string& recordPath, const std::string& outputPath,
                                                  std::int64_t window);

// The command line of a writer run for display and logs: the three paths in double quotes,
// separated by single spaces, then a space and the window number. The writer is never started from
// this string.
std::string companionWriterCommandLine(const std::vector<std::string>& arguments);

// Writes the chain into the record file, runs the writer and deletes the record file.
// 0 when firstPage is null or the record file cannot be created (no writer runs); 1 otherwise,
// whether or not the writer could be started or succeeded. writerExitCode, when given, receives
// the writer's exit code (-1 when it could not be started).
int exportRtf(const WriterPage* firstPage, const std::string& rtfPath, std::int64_t window,
              int* writerExitCode = nullptr);
// The same with the writer taken from another program directory (tests).
int exportRtf(const WriterPage* firstPage, const std::string& rtfPath, std::int64_t window,
              const std::string& programDirectory, int* writerExitCode = nullptr);

// Runs the writer on a record file that is already written (the job driver writes it page by page
// with RecordFileWriter) and deletes the record file afterwards. 1 always: the writer's own result
// goes to writerExitCode.
int runCompanionWriter(const std::string& recordPath, const std::string& rtfPath, std::int64_t window,
                       int* writerExitCode = nullptr);
int runCompanionWriter(const std::string& recordPath, const std::string& rtfPath, std::int64_t window,
                       const std::string& programDirectory, int* writerExitCode = nullptr);

// Whether the file is an RTF file the companion writer "rtf" wrote (its generator group says so),
// such as one a run kept where the office suite did not save the document.
bool isRtfOfCompanionWriter(const std::string& path);

// How a stoppable writer run ended.
struct CompanionWriterRun {
    int exitCode = -1;     // the writer's exit code; -1 when it could not be started
    bool stopped = false;  // the stop event was set while it ran and the writer was ended
    std::string errorText; // the writer's one-line error message, when it failed
};

// Runs a companion writer ("rtf" or "docx") on a written record file and ends it at once when the
// stop event is set. The record file is left to the caller. The writer's standard error is
// captured for errorText.
CompanionWriterRun runCompanionWriterStoppable(const std::string& writer, const std::string& recordPath,
                                               const std::string& outputPath, std::int64_t window,
                                               const std::string& programDirectory, const ManualResetEvent* stop);

}  // namespace quillmark
