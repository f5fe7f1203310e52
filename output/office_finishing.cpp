/*
 * Turns a list of produced files into documents beside them and reports one result per file. Each
 * RTF file is checked first, and only the usable ones go to the back end, whose answers are mapped
 * back to their places in the full list. A finished document is moved into place while the back
 * end is still reporting it, and the RTF file is deleted only after that move succeeded. A failure
 * therefore leaves the RTF file, and an older document, where they were.
 */
#include "output/office_finishing.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "output/libreoffice_backend.h"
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
    char head[5] = {};
    // A file shorter than five bytes, an empty one included, fails this read and is reported as
    // unreadable.
    if (!in || !in.read(head, sizeof head)) {
        detail = "the RTF file cannot be read";
        return OfficeFileResult::RtfUnreadable;
    }
    // The array has no room for a terminating zero, so the string is built with its length. The
    // text compared is the five characters {\rtf, and the version digit that usually follows is
    // not looked at.
    if (std::string(head, sizeof head) != "{\\rtf") {
        detail = "the file is not an RTF file";
        return OfficeFileResult::RtfUnreadable;
    }
    return std::nullopt;
}

// An office program that has a document open leaves a lock file ".~lock.<name>#" beside it.
std::optional<fs::path> officeLockOf(const fs::path& docPath) {
    fs::path lock = docPath.parent_path() / (".~lock." + docPath.filename().string() + "#");
    std::error_code error;
    // The entry itself is tested and a link is not followed, so a lock that is a dangling link
    // counts too. For "letter.doc" the name is ".~lock.letter.doc#".
    if (fs::exists(fs::symlink_status(lock, error))) return lock;
    return std::nullopt;
}

// Puts the finished document in place. The older document of that name is replaced in one step
// only once the new one is complete, so a failure never loses it.
std::optional<std::string> placeDocument(const fs::path& produced, const fs::path& target) {
    std::error_code error;
    // Within one file system the rename replaces an older document in a single step. When it
    // fails, the old document is still there.
    fs::rename(produced, target, error);
    if (!error) return std::nullopt;
    // Only a move between file systems gets the second way below; a read-only folder, for example,
    // would fail there as well.
    if (error != std::errc::cross_device_link) return describe("cannot write", target, error);

    // Another file system: copy beside the target first, then rename over it.
    fs::path part = target.parent_path() / (".~" + target.filename().string() + ".part");
    std::error_code ignored;
    // A part file left by an interrupted run has to go first, because copy_file without options
    // refuses to overwrite an existing file.
    fs::remove(part, ignored);
    fs::copy_file(produced, part, error);
    if (!error) fs::rename(part, target, error);
    // Covers a failed copy and a failed rename alike. The half-written part file is removed, and
    // the target has not been touched in either case.
    if (error) {
        fs::remove(part, ignored);
        return describe("cannot write", target, error);
    }
    return std::nullopt;
}

}  // namespace

const char* officeOutcomeText(OfficeFileResult::Outcome outcome) {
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
    }
    return "unknown";
}

// The results keep the length and order of the input, while work holds the indexes of the files
// handed on. With three files and the second one missing, work is {0, 2}, and the back end's file
// 1 is results[2].
bool finishInWord(const std::vector<std::string>& producedFiles, OfficeBackend& backend,
                  std::vector<OfficeFileResult>* report) {
    std::vector<OfficeFileResult> results(producedFiles.size());
    std::vector<std::size_t> work;
    std::vector<std::string> workRtf;
    for (std::size_t i = 0; i < producedFiles.size(); ++i) {
        OfficeFileResult& result = results[i];
        result.rtfPath = replaceExtension(producedFiles[i], ".rtf");
        result.docPath = replaceExtension(producedFiles[i], ".doc");
        if (std::optional<OfficeFileResult::Outcome> problem = checkRtf(result.rtfPath, result.detail)) {
            result.outcome = *problem;
        } else if (std::optional<fs::path> lock = officeLockOf(result.docPath)) {
            result.outcome = OfficeFileResult::DocLocked;
            result.detail = "the document is open in an office program (" + lock->filename().string() + ")";
        } else {
            // Stands until the back end reports on the file; together with the initial outcome
            // NotProcessed it describes a file that was never answered for.
            result.detail = "the office suite did not report on this file";
            work.push_back(i);
            workRtf.push_back(result.rtfPath);
        }
    }

    bool started = true;
    // The files refused above keep their own outcomes here, whatever the back end answers.
    if (work.empty()) {
        // Nothing to convert: answer whether the suite is there without starting it.
        started = backend.available();
    } else {
        started = backend.convert(workRtf, [&](std::size_t k, const OfficeConversion& conversion) {
            if (k >= work.size()) return;
            OfficeFileResult& result = results[work[k]];
            result.detail = conversion.detail;
            switch (conversion.status) {
                case OfficeConversion::Converted: break;
                case OfficeConversion::Failed: result.outcome = OfficeFileResult::ConversionFailed; return;
                case OfficeConversion::TimedOut: result.outcome = OfficeFileResult::TimedOut; return;
                case OfficeConversion::NotProcessed: result.outcome = OfficeFileResult::NotProcessed; return;
            }
            // The move has to happen inside this callback, since the produced document lies in the
            // back end's working folder, which does not outlast the conversion.
            if (std::optional<std::string> problem = placeDocument(conversion.producedDoc, result.docPath)) {
                result.outcome = OfficeFileResult::DocNotWritten;
                result.detail = *problem;
                return;
            }
            // The RTF file goes only now that its document exists.
            std::error_code error;
            // A file that is already gone is not an error for remove, so it still counts as
            // converted. Only a real failure gives RtfKept, and the document stays in place then.
            fs::remove(result.rtfPath, error);
            if (error) {
                result.outcome = OfficeFileResult::RtfKept;
                result.detail = describe("cannot remove", result.rtfPath, error);
            } else {
                result.outcome = OfficeFileResult::Converted;
                result.detail.clear();
            }
        });
        // Replaces the detail set beforehand with the actual reason. Only the files handed to the
        // back end are changed; a missing or locked one keeps its finding.
        if (!started) {
            for (std::size_t i : work) {
                results[i].outcome = OfficeFileResult::NotProcessed;
                results[i].detail = "the office suite is not installed or could not be started";
            }
        }
    }
    if (report) *report = std::move(results);
    // True says only that the suite was there or started. Whether each file was converted has to
    // be read from the report.
    return started;
}

// Uses a LibreOffice back end with default options that lives for this one call.
bool finishInWord(const std::vector<std::string>& producedFiles, std::vector<OfficeFileResult>* report) {
    LibreOfficeBackend backend;
    return finishInWord(producedFiles, backend, report);
}

}  // namespace quillmark
