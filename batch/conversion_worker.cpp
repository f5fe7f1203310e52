#include "batch/conversion_worker.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "extract/engine.h"
#include "extract/scanned_pages.h"
#include "office/libreoffice_backend.h"
#include "layout/page_layout.h"
#include "records/record_file.h"
#include "run/working_files.h"
#include "records/writer_model.h"
#include "records/writer_units.h"
#include "platform/file_info.h"
#include "platform/program_directory.h"
#include "platform/shell_open.h"
#include "settings/output_format.h"

namespace quillmark {
namespace {

constexpr int kResolution = 72;

std::string formatText(const char* format, int a, int b, int c) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

// "The '%s' file only contain %d pages, please correct the page range in the setting dialog and
// try again." with the path and the page count.
std::string pageRangeMessage(const std::string& path, int pages) {
    return "The '" + path + "' file only contain " + std::to_string(pages) +
           " pages, please correct the page range in the setting dialog and try again.";
}

std::string errorText(int errorNumber) { return std::strerror(errorNumber != 0 ? errorNumber : EIO); }

// The folder of a path made absolute and free of links, so that two spellings of one folder give
// one key; the path's own folder text when it cannot be resolved.
std::string canonicalFolder(const std::string& path) {
    std::string folder = directoryOf(path);
    if (folder.empty()) folder = "./";
    if (std::optional<std::string> resolved = realPathOf(folder)) return *resolved + "/";
    return folder;
}

std::string nameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// An RTF file waiting for the office phase.
struct PendingDocument {
    std::size_t entry = 0;
    WorkingStem stem;
    std::string rtfPath;  // the working RTF file
    std::string docPath;  // where the document goes
};

enum class FileEnd { Next, EndRun, Stopped };

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

class Worker {
public:
    explicit Worker(ConversionRun& run) : run_(run), services_(run.services) {}

    int operator()();

private:
    void findSharedOutputs();
    FileEnd convertFile(std::size_t index, int fileNumber, int fileCount);
    void finish(FileReport& report, FileResult result, std::string reason = {}) {
        if (currentEntry_ && &report == &run_.reports[*currentEntry_]) report.seconds = secondsSince(fileStart_);
        report.result = result;
        report.reason = std::move(reason);
        if (result == FileResult::Converted) run_.producedFiles.push_back(report.outputPath);
        if (services_.fileFinished) services_.fileFinished(report);
        run_.host.showFileOutcome(report);
    }
    CompanionWriterRun companionWriter(const std::string& recordPath, const std::string& outputPath);
    void finishInOffice();
    void abandonPending(const std::string& reason);
    void endUnreached(FileResult result, const std::string& reason);
    void removeStaleFilesOnce(const std::string& path);
    std::string outputPathOf(const std::string& source) const {
        return replaceExtension(source, outputExtension(format_));
    }
    void recogniseScan(EngineDocument& document, int pageNumber, PageContent& content, const ConvertSettings& settings,
                       FileReport& report);

    ConversionRun& run_;
    const ConversionServices& services_;
    OutputFormat format_ = OutputFormat::Doc;         // of every document of the run
    std::vector<bool> done_;                          // by entry: its outcome is reported
    std::vector<bool> claimed_;                       // by entry: this worker converts it
    std::optional<std::size_t> currentEntry_;         // the entry being converted, and since when
    Clock::time_point fileStart_;
    std::map<std::size_t, std::string> sharedOutput_;  // entry -> why it is skipped
    std::vector<PendingDocument> pending_;
    std::uint64_t pendingBytes_ = 0;  // of the RTF files in pending_
    bool officeRan_ = false;          // some documents went to the office suite
    std::set<std::string> cleanedFolders_;
    std::unique_ptr<TextRecogniser> recogniser_;  // made at the first scan that needs it
    std::string recogniserLanguages_;             // the setting it was made for
};

int Worker::operator()() {
    run_.producedFiles.clear();
    run_.reports.clear();
    for (const ConversionEntry& entry : run_.conversionList) {
        FileReport report;
        report.path = entry.path;
        report.row = entry.row;
        report.result = FileResult::NotReached;
        run_.reports.push_back(report);
    }
    done_.assign(run_.conversionList.size(), false);
    claimed_.assign(run_.conversionList.size(), !services_.claimEntry);

    const int fileCount = static_cast<int>(run_.conversionList.size());
    if (fileCount == 0) {
        run_.host.endOfRun();
        return 0;
    }
    format_ = services_.rtfIsOutput ? OutputFormat::Rtf : outputFormatFromSetting(run_.host.currentSettings().outputFormat);
    findSharedOutputs();

    bool stopped = false;
    bool endedEarly = false;
    for (std::size_t next = 0; !stopped && !endedEarly; ++next) {
        if (run_.stopEvent.isSet()) {
            stopped = true;
            break;
        }
        std::size_t index = next;
        if (services_.claimEntry) {
            std::optional<std::size_t> claimed = services_.claimEntry();
            if (!claimed || *claimed >= run_.conversionList.size()) break;
            index = *claimed;
            claimed_[index] = true;
        } else if (index >= run_.conversionList.size()) {
            break;
        }
        fileStart_ = Clock::now();
        currentEntry_ = index;
        FileEnd end = convertFile(index, static_cast<int>(index) + 1, fileCount);
        // A document waiting for the office phase: its time so far.
        if (run_.reports[index].result == FileResult::NotReached) run_.reports[index].seconds = secondsSince(fileStart_);
        currentEntry_.reset();
        done_[index] = true;
        stopped = end == FileEnd::Stopped;
        endedEarly = end == FileEnd::EndRun;
        if (endedEarly && services_.endClaims) services_.endClaims();
        // Enough RTF waits for the office suite: it saves those documents now, so a long document
        // does not hold up the end of the run (the other workers take the next files meanwhile)
        // and the RTF files waiting beside their PDFs stay few.
        if (!stopped && !endedEarly && !pending_.empty() && pendingBytes_ >= services_.officeBatchBytes) finishInOffice();
    }
    if (stopped) {
        // Nothing half-made stays: RTF files waiting for the office phase go with the run.
        abandonPending("the run was stopped before it was saved as " + outputExtension(format_) + "; nothing was kept");
        endUnreached(FileResult::Stopped, "the run was stopped before it");
        return 0;
    }
    endUnreached(FileResult::NotReached, "not reached: the run ended before it");
    std::string directory = services_.programDirectory.empty() ? programDirectory() : services_.programDirectory;
    std::remove(joinPath(directory, "outlines.txt").c_str());

    if (!pending_.empty()) finishInOffice();
    if (run_.stopEvent.isSet()) return 0;

    showRunEnd(run_, officeRan_);
    return 0;
}

// Two entries that would write one document (a.pdf and a.PDF, or one file named by two paths):
// the first is converted, the later ones are skipped with the reason. Of the paths of one file, the
// first that goes through no link is the one converted, so its document goes beside the file.
void Worker::findSharedOutputs() {
    std::vector<std::optional<FileIdentity>> identities;
    std::map<FileIdentity, std::size_t> convertedOf;
    for (std::size_t i = 0; i < run_.conversionList.size(); ++i) {
        const std::string& source = run_.conversionList[i].path;
        identities.push_back(fileIdentity(source));
        if (!identities.back()) continue;
        auto [it, added] = convertedOf.emplace(*identities.back(), i);
        if (!added && reachedThroughLink(run_.conversionList[it->second].path) && !reachedThroughLink(source)) {
            it->second = i;
        }
    }
    std::map<std::string, std::size_t> byOutput;
    for (std::size_t i = 0; i < run_.conversionList.size(); ++i) {
        const std::string& source = run_.conversionList[i].path;
        if (identities[i]) {
            const std::size_t converted = convertedOf[*identities[i]];
            if (converted != i) {
                sharedOutput_[i] = "the same file as " + run_.conversionList[converted].path + ", which is converted";
                continue;
            }
        }
        const std::string output = outputPathOf(source);
        auto [it, added] = byOutput.emplace(canonicalFolder(output) + nameOf(output), i);
        if (!added) {
            sharedOutput_[i] = run_.conversionList[it->second].path + " is converted to the same document " + output +
                               "; this file is skipped so that one conversion does not replace the other";
        }
    }
}

void Worker::removeStaleFilesOnce(const std::string& path) {
    std::string folder = canonicalFolder(path);
    if (cleanedFolders_.insert(folder).second) removeStaleWorkingFiles(folder);
}

FileEnd Worker::convertFile(std::size_t index, int fileNumber, int fileCount) {
    const ConversionEntry& entry = run_.conversionList[index];
    FileReport& report = run_.reports[index];
    report.outputPath = outputPathOf(entry.path);
    if (auto shared = sharedOutput_.find(index); shared != sharedOutput_.end()) {
        report.outputPath.clear();
        finish(report, FileResult::SameOutput, shared->second);
        return FileEnd::Next;
    }
    removeStaleFilesOnce(entry.path);
    // The page range and the zoom hold for the whole file.
    const ConvertSettings settings = run_.host.currentSettings();
    const float zoomScale = zoomScaleFromPageZoom(settings.pageZoom);
    RowPasswords passwords = run_.host.rowPasswords(entry.row);

    EngineOpenFailure failure = EngineOpenFailure::None;
    std::string unreadable;
    OpenedDocument document{engineOpenDocument(entry.path.c_str(), passwords.owner.c_str(), passwords.user.c_str(),
                                               kResolution, failure, &unreadable)};
    if (!document) {
        report.outputPath.clear();
        finish(report, FileResult::NotOpened,
               failure == EngineOpenFailure::WrongPassword ? "cannot be opened: a wrong or missing password"
               : failure == EngineOpenFailure::Unreadable  ? "cannot be read: " + unreadable
                                                           : "cannot be opened: a damaged file or not a PDF");
        return FileEnd::Next;
    }
    const int pages = engineGetPageCount(document.get());
    report.pageCount = pages;

    int first = 1;
    int last = pages;
    if (settings.pageRange != 0) {
        first = settings.startPage >= 1 ? settings.startPage : 1;
        last = pages >= settings.endPage ? settings.endPage : pages;
    }
    if (first > last) {
        run_.host.showRunMessage(pageRangeMessage(entry.path, pages));
        report.outputPath.clear();
        finish(report, FileResult::EmptyPageRange, "the page range selects no page of it");
        return FileEnd::EndRun;
    }

    // The record file and the RTF file are working files under a private name beside the source;
    // a user's own files of the source's name are never touched.
    int reserveError = 0;
    WorkingStem stem = reserveWorkingStem(entry.path, reserveError);
    auto writeFailure = [&](const std::string& why) {
        removeWorkingFiles(stem);
        report.outputPath.clear();
        finish(report, FileResult::WriterFailed, why);
        return FileEnd::Next;
    };
    if (stem.stem.empty()) {
        return writeFailure("cannot write in its folder " + canonicalFolder(entry.path) + ": " +
                            errorText(reserveError));
    }
    // Each page goes to the record file as soon as it is laid out and is released right after,
    // so a file of any length holds one page's content and one writer page at a time.
    const std::string recordPath = stem.path(".rec");
    RecordFileWriter recordFile;
    if (!recordFile.open(recordPath)) return writeFailure("cannot write " + recordPath + ": " + errorText(errno));
    if (services_.fileStarted) services_.fileStarted(entry.path, pages);

    const int rangeLength = last - first + 1;
    const int overall = fileNumber * 100 / fileCount;
    for (int p = first; p <= last; ++p) {
        if (run_.stopEvent.isSet()) {
            recordFile.close();
            removeWorkingFiles(stem);
            report.outputPath.clear();
            finish(report, FileResult::Stopped, "stopped while it was converted; nothing was kept");
            return FileEnd::Stopped;
        }
        run_.host.showFileProgress(overall, formatText("File %d of %d, %d%%", fileNumber, fileCount, overall));
        const int pagePercent = ((p - first) * 100 + 100) / rangeLength;
        run_.host.showPageProgress(pagePercent, formatText("Page %d of %d, %d%%", p, rangeLength, pagePercent));

        // A page that cannot be extracted stays an empty default page.
        WriterPage page;
        {
            ExtractedPage extracted{engineExtractPage(document.get(), p)};
            // The content is given back right after the layout: its pixels move into the page. The
            // character and graphics options are taken afresh for every page.
            const ConvertSettings pageSettings = run_.host.currentSettings();
            if (extracted && pageSettings.recogniseScans == 1) recogniseScan(*document, p, *extracted, pageSettings, report);
            if (extracted) layoutPage(page, std::move(*extracted), zoomScale, pageSettings);
        }
        if (!recordFile.writePage(page, p == last)) {
            int error = recordFile.errorNumber();
            recordFile.close();
            return writeFailure("cannot write the working file beside it: " + errorText(error));
        }
        ++report.pagesConverted;
    }
    if (!recordFile.close()) {
        return writeFailure("cannot write the working file beside it: " + errorText(recordFile.errorNumber()));
    }
    document.reset();

    // The companion writer makes the document itself (.rtf, .docx) or the RTF file the office
    // suite saves as the document (.doc, .odt).
    const std::string writtenPath = stem.path(format_ == OutputFormat::Docx ? ".docx" : ".rtf");
    CompanionWriterRun writer = companionWriter(recordPath, writtenPath);
    std::remove(recordPath.c_str());
    if (writer.stopped || (writer.exitCode != 0 && run_.stopEvent.isSet())) {
        // The stop request ended the companion writer: whatever it left is incomplete.
        removeWorkingFiles(stem);
        report.outputPath.clear();
        finish(report, FileResult::Stopped, "stopped while it was converted; nothing was kept");
        return FileEnd::Stopped;
    }
    if (writer.exitCode != 0 || !fileExists(writtenPath)) {
        std::string why = !writer.errorText.empty() ? writer.errorText
                          : writer.exitCode == -1   ? "the companion writer could not be started"
                                                    : "the companion writer failed (exit status " +
                                                        std::to_string(writer.exitCode) + ")";
        return writeFailure(why);
    }
    if (!savedByOfficeSuite(format_)) {
        // The written file is the result: it replaces an older one only now that it is complete,
        // and never one that is open in an office program.
        if (std::optional<std::string> lock = officeLockOf(report.outputPath)) {
            return writeFailure(report.outputPath + " is open in an office program (" + *lock + "); it is left alone");
        }
        if (int error = moveIntoPlace(writtenPath, report.outputPath)) {
            return writeFailure("cannot write " + report.outputPath + ": " + errorText(error));
        }
        removeWorkingFiles(stem);
        finish(report, FileResult::Converted);
        return FileEnd::Next;
    }
    pending_.push_back({index, stem, writtenPath, report.outputPath});
    pendingBytes_ += fileSize(writtenPath).value_or(0);
    return FileEnd::Next;
}

CompanionWriterRun Worker::companionWriter(const std::string& recordPath, const std::string& outputPath) {
    const std::int64_t window = run_.host.writerWindow();
    if (services_.runCompanionWriter) return services_.runCompanionWriter(recordPath, outputPath, window, run_.stopEvent);
    return runCompanionWriterStoppable(format_ == OutputFormat::Docx ? "docx" : "rtf", recordPath, outputPath, window,
                                       programDirectory(), &run_.stopEvent);
}

void Worker::finishInOffice() {
    officeRan_ = true;
    std::vector<OfficeJob> jobs;
    for (const PendingDocument& document : pending_) jobs.push_back({document.rtfPath, document.docPath, true});
    const int count = static_cast<int>(jobs.size());
    run_.host.showFileProgress(100, formatText(count == 1 ? "Saving %d document as " : "Saving %d documents as ", count,
                                               0, 0) + outputExtension(format_) + "...");
    std::vector<OfficeFileResult> results;
    std::string startError;
    bool started = false;
    const Clock::time_point phaseStart = Clock::now();
    if (services_.finishInWord) {
        started = services_.finishInWord(jobs, results, run_.stopEvent, startError);
    } else {
        LibreOfficeOptions options;
        options.documentExtension = outputFormatName(format_);
        LibreOfficeBackend backend(options);
        started = finishInWord(jobs, backend, &results, &run_.stopEvent, &startError);
    }
    results.resize(jobs.size());
    const double phaseShare = secondsSince(phaseStart) / static_cast<double>(std::max<std::size_t>(1, jobs.size()));

    for (std::size_t k = 0; k < pending_.size(); ++k) {
        const PendingDocument& document = pending_[k];
        FileReport& report = run_.reports[document.entry];
        report.seconds += phaseShare;
        const OfficeFileResult& result = results[k];
        if (started && (result.outcome == OfficeFileResult::Converted || result.outcome == OfficeFileResult::RtfKept)) {
            finish(report, FileResult::Converted);
        } else if (started && result.outcome == OfficeFileResult::Stopped) {
            removeWorkingFiles(document.stem);
            report.outputPath.clear();
            finish(report, FileResult::Stopped,
                   "the run was stopped before it was saved as " + outputExtension(format_) + "; nothing was kept");
        } else {
            std::string why = !started ? "the office suite could not be started (" +
                                             (startError.empty() ? std::string("no reason given") : startError) + ")"
                                       : std::string("the office suite did not save it: ") +
                                             officeOutcomeText(result.outcome) +
                                             (result.detail.empty() ? "" : " (" + result.detail + ")");
            // The RTF file stays as the result of the file, under its own name when that is free or
            // holds the RTF kept by an earlier run, so runs without the office suite do not pile up
            // copies; a user's own file of that name is never replaced.
            const std::string keptName = replaceExtension(document.docPath, ".rtf");
            int error = 0;
            std::string kept;
            if (fileExists(document.rtfPath)) {
                kept = isRtfOfCompanionWriter(keptName) && moveIntoPlace(document.rtfPath, keptName) == 0
                           ? keptName
                           : moveBesideWithoutReplacing(document.rtfPath, keptName, error);
            }
            why += kept.empty() ? "; no RTF file was kept" : "; the RTF file " + kept + " is kept";
            report.outputPath = kept;
            finish(report, FileResult::OfficeFailed, why);
        }
        removeWorkingFiles(document.stem);
    }
    pending_.clear();
    pendingBytes_ = 0;
}

void Worker::abandonPending(const std::string& reason) {
    for (const PendingDocument& document : pending_) {
        removeWorkingFiles(document.stem);
        FileReport& report = run_.reports[document.entry];
        report.outputPath.clear();
        finish(report, FileResult::Stopped, reason);
    }
    pending_.clear();
    pendingBytes_ = 0;
}

void Worker::endUnreached(FileResult result, const std::string& reason) {
    for (std::size_t i = 0; i < done_.size(); ++i) {
        if (done_[i] || !claimed_[i]) continue;
        done_[i] = true;
        FileReport& report = run_.reports[i];
        if (report.result != FileResult::NotReached) continue;  // reported while it was converted
        finish(report, result, reason);
    }
}

// A scan without any text gets the text recognition reads in it. Where recognition fails, the page
// keeps its picture and the report names it; a stop ends the recognition at once and the page loop
// stops before the next page.
void Worker::recogniseScan(EngineDocument& document, int pageNumber, PageContent& content,
                           const ConvertSettings& settings, FileReport& report) {
    if (content.scanText != ScanText::None || !isScannedPage(content)) return;
    if (!recogniser_ || settings.ocrLanguages != recogniserLanguages_) {
        recogniser_ = std::make_unique<TextRecogniser>(settings.ocrLanguages);
        recogniserLanguages_ = settings.ocrLanguages;
    }
    std::string error;
    switch (engineRecognisePage(&document, pageNumber, content, *recogniser_, &run_.stopEvent, error)) {
    case RecognitionResult::Recognised: ++report.pagesRecognised; break;
    case RecognitionResult::Failed:
        report.recognitionFailedPages.push_back(pageNumber);
        report.recognitionProblem = error;
        break;
    case RecognitionResult::NoText:
    case RecognitionResult::Stopped: break;
    }
}

}  // namespace

const char* fileResultKind(FileResult result) {
    switch (result) {
        case FileResult::Converted: return "converted";
        case FileResult::NotOpened:
        case FileResult::EmptyPageRange:
        case FileResult::SameOutput:
        case FileResult::NotReached: return "skipped";
        case FileResult::Stopped: return "stopped";
        case FileResult::WriterFailed:
        case FileResult::OfficeFailed: return "failed";
    }
    return "failed";
}

void showRunEnd(ConversionRun& run, bool officePhaseRan) {
    run.host.endOfRun();
    if (!officePhaseRan && run.producedFiles.empty()) return;

    int converted = 0;
    for (const FileReport& report : run.reports) converted += report.result == FileResult::Converted;
    // Both lines tell the same: "Convert finished." alone only when every file became a document.
    const std::string end = converted == static_cast<int>(run.reports.size())
                                ? std::string("Convert finished.")
                                : formatText("Convert finished: %d of %d files converted.", converted,
                                             static_cast<int>(run.reports.size()), 0);
    run.host.showPageProgress(0, end);
    run.host.showFileProgress(0, end);
    // The documents open: one opens, several show their folder. Where the office suite saved
    // none, the RTF files kept in their place stand for them.
    std::vector<std::string> shown = run.producedFiles;
    if (shown.empty()) {
        for (const FileReport& report : run.reports) {
            if (report.result == FileResult::OfficeFailed && !report.outputPath.empty()) shown.push_back(report.outputPath);
        }
    }
    if (shown.empty()) return;
    const std::string& first = shown.front();
    const bool saved = !run.producedFiles.empty();
    if (saved ? run.conversionList.size() == 1 : shown.size() == 1) {
        if (run.services.shellOpen) {
            run.services.shellOpen(first);
        } else {
            shellOpen(first);
        }
    } else {
        const std::string folder = directoryOf(first);
        if (run.services.shellExplore) {
            run.services.shellExplore(folder);
        } else {
            shellExplore(folder);
        }
    }
}

int conversionWorker(ConversionRun& run) { return Worker(run)(); }

}  // namespace quillmark
