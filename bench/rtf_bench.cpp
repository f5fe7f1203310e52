// The companion writer over whole documents: for each PDF file (by default every corpus file that
// opens) it extracts and lays out every page, streams the pages into a record file, runs the
// writer program on it and reports the RTF size next to the PDF size and the writer's time next
// to the extraction time. With --office it then has LibreOffice open every RTF file (saving it as
// ".doc", as the conversion does) and lists the files it could not open.
//
//   rtf_bench [--office] [--keep DIR] [FILE.pdf ...]
//
// --keep leaves the RTF files and a copy of each record file (".tmp.kept") in DIR.

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/convert_settings.h"
#include "extract/engine.h"
#include "layout/page_layout.h"
#include "records/record_file.h"
#include "run/companion_run.h"
#include "records/writer_units.h"
#include "platform/process_runner.h"
#include "platform/program_directory.h"
#include "tests/support/corpus.h"

namespace {

using namespace quillmark;
using Clock = std::chrono::steady_clock;

// One input: name labels the printed rows and gives the RTF file its name, while path is what gets
// opened. Both passwords are empty strings for files named on the command line.
struct Target {
    std::string name;
    std::string path;
    std::string ownerPassword;
    std::string userPassword;
};

// The defaults are what a document that could not be opened keeps: main sees opened as false,
// prints one short row and leaves it out of the totals and the office pass.
struct Measured {
    Target target;
    bool opened = false;
    int pages = 0;
    long long pdfBytes = 0, recordBytes = 0, rtfBytes = 0;
    double extractSeconds = 0, writerSeconds = 0;
    int writerExit = -1;
    std::string rtfPath;
};

// Measured on a steady clock, so a change of the system time during a run cannot stretch or
// reverse a duration.
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Gives -1 when stat fails, which keeps a missing file apart from an empty one of 0 bytes. The
// checks on output sizes in main use "> 0" and so treat both as no result.
long long fileSize(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

bool keepRecords = false;

// Runs one document through both timed halves, extraction with layout and then the writer program.
// When the engine cannot open the file, only the target, the PDF size and the RTF path are filled
// in.
Measured measure(const Target& target, const std::string& outputFolder) {
    Measured m;
    m.target = target;
    m.pdfBytes = fileSize(target.path);
    m.rtfPath = joinPath(outputFolder, std::filesystem::path(target.name).replace_extension(".rtf").string());
    std::string recordPath = recordFilePath(m.rtfPath);

    Clock::time_point start = Clock::now();
    EngineDocument* document =
        engineOpenDocument(target.path.c_str(), target.ownerPassword.c_str(), target.userPassword.c_str(), 72);
    if (!document) return m;
    m.opened = true;
    const ConvertSettings settings;
    const float zoomScale = zoomScaleFromPageZoom(settings.pageZoom);
    const int pageCount = engineGetPageCount(document);
    RecordFileWriter writer;
    writer.open(recordPath);
    double writeSeconds = 0;
    // Pages count from 1, and only the last one is written with the closing flag set. A page
    // without content is still written, as an empty WriterPage, so the record file has as many
    // pages as the PDF.
    for (int number = 1; number <= pageCount; ++number) {
        WriterPage page;
        PageContent* content = engineExtractPage(document, number);
        if (content) {
            layoutPage(page, *content, zoomScale, settings);
            engineFreePage(content);
        }
        Clock::time_point written = Clock::now();
        writer.writePage(page, number == pageCount);
        writeSeconds += secondsSince(written);
        ++m.pages;
    }
    writer.close();
    engineCloseDocument(document);
    // Time spent in writePage is taken out again: 10 s from opening to closing with 2 s of page
    // writing gives 8 s. Opening and closing the record file stay in the figure.
    m.extractSeconds = secondsSince(start) - writeSeconds;
    m.recordBytes = fileSize(recordPath);

    // Copied before the writer starts, so the copy shows exactly what the writer was given.
    // Overwriting lets the same DIR serve repeated runs, where copy_file would otherwise throw.
    if (keepRecords) std::filesystem::copy_file(recordPath, recordPath + ".kept",
                                                std::filesystem::copy_options::overwrite_existing);
    start = Clock::now();
    runCompanionWriter(recordPath, m.rtfPath, 0, &m.writerExit);
    m.writerSeconds = secondsSince(start);
    m.rtfBytes = fileSize(m.rtfPath);
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    bool office = false;
    std::string keep;
    std::vector<Target> targets;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--office") {
            office = true;
        } else if (argument == "--keep" && i + 1 < argc) {
            // Stepping i here consumes the directory name, so the loop does not take it for a PDF
            // file.
            keep = argv[++i];
            keepRecords = true;
        } else {
            targets.push_back({std::filesystem::path(argument).filename().string(), argument, "", ""});
        }
    }
    if (targets.empty()) {
        for (const test::CorpusFile& file : test::corpusFiles()) {
            if (file.pages <= 0) continue;
            targets.push_back({file.name, file.path, file.ownerPassword.value_or(""), file.userPassword.value_or("")});
        }
        if (targets.empty()) {
            std::fprintf(stderr, "rtf_bench: no file given and %s\n", test::corpusMissingMessage().c_str());
            return 1;
        }
    }
    std::string folder = keep;
    if (folder.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "rtf-bench-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in place, so it needs the string's
        // own writable buffer, and pattern then holds the real folder.
        if (!mkdtemp(pattern.data())) return 1;
        folder = pattern;
    }
    std::filesystem::create_directories(folder);

    std::vector<Measured> results;
    double totalExtract = 0, totalWriter = 0;
    long long totalPdf = 0, totalRtf = 0;
    std::printf("file\tpages\tpdf_bytes\trecord_bytes\trtf_bytes\trtf_per_pdf\textract_s\twriter_s\twriter_per_extract\twriter_exit\n");
    for (const Target& target : targets) {
        Measured m = measure(target, folder);
        if (!m.opened) {
            std::printf("%s\tnot opened\n", target.name.c_str());
            continue;
        }
        // The lower bounds keep both ratios from dividing by zero. A PDF of 200000 bytes with an
        // RTF of 500000 prints 2.50.
        std::printf("%s\t%d\t%lld\t%lld\t%lld\t%.2f\t%.3f\t%.3f\t%.1f%%\t%d\n", target.name.c_str(), m.pages, m.pdfBytes,
                    m.recordBytes, m.rtfBytes, double(m.rtfBytes) / double(std::max(m.pdfBytes, 1LL)), m.extractSeconds,
                    m.writerSeconds, 100 * m.writerSeconds / std::max(m.extractSeconds, 1e-9), m.writerExit);
        std::fflush(stdout);
        totalExtract += m.extractSeconds;
        totalWriter += m.writerSeconds;
        totalPdf += m.pdfBytes;
        // A missing RTF has size -1 and counts as 0 here, so it cannot reduce the total.
        totalRtf += m.rtfBytes > 0 ? m.rtfBytes : 0;
        results.push_back(m);
    }
    // These are ratios of the sums, so large files weigh more: 100 bytes to 100 and 10 bytes to
    // 100 give 200 / 110 = 1.82, not the mean of 1 and 10.
    std::printf("total\t%zu files\t%lld\t\t%lld\t%.2f\t%.3f\t%.3f\t%.1f%%\n", results.size(), totalPdf, totalRtf,
                double(totalRtf) / double(std::max(totalPdf, 1LL)), totalExtract, totalWriter,
                100 * totalWriter / std::max(totalExtract, 1e-9));

    int status = 0;
    if (office) {
        // One office run per file, so one that cannot be opened is named; a private profile keeps
        // the run apart from any running office.
        std::string outFolder = joinPath(folder, "doc");
        std::filesystem::create_directories(outFolder);
        for (const Measured& m : results) {
            if (m.rtfBytes <= 0) continue;
            Clock::time_point start = Clock::now();
            runProcess({"soffice", "--headless", "--norestore", "-env:UserInstallation=file://" + joinPath(folder, "profile"),
                        "--convert-to", "doc", "--outdir", outFolder, m.rtfPath});
            std::string doc = joinPath(outFolder, std::filesystem::path(m.rtfPath).filename().replace_extension(".doc"));
            // The saved file itself is the evidence of success; what runProcess returns is not
            // looked at.
            long long size = fileSize(doc);
            std::printf("office\t%s\t%s\t%lld bytes\t%.1f s\n", m.target.name.c_str(), size > 0 ? "opened" : "NOT OPENED",
                        size, secondsSince(start));
            std::fflush(stdout);
            // One failure sets the exit status to 2, but the loop goes on so that the remaining
            // files are tried too.
            if (size <= 0) status = 2;
        }
    }
    if (keep.empty()) std::filesystem::remove_all(folder);
    return status;
}
