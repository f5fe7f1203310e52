#pragma once
// Office finishing: the RTF files a run produced become documents of the run's format beside their
// PDFs (a Word 97-2003 ".doc" or an OpenDocument text ".odt"; the job names the document), with empty
// Title and Author document properties, and each RTF file is removed once its document exists. A
// run finishes its files in batches: whenever enough RTF waits, and after its last file. The office
// suite does the conversion behind the OfficeBackend interface; this part checks the files, puts
// each finished document in place without ever losing an older one, and removes an RTF file only
// once its document exists.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmark {

class ManualResetEvent;

// The lock file an office program keeps beside a document while it has it open, by its name
// (".~lock.x.docx#" of LibreOffice, "~$x.docx" of Word, which leaves out the first one or two
// characters of a longer name), or nothing. A document open in an editor is never replaced.
std::optional<std::string> officeLockOf(const std::string& documentPath);

// What happened to one listed file.
struct OfficeFileResult {
    enum Outcome {
        Converted,         // the ".doc" is in place and the RTF file removed
        RtfKept,           // the ".doc" is in place but the RTF file could not be removed
        RtfMissing,        // the RTF file does not exist
        RtfUnreadable,     // the RTF file cannot be read or is not an RTF file
        DocLocked,         // the ".doc" is open in an office program; left alone
        ConversionFailed,  // the office suite could not convert the file
        TimedOut,          // the office suite stopped answering on this file and was ended
        DocNotWritten,     // the new ".doc" could not be put in place (read-only folder, ...)
        NotProcessed,      // the office suite could not be started (again) for this file
        Stopped,           // the run was stopped before the file was saved; its RTF file is removed
    };

    std::string rtfPath;
    std::string docPath;
    Outcome outcome = NotProcessed;
    std::string detail;  // the reason, for messages; empty when converted
};

// A short English description of an outcome ("converted", "RTF file missing", ...).
const char* officeOutcomeText(OfficeFileResult::Outcome outcome);

// One file handled by the office suite. When converted, producedDoc is the finished document in the
// back end's private working folder, which finishing then moves into place.
struct OfficeConversion {
    enum Status {
        Converted,
        Failed,        // the suite could not read or write the file
        TimedOut,      // the suite stopped answering on this file and was ended
        NotProcessed,  // the suite could not be started again after an earlier failure
        Stopped,       // a stop request ended the suite before this file was saved
    };

    Status status = NotProcessed;
    std::string producedDoc;
    std::string detail;
};

// An office suite that turns RTF files into Word 97-2003 documents with empty Title and Author.
class OfficeBackend {
public:
    using ConversionDone = std::function<void(std::size_t index, const OfficeConversion& conversion)>;

    virtual ~OfficeBackend() = default;

    // Whether the suite looks installed, without starting it.
    virtual bool available() const = 0;

    // Starts the suite once and converts the files in list order, calling done exactly once per
    // file, as soon as that file is finished or given up (on the calling thread). Returns false when
    // the suite is not installed or does not start; then done was never called. When the stop
    // event (if any) is set, the file being converted is abandoned at once and it and the rest are
    // reported Stopped. No office process is left running on return.
    virtual bool convert(const std::vector<std::string>& rtfFiles, const ConversionDone& done,
                         const ManualResetEvent* stop) = 0;
    // Why the last convert returned false, for messages.
    virtual std::string lastError() const { return {}; }
};

// One file for office finishing: the RTF file to convert and the document to put in place.
struct OfficeJob {
    std::string rtfPath;
    std::string docPath;
    // Whether the RTF file is a working file of the run, removed once its document exists or the
    // run is stopped; a user's own RTF file (false) is never removed.
    bool rtfIsWorkingFile = true;
};

// Turns every listed RTF file (the path's last extension is replaced by ".rtf" and ".doc") into a
// ".doc" beside it (jobs below name other documents), in list order, through the given back end or the LibreOffice one. True when the
// office suite could be started: every file was then processed as far as possible. False when it is
// not installed or does not start: nothing changed and the RTF files stay. The report, when asked
// for, gets one result per listed file in list order.
bool finishInWord(const std::vector<std::string>& producedFiles, OfficeBackend& backend,
                  std::vector<OfficeFileResult>* report = nullptr);
bool finishInWord(const std::vector<std::string>& producedFiles,
                  std::vector<OfficeFileResult>* report = nullptr);

// The same for explicit jobs, with a stop event (may be null). When the suite cannot be started,
// startError (when given) receives the reason.
bool finishInWord(const std::vector<OfficeJob>& jobs, OfficeBackend& backend, std::vector<OfficeFileResult>* report,
                  const ManualResetEvent* stop, std::string* startError = nullptr);

}  // namespace quillmark
