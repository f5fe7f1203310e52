#include "batch/conversion_worker.h"

#include <cstdio>
#include <memory>

#include "extract/engine.h"
#include "output/office_finishing.h"
#include "output/page_layout.h"
#include "output/record_file.h"
#include "output/rtf_export.h"
#include "output/writer_model.h"
#include "output/writer_units.h"
#include "platform/file_info.h"
#include "platform/program_directory.h"
#include "platform/shell_open.h"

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

enum class FileEnd { Next, EndRun, Stopped };

class Worker {
public:
    explicit Worker(ConversionRun& run) : run_(run), services_(run.services) {}

    int operator()();

private:
    FileEnd convertFile(const ConversionEntry& entry, int fileNumber, int fileCount);
    void finish(FileReport& report, FileResult result) {
        report.result = result;
        if (services_.fileFinished) services_.fileFinished(report);
    }
    int companionWriter(const std::string& recordPath, const std::string& rtfPath);
    bool finishInOffice();
    void open(const std::string& path);
    void explore(const std::string& folder);

    ConversionRun& run_;
    const ConversionServices& services_;
};

int Worker::operator()() {
    run_.producedFiles.clear();

    const int fileCount = static_cast<int>(run_.conversionList.size());
    if (fileCount == 0) {
        run_.host.endOfRun();
        return 0;
    }
    for (int i = 0; i < fileCount; ++i) {
        if (run_.stopEvent.isSet()) return 0;
        FileEnd end = convertFile(run_.conversionList[static_cast<std::size_t>(i)], i + 1, fileCount);
        if (end == FileEnd::Stopped) return 0;
        if (end == FileEnd::EndRun) {
            run_.host.endOfRun();
            return 0;
        }
    }

    // The file loop is done: the shell is idle again and a stop request no longer applies.
    run_.host.endOfRun();
    std::string directory = services_.programDirectory.empty() ? programDirectory() : services_.programDirectory;
    std::remove(joinPath(directory, "outlines.txt").c_str());

    if (run_.producedFiles.empty()) return 0;
    if (finishInOffice()) {
        run_.host.showPageProgress(0, "Convert finished.");
        run_.host.showFileProgress(0, "Convert finished.");
        // Opening a file or exploring a folder depends on the number of files in the run here...
        const std::string& first = run_.producedFiles.front();
        if (run_.conversionList.size() == 1) {
            open(replaceExtension(first, ".doc"));
        } else {
            explore(directoryOf(first));
        }
    } else {
        // ...and on the number of RTF files produced here. The first produced file is taken, not
        // the first file of the run: that one may have been skipped and have no RTF file at all.
        const std::string& first = run_.producedFiles.front();
        if (run_.producedFiles.size() == 1) {
            open(first);
        } else {
            explore(directoryOf(first));
        }
    }
    return 0;
}

FileEnd Worker::convertFile(const ConversionEntry& entry, int fileNumber, int fileCount) {
    FileReport report;
    report.path = entry.path;
    report.rtfPath = replaceExtension(entry.path, ".rtf");
    // The page range and the zoom hold for the whole file.
    const ConvertSettings settings = run_.host.currentSettings();
    const float zoomScale = zoomScaleFromPageZoom(settings.pageZoom);
    RowPasswords passwords = run_.host.rowPasswords(entry.row);

    OpenedDocument document{engineOpenDocument(entry.path.c_str(), passwords.owner.c_str(), passwords.user.c_str(),
                                               kResolution)};
    if (!document) {
        finish(report, FileResult::NotOpened);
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
        finish(report, FileResult::EmptyPageRange);
        return FileEnd::EndRun;
    }

    // Each page goes to the record file as soon as it is laid out and is released right after,
    // so a file of any length holds one page's content and one writer page at a time.
    // A file the user keeps under the record file's name is never overwritten: another name is taken.
    RecordFileWriter recordFile;
    const std::string recordPath = createRecordFile(report.rtfPath, recordFile);
    if (recordPath.empty()) {
        finish(report, FileResult::WriterFailed);
        return FileEnd::Next;
    }
    auto abandonRecordFile = [&] {
        recordFile.close();
        std::remove(recordPath.c_str());
    };
    if (services_.fileStarted) services_.fileStarted(entry.path, pages);

    const int rangeLength = last - first + 1;
    const int overall = fileNumber * 100 / fileCount;
    for (int p = first; p <= last; ++p) {
        if (run_.stopEvent.isSet()) {
            abandonRecordFile();
            finish(report, FileResult::Stopped);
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
            if (extracted) layoutPage(page, std::move(*extracted), zoomScale, run_.host.currentSettings());
        }
        if (!recordFile.writePage(page, p == last)) {
            abandonRecordFile();
            finish(report, FileResult::WriterFailed);
            return FileEnd::Next;
        }
        ++report.pagesConverted;
    }
    if (!recordFile.close()) {
        std::remove(recordPath.c_str());
        finish(report, FileResult::WriterFailed);
        return FileEnd::Next;
    }

    // An RTF file of an earlier run must not pass for this run's result.
    std::remove(report.rtfPath.c_str());
    const int writerStatus = companionWriter(recordPath, report.rtfPath);
    std::remove(recordPath.c_str());
    if (writerStatus != 0 && run_.stopEvent.isSet()) {
        // The stop request ended the companion writer as well (Ctrl+C reaches the whole process
        // group): whatever it left is incomplete.
        std::remove(report.rtfPath.c_str());
        finish(report, FileResult::Stopped);
        return FileEnd::Stopped;
    }
    if (!fileExists(report.rtfPath)) {
        finish(report, FileResult::WriterFailed);
        return FileEnd::Next;
    }
    run_.producedFiles.push_back(report.rtfPath);
    finish(report, FileResult::Converted);
    return FileEnd::Next;
}

int Worker::companionWriter(const std::string& recordPath, const std::string& rtfPath) {
    const std::int64_t window = run_.host.writerWindow();
    if (services_.runCompanionWriter) return services_.runCompanionWriter(recordPath, rtfPath, window);
    int exitCode = -1;
    runCompanionWriter(recordPath, rtfPath, window, &exitCode);
    return exitCode;
}

bool Worker::finishInOffice() {
    if (services_.finishInWord) return services_.finishInWord(run_.producedFiles);
    return finishInWord(run_.producedFiles);
}

void Worker::open(const std::string& path) {
    if (services_.shellOpen) {
        services_.shellOpen(path);
    } else {
        shellOpen(path);
    }
}

void Worker::explore(const std::string& folder) {
    if (services_.shellExplore) {
        services_.shellExplore(folder);
    } else {
        shellExplore(folder);
    }
}

}  // namespace

int conversionWorker(ConversionRun& run) { return Worker(run)(); }

}  // namespace quillmark
