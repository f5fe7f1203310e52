#pragma once
// The conversion worker: converts the files of one run one after the other, page by page, and
// finishes the produced RTF files in the office suite. It polls the stop event before every file
// and every page, while the companion writer runs and during the office phase, and reports
// progress, messages and the outcome of every file to its host.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch/conversion_host.h"
#include "batch/file_report.h"
#include "office/office_finishing.h"
#include "run/companion_run.h"
#include "platform/manual_reset_event.h"

namespace quillmark {

// What the worker calls outside the conversion core; injectable so tests can watch the decisions.
struct ConversionServices {
    // Turns the produced RTF files into documents (.doc or .odt, by each job's document path), one
    // result per job in order; false (and the reason) when the office suite cannot be started.
    // Empty: the LibreOffice back end.
    std::function<bool(const std::vector<OfficeJob>& jobs, std::vector<OfficeFileResult>& results,
                       const ManualResetEvent& stop, std::string& startError)>
        finishInWord;
    // The RTF file is the run's output whatever the settings' output format: no office phase; it
    // replaces an older one once complete. Otherwise the run's output format is the settings' at
    // the start of the run (a change during the run applies to the next run).
    bool rtfIsOutput = false;
    // The shell's "open" verb on a file and "explore" verb on a folder. Empty: the platform's.
    std::function<void(const std::string& path)> shellOpen;
    std::function<void(const std::string& folder)> shellExplore;
    // Runs the companion writer on a written record file and ends it when the stop event is set;
    // the output path's extension says which: ".docx" the `docx` writer, otherwise `rtf`.
    // Empty: the program beside the running executable.
    std::function<CompanionWriterRun(const std::string& recordPath, const std::string& outputPath, std::int64_t window,
                                     const ManualResetEvent& stop)>
        runCompanionWriter;
    // Documents waiting for the office phase are saved as soon as their RTF files come to this
    // many bytes (and the rest at the end of the run), so a long document does not hold up the end
    // of a run and few RTF files wait beside their PDFs.
    std::uint64_t officeBatchBytes = std::uint64_t{8} << 20;
    // The folder whose leftover "outlines.txt" is removed after the file loop. Empty: the program
    // directory.
    std::string programDirectory;
    // Told when a file has been opened and its pages are about to be converted, and once when a
    // file's outcome is final (after the office phase for documents it saves). Either may be empty.
    std::function<void(const std::string& path, int pageCount)> fileStarted;
    std::function<void(const FileReport& report)> fileFinished;
    // Several workers sharing one list (one process each): claimEntry hands out the index of the
    // next entry this worker converts, nothing once the list is used up; endClaims tells the others
    // that the run ends (a page range that selects no page). A worker reports only the entries it
    // claimed. Empty: this worker converts every entry in order.
    std::function<std::optional<std::size_t>()> claimEntry;
    std::function<void()> endClaims;
};

struct ConversionRun {
    ConversionHost& host;                        // also the source of the settings
    std::vector<ConversionEntry> conversionList; // not changed during the run
    ManualResetEvent& stopEvent;
    std::vector<std::string> producedFiles;      // documents put in place by this run, in order
    ConversionServices services;
    std::vector<FileReport> reports;             // one per entry of the list, in its order, at the end
};

// The thread procedure of a run; returns 0 on every path.
int conversionWorker(ConversionRun& run);

// The end of a run that was not stopped, once every outcome is in run.reports: the shell returns to
// idle; where a document was made or the office phase ran, "Convert finished." on both progress
// lines (with how many of the files were converted when not all were) and the result opened: one
// document opens, several show their folder (services.shellOpen / shellExplore, else the
// platform's verbs).
void showRunEnd(ConversionRun& run, bool officePhaseRan);

}  // namespace quillmark
