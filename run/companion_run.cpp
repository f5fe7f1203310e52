/*
 * Exports a page chain to RTF by way of a separate writer process. exportRtf creates a record
 * file, fills and closes it, then hands its path to runCompanionWriter, which waits for the
 * process and deletes the record file. runCompanionWriterStoppable is the variant for callers that
 * may cancel: it polls the process, gathers its messages and leaves the record file alone. The
 * first path returns whether a run was attempted, the second a struct with the exit code and
 * message.
 */
#include "run/companion_run.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>

#include "platform/file_info.h"
#include "platform/file_replacement.h"
#include "platform/manual_reset_event.h"
#include "platform/process_runner.h"
#include "platform/program_directory.h"
#include "platform/whole_file.h"
#include "records/record_file.h"

namespace quillmark {

std::string recordFilePath(const std::string& rtfPath) { return replaceExtension(rtfPath, ".tmp"); }

std::string createRecordFile(const std::string& rtfPath, RecordFileWriter& writer) {
    const std::string base = replaceExtension(rtfPath, "");
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = attempt == 0 ? recordFilePath(rtfPath) : base + "~" + std::to_string(attempt) + ".tmp";
        if (writer.create(path)) return path;
        // Relies on errno as left by a failed create(): EEXIST moves on to the next number, any
        // other error ends the search at once.
        if (errno != EEXIST) return "";
    }
    return "";
}

std::vector<std::string> companionWriterArguments(const std::string& programDirectory, const std::string& recordPath,
                                                  const std::string& rtfPath, std::int64_t window) {
    return companionWriterArguments("rtf", programDirectory, recordPath, rtfPath, window);
}

std::vector<std::string> companionWriterArguments(const std::string& writer, const std::string& programDirectory,
                                                  const std::string& recordPath, const std::string& outputPath,
                                                  std::int64_t window) {
    // The order matters beyond the writer itself: companionWriterCommandLine counts on the window
    // being last.
    return {joinPath(programDirectory, writer), recordPath, outputPath, std::to_string(window)};
}

std::string companionWriterCommandLine(const std::vector<std::string>& arguments) {
    // Only the four-part vector has a window to leave unquoted; any other length is formatted as a
    // whole.
    if (arguments.size() != 4) return formatCommandLine(arguments);
    return formatCommandLine({arguments[0], arguments[1], arguments[2]}) + " " + arguments[3];
}

int runCompanionWriter(const std::string& recordPath, const std::string& rtfPath, std::int64_t window,
                       const std::string& programDirectory, int* writerExitCode) {
    int exitCode = runProcess(companionWriterArguments(programDirectory, recordPath, rtfPath, window));
    if (writerExitCode) *writerExitCode = exitCode;
    unlink(recordPath.c_str());
    return 1;
}

CompanionWriterRun runCompanionWriterStoppable(const std::string& writerName, const std::string& recordPath,
                                               const std::string& outputPath, std::int64_t window,
                                               const std::string& programDirectory, const ManualResetEvent* stop) {
    CompanionWriterRun run;
    // The writer's messages go to a private file, so that its reason can be told to the user.
    std::string logName = "/tmp/quillmark-writer-XXXXXX";
    // Without the log file the run still goes ahead; errorText is then filled only if the start
    // fails.
    const bool logged = createPrivateFile(logName);
    ProcessOptions options;
    if (logged) options.outputFile = logName;
    ChildProcess writer;
    if (!writer.start(companionWriterArguments(writerName, programDirectory, recordPath, outputPath, window),
                      options)) {
        run.errorText = writer.errorText();
    } else {
        for (;;) {
            // The exit is checked before the stop event, so a writer that finishes within the wait
            // reports its exit code even if a stop was requested meanwhile. The 50 ms wait also
            // sets how often the stop event is looked at.
            if (std::optional<int> code = writer.wait(std::chrono::milliseconds(50))) {
                run.exitCode = *code;
                break;
            }
            if (stop && stop->isSet()) {
                writer.end(std::chrono::milliseconds(500));
                // exitCode keeps its -1 here, as it does after a failed start; stopped tells the
                // two apart.
                run.stopped = true;
                break;
            }
        }
    }
    if (logged) {
        std::string text = readWholeFile(logName).value_or(std::string());
        if (text.size() > 65536) text.resize(65536);
        std::remove(logName.c_str());
        // The last line that is not a warning says why the writer failed.
        std::size_t start = 0;
        // Each line that qualifies overwrites the one before, so the last wins. With the writer
        // "rtf", "rtf: warning: x" is skipped and "rtf: no space" yields "no space"; a line
        // without the prefix is taken whole. The exit code plays no part here, so a message can be
        // present after a run that returned 0.
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            const std::string prefix = writerName + ": ";
            if (!line.empty() && line.rfind(prefix + "warning:", 0) != 0) {
                run.errorText = line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : line;
            }
            start = end + 1;
        }
    }
    return run;
}

bool isRtfOfCompanionWriter(const std::string& path) {
    // The generator group follows the font table, which names a few faces.
    constexpr std::size_t kHead = 1 << 16;
    if (!regularFileProblem(path).empty()) return false;
    std::ifstream file(path, std::ios::binary);
    std::string head(kHead, '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    // Reading a file shorter than the buffer sets the stream's fail state, but gcount still holds
    // what was read; cutting to it keeps the padding zeros out of the search.
    head.resize(static_cast<std::size_t>(file.gcount()));
    return head.rfind("{\\rtf", 0) == 0 && head.find("{\\*\\generator Quillmark rtf;}") != std::string::npos;
}

// The programDirectory() called here is a function; in the longer overload the same name is a
// parameter.
int runCompanionWriter(const std::string& recordPath, const std::string& rtfPath, std::int64_t window,
                       int* writerExitCode) {
    return runCompanionWriter(recordPath, rtfPath, window, programDirectory(), writerExitCode);
}

int exportRtf(const WriterPage* firstPage, const std::string& rtfPath, std::int64_t window,
              const std::string& programDirectory, int* writerExitCode) {
    if (!firstPage) return 0;
    RecordFileWriter writer;
    const std::string recordPath = createRecordFile(rtfPath, writer);
    if (recordPath.empty()) return 0;
    writer.writeChain(firstPage);
    writer.close();  // write errors after creation leave a short file that the writer rejects
    return runCompanionWriter(recordPath, rtfPath, window, programDirectory, writerExitCode);
}

int exportRtf(const WriterPage* firstPage, const std::string& rtfPath, std::int64_t window, int* writerExitCode) {
    return exportRtf(firstPage, rtfPath, window, programDirectory(), writerExitCode);
}

}  // namespace quillmark
