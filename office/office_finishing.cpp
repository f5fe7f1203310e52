/*
 * Turns RTF files into office documents and leaves one result per job, in job order. The batch
 * function checks each job's RTF file and looks for a lock on its document; the jobs that pass go
 * to the backend together in a single call. The backend reports back through a callback, which
 * moves each finished document to its target and only then deletes a working RTF. Failures before,
 * during and after the conversion all end up as an outcome and a detail in the same result list.
 * The shorter overloads build the jobs from file names and feed them to the batch function.
 */
#include "office/office_finishing.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "office/libreoffice_backend.h"
#include "run/working_files.h"
#include "platform/program_directory.h"

namespace quillmark {
namespace fs = std::filesystem;

namespace {

std::string describe(const std::string& what, const fs::path& path, const std::error_code& error) {
    return what + " " + path.string() + ": " + error.message();
}

// Why the RTF file cannot be handed to the office suite, or nothing when it can.
std::optional<OfficeFileResult::Outcome> checkRtf(const std::string& rtfPath, std::string& detail) {
    std::error_code error;
    fs::file_status status = fs::status(rtfPath, error);
    if (!fs::exists(status)) {
        detail = "the RTF file does not exist";
        return OfficeFileResult::RtfMissing;
    }
    if (!fs::is_regular_file(status)) {
        detail = "the RTF path is not a file";
        return OfficeFileResult::RtfUnreadable;
    }
    std::ifstream in(rtfPath, std::ios::binary);
    // Five bytes without room for a terminator, so the comparison below passes the length
    // explicitly. A file shorter than that fails the read and counts as unreadable.
    char head[5] = {};
    if (!in || !in.read(head, sizeof head)) {
        detail = "the RTF file cannot be read";
        return OfficeFileResult::RtfUnreadable;
    }
    if (std::string(head, sizeof head) != "{\\rtf") {
        detail = "the file is not an RTF file";
        return OfficeFileResult::RtfUnreadable;
    }
    return std::nullopt;
}

// Puts the finished document in place. The older document of that name is replaced in one step
// only once the new one is complete, so a failure never loses it.
std::optional<std::string> placeDocument(const fs::path& produced, const fs::path& target) {
    // A nonzero return is an errno value, which the generic category turns into the system's
    // message text.
    if (int error = moveIntoPlace(produced.string(), target.string())) {
        return describe("cannot write", target, std::error_code(error, std::generic_category()));
    }
    return std::nullopt;
}

}  // namespace

// Returns the name of the first lock file found beside the document, or nothing. The first
// candidate is LibreOffice's lock name, the others are Word's owner file.
std::optional<std::string> officeLockOf(const std::string& documentPath) {
    const fs::path document(documentPath);
    const std::string name = document.filename().string();
    std::vector<std::string> locks = {".~lock." + name + "#", "~$" + name};
    // Word shortens the owner file of a long name by its first characters.
    const std::size_t base = fs::path(name).stem().string().size();
    // A seven-letter base loses one character and a longer one is tried with one and with two
    // removed: "invoice.doc" gives "~$nvoice.doc", while "invoices.doc" gives "~$nvoices.doc" and
    // "~$voices.doc".
    if (base >= 7) locks.push_back("~$" + name.substr(1));
    if (base >= 8) locks.push_back("~$" + name.substr(2));
    for (const std::string& lock : locks) {
        std::error_code error;
        // The link itself is examined, not its target, so a dangling link with a lock's name still
        // counts as a lock.
        if (fs::exists(fs::symlink_status(document.parent_path() / lock, error))) return lock;
    }
    return std::nullopt;
}

const char* officeOutcomeText(OfficeFileResult::Outcome outcome) {
    // There is no default case, so compilers can warn when an outcome is added without a text.
    switch (outcome) {
        case OfficeFileResult::Converted: return "converted";
        case OfficeFileResult::RtfKept: return "converted, RTF file kept";
        case OfficeFileResult::RtfMissing: return "RTF file missing";
        case OfficeFileResult::RtfUnreadable: return "RTF file unreadable";
        case OfficeFileResult::DocLocked: return "document in use";
        case OfficeFileResult::ConversionFailed: return "conversion failed";
        case OfficeFileResult::TimedOut: return "office suite stopped answering";
        case OfficeFileResult::DocNotWritten: return "document not written";
        case OfficeFileResult::NotProcessed: return "not processed";
        case OfficeFileResult::Stopped: return "stopped";
    }
    return "unknown";
}

// The return value says whether the suite was found or could run, not whether the files were
// converted; that is in the report. The start error is written only when the result is false.
bool finishInWord(const std::vector<OfficeJob>& jobs, OfficeBackend& backend, std::vector<OfficeFileResult>* report,
                  const ManualResetEvent* stop, std::string* startError) {
    std::vector<OfficeFileResult> results(jobs.size());
    std::vector<std::size_t> work;
    std::vector<std::string> workRtf;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        OfficeFileResult& result = results[i];
        result.rtfPath = jobs[i].rtfPath;
        result.docPath = jobs[i].docPath;
        if (std::optional<OfficeFileResult::Outcome> problem = checkRtf(result.rtfPath, result.detail)) {
            result.outcome = *problem;
        } else if (std::optional<std::string> lock = officeLockOf(result.docPath)) {
            result.outcome = OfficeFileResult::DocLocked;
            result.detail = "the document is open in an office program (" + *lock + ")";
        } else {
            // Stands until the callback replaces it, so a file the backend passes over still
            // carries an explanation.
            result.detail = "the office suite did not report on this file";
            work.push_back(i);
            workRtf.push_back(result.rtfPath);
        }
    }

    bool started = true;
    if (work.empty()) {
        // Nothing to convert: answer whether the suite is there without starting it.
        started = backend.available();
        if (!started && startError) *startError = "the office suite cannot be found on the search path (PATH)";
    } else {
        started = backend.convert(
            workRtf,
            [&](std::size_t k, const OfficeConversion& conversion) {
                // The backend counts within the list it was given, not within the jobs. With three
                // jobs of which the second is locked, work holds 0 and 2, so k = 1 means job 2.
                if (k >= work.size()) return;
                OfficeFileResult& result = results[work[k]];
                const OfficeJob& job = jobs[work[k]];
                result.detail = conversion.detail;
                switch (conversion.status) {
                    case OfficeConversion::Converted: break;
                    case OfficeConversion::Failed: result.outcome = OfficeFileResult::ConversionFailed; return;
                    case OfficeConversion::TimedOut: result.outcome = OfficeFileResult::TimedOut; return;
                    case OfficeConversion::NotProcessed: result.outcome = OfficeFileResult::NotProcessed; return;
                    case OfficeConversion::Stopped: {
                        // Nothing of a stopped file stays: its working RTF goes with the run.
                        result.outcome = OfficeFileResult::Stopped;
                        std::error_code ignored;
                        if (job.rtfIsWorkingFile) fs::remove(result.rtfPath, ignored);
                        return;
                    }
                }
                // The move has to happen inside the callback: the LibreOffice backend deletes its
                // working folder, and the produced document with it, before convert returns.
                if (std::optional<std::string> problem = placeDocument(conversion.producedDoc, result.docPath)) {
                    result.outcome = OfficeFileResult::DocNotWritten;
                    result.detail = *problem;
                    return;
                }
                // The RTF file goes only now that its document exists.
                std::error_code error;
                // When the RTF belongs to the caller nothing is removed and the error stays clear,
                // so the job counts as converted.
                if (job.rtfIsWorkingFile) fs::remove(result.rtfPath, error);
                if (error) {
                    result.outcome = OfficeFileResult::RtfKept;
                    result.detail = describe("cannot remove", result.rtfPath, error);
                } else {
                    result.outcome = OfficeFileResult::Converted;
                    result.detail.clear();
                }
            },
            stop);
        if (!started) {
            std::string why = backend.lastError();
            if (why.empty()) why = "the office suite cannot be found or could not be started";
            if (startError) *startError = why;
            // Overwrites whatever the callback stored for these files, so a backend may return
            // false only if it converted none of them. Jobs rejected by the earlier checks keep
            // their own outcome.
            for (std::size_t i : work) {
                results[i].outcome = OfficeFileResult::NotProcessed;
                results[i].detail = why;
            }
        }
    }
    if (report) *report = std::move(results);
    return started;
}

bool finishInWord(const std::vector<std::string>& producedFiles, OfficeBackend& backend,
                  std::vector<OfficeFileResult>* report) {
    std::vector<OfficeJob> jobs;
    for (const std::string& produced : producedFiles) {
        // The RTF is marked as a working file, so it is deleted once its document is in place.
        jobs.push_back({replaceExtension(produced, ".rtf"), replaceExtension(produced, ".doc"), true});
    }
    return finishInWord(jobs, backend, report, nullptr);
}

bool finishInWord(const std::vector<std::string>& producedFiles, std::vector<OfficeFileResult>* report) {
    // The default options save as "doc", which matches the extension given to the targets above.
    LibreOfficeBackend backend;
    return finishInWord(producedFiles, backend, report);
}

}  // namespace quillmark
