// pipeline_bench: times every stage of the conversion over the given PDF files and compares the
// extraction with Poppler's pdftotext on the same files in the same run.
//
//   pipeline_bench [--out DIR] [--password-list TSV] [--rtf-only] [--no-pdftotext] [--flow] [--keep-records]
//                  FILE.pdf...
//
// The stages are those of a conversion run: extraction (open, extract every page, free, close),
// layout, record file, companion writer, office phase (one LibreOffice run over every RTF file, as
// at the end of a run). Outputs go to a scratch folder (--out, default a new folder under /tmp),
// never beside the sources. --flow converts as with Use Text Box off (the text flows in
// paragraphs). --keep-records keeps a copy of each record file beside its RTF file (N-NAME.rec), for
// running a companion writer on it again. Peak memory is the maximum resident set of this process (extraction,
// layout and record file).
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cli/password_source.h"
#include "extract/engine.h"
#include "office/office_finishing.h"
#include "layout/page_layout.h"
#include "records/record_file.h"
#include "run/companion_run.h"
#include "records/writer_units.h"
#include "platform/process_runner.h"
#include "platform/program_directory.h"

namespace {

using Clock = std::chrono::steady_clock;
using quillmark::RowPasswords;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Stages {
    double extraction = 0, layout = 0, recordFile = 0, companionWriter = 0, office = 0;
};

struct FileOutcome {
    std::string path;
    int pages = -1;  // -1: could not be opened
    bool rtf = false;
    bool doc = false;
};

long peakKilobytes(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

int usage() {
    std::fprintf(stderr,
                 "usage: pipeline_bench [--out DIR] [--password-list TSV] [--rtf-only] [--no-pdftotext] [--flow] "
                 "[--keep-records] FILE.pdf...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quillmark;
    std::string outDirectory;
    std::map<std::string, RowPasswords> passwords;
    bool rtfOnly = false;
    bool flowing = false;  // Use Text Box off: the text flows in paragraphs
    bool keepRecords = false;
    bool withPdftotext = true;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--out" && i + 1 < argc) {
            outDirectory = argv[++i];
        } else if (argument == "--password-list" && i + 1 < argc) {
            std::ifstream in(argv[++i]);
            cli::PasswordListLoad load = cli::readPasswordList(in);
            if (!in && !in.eof()) return usage();
            if (!load.error.empty()) {
                std::fprintf(stderr, "pipeline_bench: %s\n", load.error.c_str());
                return 2;
            }
            passwords = std::move(load.byPath);
        } else if (argument == "--flow") {
            flowing = true;
        } else if (argument == "--keep-records") {
            keepRecords = true;
        } else if (argument == "--rtf-only") {
            rtfOnly = true;
        } else if (argument == "--no-pdftotext") {
            withPdftotext = false;
        } else if (!argument.empty() && argument[0] == '-') {
            return usage();
        } else {
            files.push_back(argument);
        }
    }
    if (files.empty()) return usage();
    if (outDirectory.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillmark-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return 1;
        outDirectory = pattern;
    }
    std::filesystem::create_directories(outDirectory);

    ConvertSettings settings;  // the defaults of a fresh installation
    if (flowing) settings.useTextBox = 0;
    const float zoomScale = zoomScaleFromPageZoom(settings.pageZoom);
    Stages stages;
    std::vector<FileOutcome> outcomes;
    std::vector<std::string> producedFiles;
    int totalPages = 0;
    std::uintmax_t sourceBytes = 0, recordBytes = 0, rtfBytes = 0;
    const auto wholeStart = Clock::now();

    for (std::size_t index = 0; index < files.size(); ++index) {
        FileOutcome outcome;
        outcome.path = files[index];
        RowPasswords pw;
        if (auto found = passwords.find(cli::normalisedPath(outcome.path)); found != passwords.end()) pw = found->second;
        // Numbered names: corpus files of the same base name in different folders stay apart.
        std::string base = std::filesystem::path(outcome.path).stem().string();
        std::string rtfPath = outDirectory + "/" + std::to_string(index + 1) + "-" + base + ".rtf";
        std::string recordPath = replaceExtension(rtfPath, ".tmp");

        auto start = Clock::now();
        EngineDocument* document = engineOpenDocument(outcome.path.c_str(), pw.owner.c_str(), pw.user.c_str(), 72);
        stages.extraction += secondsSince(start);
        if (!document) {
            outcomes.push_back(outcome);
            continue;
        }
        outcome.pages = engineGetPageCount(document);
        RecordFileWriter recordFile;
        bool recordOk = recordFile.open(recordPath);
        for (int p = 1; p <= outcome.pages && recordOk; ++p) {
            WriterPage page;
            start = Clock::now();
            PageContent* content = engineExtractPage(document, p);
            stages.extraction += secondsSince(start);
            if (content) {
                start = Clock::now();
                // As the conversion does: the pictures' pixels move into the page.
                layoutPage(page, std::move(*content), zoomScale, settings);
                stages.layout += secondsSince(start);
                start = Clock::now();
                engineFreePage(content);
                stages.extraction += secondsSince(start);
            }
            start = Clock::now();
            recordOk = recordFile.writePage(page, p == outcome.pages);
            stages.recordFile += secondsSince(start);
        }
        start = Clock::now();
        recordOk = recordFile.close() && recordOk && outcome.pages > 0;
        stages.recordFile += secondsSince(start);
        start = Clock::now();
        engineCloseDocument(document);
        stages.extraction += secondsSince(start);
        totalPages += outcome.pages;

        if (recordOk) {
            std::error_code ignored;
            sourceBytes += std::filesystem::file_size(outcome.path, ignored);
            recordBytes += std::filesystem::file_size(recordPath, ignored);
            start = Clock::now();
            if (keepRecords) {
                std::error_code copyError;
                std::filesystem::copy_file(recordPath, replaceExtension(rtfPath, ".rec"),
                                           std::filesystem::copy_options::overwrite_existing, copyError);
            }
            int exitCode = -1;
            runCompanionWriter(recordPath, rtfPath, 0, &exitCode);
            stages.companionWriter += secondsSince(start);
            outcome.rtf = std::filesystem::exists(rtfPath);
            if (outcome.rtf) producedFiles.push_back(rtfPath);
        }
        std::error_code ignored;
        if (outcome.rtf) rtfBytes += std::filesystem::file_size(rtfPath, ignored);
        std::remove(recordPath.c_str());
        outcomes.push_back(outcome);
    }

    // The stages before the office phase are reported at once: the office phase of a large set of
    // files can take long.
    std::printf("before the office phase: %d pages in %.3f s; extraction %.3f s (%.1f pages/s), layout %.3f s "
                "(%.1f pages/s), record file %.3f s (%.1f pages/s), companion writer %.3f s (%.1f pages/s); "
                "peak memory %.1f MB\n",
                totalPages, secondsSince(wholeStart), stages.extraction, totalPages / std::max(stages.extraction, 1e-9),
                stages.layout, totalPages / std::max(stages.layout, 1e-9), stages.recordFile,
                totalPages / std::max(stages.recordFile, 1e-9), stages.companionWriter,
                totalPages / std::max(stages.companionWriter, 1e-9), peakKilobytes(RUSAGE_SELF) / 1024.0);
    // Sizes over the files that reached a record file: the PDFs, their record files, their RTF files.
    std::printf("sizes: PDF files %.1f MB, record files %.1f MB (%.2f x), RTF files %.1f MB (%.2f x)\n",
                sourceBytes / 1e6, recordBytes / 1e6, sourceBytes ? double(recordBytes) / sourceBytes : 0.0,
                rtfBytes / 1e6, sourceBytes ? double(rtfBytes) / sourceBytes : 0.0);
    std::fflush(stdout);

    bool officeRan = false;
    if (!rtfOnly && !producedFiles.empty()) {
        auto start = Clock::now();
        std::vector<OfficeFileResult> report;
        officeRan = finishInWord(producedFiles, &report);
        stages.office = secondsSince(start);
        std::map<std::string, bool> done;
        for (const auto& r : report) {
            done[r.rtfPath] = r.outcome == OfficeFileResult::Converted || r.outcome == OfficeFileResult::RtfKept;
        }
        for (std::size_t index = 0; index < outcomes.size(); ++index) {
            std::string base = std::filesystem::path(outcomes[index].path).stem().string();
            std::string rtfPath = outDirectory + "/" + std::to_string(index + 1) + "-" + base + ".rtf";
            outcomes[index].doc = done[rtfPath];
        }
    }
    const double whole = secondsSince(wholeStart);
    const long selfPeak = peakKilobytes(RUSAGE_SELF);

    double pdftotext = 0;
    int pdftotextFailures = 0;
    if (withPdftotext) {
        auto start = Clock::now();
        for (const auto& outcome : outcomes) {
            std::vector<std::string> command = {"pdftotext", "-q"};
            if (auto found = passwords.find(cli::normalisedPath(outcome.path)); found != passwords.end()) {
                if (!found->second.owner.empty()) command.insert(command.end(), {"-opw", found->second.owner});
                if (!found->second.user.empty()) command.insert(command.end(), {"-upw", found->second.user});
            }
            command.insert(command.end(), {outcome.path, "/dev/null"});
            if (runProcess(command) != 0) ++pdftotextFailures;
        }
        pdftotext = secondsSince(start);
    }

    int opened = 0, rtfs = 0, docs = 0;
    for (const auto& outcome : outcomes) {
        opened += outcome.pages >= 0;
        rtfs += outcome.rtf;
        docs += outcome.doc;
    }
    auto rate = [&](double seconds) { return seconds > 0 ? totalPages / seconds : 0.0; };
    std::printf("files %zu, opened %d, pages %d, RTF files %d", files.size(), opened, totalPages, rtfs);
    if (!rtfOnly) std::printf(", .doc files %d%s", docs, officeRan || producedFiles.empty() ? "" : " (LibreOffice did not start)");
    std::printf("\n\n%-18s %10s %12s %8s\n", "stage", "seconds", "pages/s", "share");
    const std::pair<const char*, double> rows[] = {{"extraction", stages.extraction},
                                                   {"layout", stages.layout},
                                                   {"record file", stages.recordFile},
                                                   {"companion writer", stages.companionWriter},
                                                   {"office phase", stages.office}};
    for (const auto& [name, seconds] : rows) {
        if (rtfOnly && std::string(name) == "office phase") continue;
        std::printf("%-18s %10.3f %12.1f %7.1f%%\n", name, seconds, rate(seconds), whole > 0 ? 100 * seconds / whole : 0);
    }
    std::printf("%-18s %10.3f %12.1f\n", "whole", whole, rate(whole));
    // Only this process: a child started with posix_spawn inherits its parent's peak at exec, so the
    // kernel's figure for the children would repeat this one.
    std::printf("\npeak memory: %.1f MB in this process (extraction, layout, record file)\n", selfPeak / 1024.0);
    if (withPdftotext) {
        std::printf("pdftotext on the same files: %.3f s (%.1f pages/s, %d failed)\n", pdftotext, rate(pdftotext),
                    pdftotextFailures);
        if (pdftotext > 0) {
            std::printf("ratio to pdftotext: extraction %.2fx, extraction + layout %.2fx, whole %.2fx (time / "
                        "pdftotext time)\n",
                        stages.extraction / pdftotext, (stages.extraction + stages.layout) / pdftotext, whole / pdftotext);
        }
    }
    std::printf("outputs in %s\n", outDirectory.c_str());
    return 0;
}
