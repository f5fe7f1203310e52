#pragma once
// The conversion worker: converts the files of one run one after the other, page by page, and
// finishes the produced RTF files in the office suite. It polls the stop event before every file
// and every page and reports progress and messages to its host.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "batch/conversion_host.h"
#include "platform/manual_reset_event.h"

namespace quillmark {

// What became of one file of the run.
enum class FileResult {
    Converted,       // its RTF file was written and joined producedFiles
    NotOpened,       // wrong password, damaged file, not a PDF: skipped silently
    EmptyPageRange,  // the page range selects no page; the run ends here
    Stopped,         // a stop request came while its pages were converted; nothing was kept
    WriterFailed,    // the record file could not be written or the companion writer left no RTF
};

struct FileReport {
    std::string path;      // the source
    std::string rtfPath;   // beside the source
    FileResult result = FileResult::NotOpened;
    int pageCount = 0;     // pages of the document (0 when it could not be opened)
    int pagesConverted = 0;
};

// What the worker calls outside the conversion core; injectable so tests can watch the decisions.
struct ConversionServices {
    // Turns every produced RTF file into a ".doc" beside it; false when the office suite cannot be
    // started. Empty: the LibreOffice back end.
    std::function<bool(const std::vector<std::string>& producedFiles)> finishInWord;
    // The shell's "open" verb on a file and "explore" verb on a folder. Empty: the platform's.
    std::function<void(const std::string& path)> shellOpen;
    std::function<void(const std::string& folder)> shellExplore;
    // Runs the companion writer on a written record file, which it deletes, and returns its exit
    // status. Empty: the `rtf` program beside the running executable.
    std::function<int(const std::string& recordPath, const std::string& rtfPath, std::int64_t window)>
        runCompanionWriter;
    // The folder whose leftover "outlines.txt" is removed after the file loop. Empty: the program
    // directory.
    std::string programDirectory;
    // Told when a file has been opened and its pages are about to be converted, and when a file is
    // done with, whatever became of it. Either may be empty.
    std::function<void(const std::string& path, int pageCount)> fileStarted;
    std::function<void(const FileReport& report)> fileFinished;
};

struct ConversionRun {
    ConversionHost& host;                        // also the source of the settings
    std::vector<ConversionEntry> conversionList; // not changed during the run
    ManualResetEvent& stopEvent;
    std::vector<std::string> producedFiles;      // RTF paths of this run, in conversion order
    ConversionServices services;
};

// The thread procedure of a run; returns 0 on every path.
int conversionWorker(ConversionRun& run);

}  // namespace quillmark
