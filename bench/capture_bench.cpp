// Capture speed against Poppler's own tools on the same files in the same run: every page of a
// document extracted through the engine, next to pdftotext (and pdftoppm -r 72 for documents
// dominated by images). Also reports the largest page's items and pixel bytes, and the process's
// peak resident memory.
//
//   capture_bench [--repeat N] [--render] FILE.pdf ...
//   capture_bench --corpus DIR      (the longest text document and the most image-heavy one)
//   capture_bench --census          (item counts per kind over the whole corpus, and the files that
//                                    give no text although pdftotext finds some)

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "extract/engine.h"
#include "platform/process_runner.h"
#include "tests/support/corpus.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Processor seconds (user + system) of this process or of its waited-for children. On a shared,
// loaded machine these compare the programs' own work better than wall-clock time does.
double processorSeconds(int who) {
    // Seconds and microseconds are added up separately: 1.7 s of user and 1.6 s of system time
    // give 2 + 1300000 / 1e6 = 3.3. If the call fails, the zeroed structure gives 0.
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Timing {
    double wall = 0;
    double processor = 0;
};

struct CaptureRun {
    Timing time;
    int pages = 0;
    long long items = 0;
    long long pixelBytes = 0;
    long long largestPagePixelBytes = 0;
};

// Opening and closing the document are inside the measured time, since the tools it is compared
// with also do both in each run.
CaptureRun captureAllPages(const std::string& path) {
    CaptureRun run;
    const auto start = Clock::now();
    const double processorStart = processorSeconds(RUSAGE_SELF);
    quillmark::EngineDocument* document = quillmark::engineOpenDocument(path.c_str(), nullptr, nullptr, 72);
    if (!document) {
        std::fprintf(stderr, "capture_bench: cannot open %s\n", path.c_str());
        // Pages and times stay at 0, and the file still gets its row in the table.
        return run;
    }
    run.pages = quillmark::engineGetPageCount(document);
    for (int page = 1; page <= run.pages; ++page) {
        quillmark::PageContent* content = quillmark::engineExtractPage(document, page);
        // A page that cannot be extracted adds no items but remains in the page count.
        if (!content) continue;
        long long pagePixels = 0;
        for (const quillmark::PageItem& item : content->items) {
            ++run.items;
            if (const quillmark::Picture* picture = item.picture()) pagePixels += picture->pixels.size();
        }
        run.pixelBytes += pagePixels;
        // The maximum is per page, not per picture: pages with 3, 8 and 5 MB of pixels give 16 MB
        // in total and 8 MB here.
        run.largestPagePixelBytes = std::max(run.largestPagePixelBytes, pagePixels);
        // Freed before the next page is extracted. Otherwise the peak memory printed at the end
        // would grow with the length of the document instead of showing what its pages need.
        quillmark::engineFreePage(content);
    }
    quillmark::engineCloseDocument(document);
    run.time = {seconds(start), processorSeconds(RUSAGE_SELF) - processorStart};
    return run;
}

// The children's processor time grows once a child has been waited for, so the difference around
// runProcess is this tool's own share, including its start. This works because the tools run one
// after another.
Timing timeTool(const std::vector<std::string>& arguments) {
    const auto start = Clock::now();
    const double processorStart = processorSeconds(RUSAGE_CHILDREN);
    const int code = quillmark::runProcess(arguments);
    const Timing timing{seconds(start), processorSeconds(RUSAGE_CHILDREN) - processorStart};
    // A failing tool is only reported; its time still enters the comparison, so a ratio beside
    // this message says little.
    if (code != 0) std::fprintf(stderr, "capture_bench: %s exited with %d\n", arguments[0].c_str(), code);
    return timing;
}

// The best of several runs, wall-clock and processor time each.
template <typename F>
Timing best(int repeat, F&& measure) {
    // The start values lie above any real time, so the first run replaces them; repeat must be at
    // least 1, which main sees to. The two minima are independent: runs of 2.0 s wall and 1.5 s
    // processor, then 1.8 and 1.6, give 1.8 and 1.5.
    Timing result{1e300, 1e300};
    for (int i = 0; i < repeat; ++i) {
        const Timing timing = measure();
        result.wall = std::min(result.wall, timing.wall);
        result.processor = std::min(result.processor, timing.processor);
    }
    return result;
}

// The corpus file with the most text characters, and the one marked image-heavy with the most bytes.
std::vector<std::pair<std::string, bool>> corpusChoices(const std::string& directory) {
    // If the manifest cannot be opened, no line is read and the result is empty; with no other
    // files given, main then prints its usage.
    std::ifstream manifest(directory + "/MANIFEST.tsv");
    std::string line;
    std::getline(manifest, line);  // header
    std::string longest, heaviest;
    long long mostText = -1, mostBytes = -1;
    while (std::getline(manifest, line)) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        // Column 11 is the highest one read, hence twelve fields. Splitting yields no field after
        // a final tab, so a line whose twelfth column is empty is skipped here too.
        if (fields.size() < 12) continue;
        const long long text = std::atoll(fields[11].c_str());
        const long long bytes = std::atoll(fields[2].c_str());
        if (fields[5] != "none") continue;  // no passwords in a benchmark
        // Starting from -1 lets even a file with no text be chosen, and the strict comparison
        // keeps the first of equals.
        if (text > mostText) mostText = text, longest = fields[0];
        if (fields[9].find("image-heavy") != std::string::npos && bytes > mostBytes) mostBytes = bytes, heaviest = fields[0];
    }
    std::vector<std::pair<std::string, bool>> out;
    // The flag says whether the file is also timed against pdftoppm. A file that wins both choices
    // is listed twice, once with each setting.
    if (!longest.empty()) out.emplace_back(directory + "/" + longest, false);
    if (!heaviest.empty()) out.emplace_back(directory + "/" + heaviest, true);
    return out;
}

// Non-blank characters (UTF-8 sequences) pdftotext finds in a file; -1 when it fails.
long long pdftotextCharacters(const quillmark::test::CorpusFile& file, const std::string& scratchDir) {
    std::vector<std::string> arguments{"pdftotext", "-q"};
    if (file.ownerPassword) arguments.insert(arguments.end(), {"-opw", *file.ownerPassword});
    if (file.userPassword) arguments.insert(arguments.end(), {"-upw", *file.userPassword});
    // The same scratch file is overwritten for each document. Returning -1 on failure, before
    // reading, keeps the text of the previous document from being counted.
    const std::string out = scratchDir + "/census.txt";
    arguments.insert(arguments.end(), {file.path, out});
    if (quillmark::runProcess(arguments) != 0) return -1;
    std::ifstream text(out, std::ios::binary);
    long long count = 0;
    for (char c; text.get(c);) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes of the form 10xxxxxx continue a UTF-8 sequence and are skipped, so "é", stored as
        // C3 A9, counts once.
        if (!std::isspace(byte) && (byte & 0xC0) != 0x80 && byte != '\f') ++count;
    }
    return count;
}

int census(const std::string& scratchDir) {
    const auto files = quillmark::test::corpusFiles();
    if (files.empty()) {
        std::fprintf(stderr, "%s\n", quillmark::test::corpusMissingMessage().c_str());
        return 1;
    }
    long long totals[5] = {0, 0, 0, 0, 0};
    long long missingClip = 0;
    int opened = 0, pagesTotal = 0;
    std::printf("%-40s %5s %8s %7s %8s %8s %7s %9s\n", "file", "pages", "text", "picture", "line", "path",
                "clip", "pdftotext");
    for (const auto& file : files) {
        const char* owner = file.ownerPassword ? file.ownerPassword->c_str() : nullptr;
        const char* user = file.userPassword ? file.userPassword->c_str() : nullptr;
        quillmark::EngineDocument* document = quillmark::engineOpenDocument(file.path.c_str(), owner, user, 72);
        // Asked for before the check on the document, so that the row of a file the engine cannot
        // open still shows what pdftotext found in it.
        const long long reference = pdftotextCharacters(file, scratchDir);
        if (!document) {
            std::printf("%-40.40s %5s %8s %7s %8s %8s %7s %9lld  (does not open)\n", file.name.c_str(), "-", "-", "-",
                        "-", "-", "-", reference);
            continue;
        }
        ++opened;
        long long counts[5] = {0, 0, 0, 0, 0};
        const int pages = quillmark::engineGetPageCount(document);
        pagesTotal += pages;
        for (int page = 1; page <= pages; ++page) {
            quillmark::PageContent* content = quillmark::engineExtractPage(document, page);
            if (!content) continue;
            for (const quillmark::PageItem& item : content->items) {
                // The kind is used directly as the index, so one outside 0 to 4 is left out rather
                // than written past the array.
                if (item.kind >= 0 && item.kind < 5) ++counts[item.kind];
                if (item.kind == quillmark::kPageItemClip && !item.clip()) ++missingClip;
            }
            quillmark::engineFreePage(content);
        }
        quillmark::engineCloseDocument(document);
        for (int kind = 0; kind < 5; ++kind) totals[kind] += counts[kind];
        // The first count is of text items and the last column is of characters, so only zero
        // against non-zero is compared. A reference of -1, when pdftotext failed, does not raise
        // the mark.
        std::printf("%-40.40s %5d %8lld %7lld %8lld %8lld %7lld %9lld%s\n", file.name.c_str(), pages, counts[0],
                    counts[1], counts[2], counts[3], counts[4], reference,
                    counts[0] == 0 && reference > 0 ? "  NO TEXT" : "");
    }
    std::printf("%-40s %5d %8lld %7lld %8lld %8lld %7lld\n", "TOTAL", pagesTotal, totals[0], totals[1], totals[2],
                totals[3], totals[4]);
    std::printf("files: %zu, opened: %d, clip items without region: %lld\n", files.size(), opened, missingClip);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 3;
    // Copied into each file as it is added, so --render affects only the paths that follow it on
    // the command line.
    bool render = false;
    bool censusMode = false;
    std::vector<std::pair<std::string, bool>> files;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // A value that is not a number reads as 0 and becomes 1, because best() needs at least one
        // run. As the last argument, with no value after it, --repeat is taken as a file name.
        if (argument == "--repeat" && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
        else if (argument == "--render") render = true;
        else if (argument == "--census") censusMode = true;
        else if (argument == "--corpus" && i + 1 < argc) {
            for (auto& choice : corpusChoices(argv[++i])) files.push_back(choice);
        } else files.emplace_back(argument, render);
    }
    if (files.empty() && !censusMode) {
        std::fprintf(stderr, "usage: capture_bench [--repeat N] [--render] FILE.pdf ... | --corpus DIR | --census\n");
        return 2;
    }

    char scratch[] = "/tmp/quillmark-bench-XXXXXX";
    // mkdtemp writes the final name over the X characters in the array, so the path is copied only
    // after the call.
    if (!mkdtemp(scratch)) return 1;
    const std::string scratchDir = scratch;
    if (censusMode) {
        const int result = census(scratchDir);
        quillmark::runProcess({"rm", "-rf", scratchDir});
        return result;
    }

    std::printf("times in seconds, best of %d: processor time (user + system), wall-clock time in brackets\n", repeat);
    std::printf("%-26s %5s %17s %17s %13s %17s %13s %8s %11s\n", "file", "pages", "capture", "pdftotext", "ratio",
                "pdftoppm -r 72", "ratio", "items", "maxPagePixB");
    for (const auto& [path, withRender] : files) {
        // Keeps the page and item counts of the last repeat; only the times are reduced to the
        // best.
        CaptureRun last;
        const Timing capture = best(repeat, [&] {
            last = captureAllPages(path);
            return last.time;
        });
        const Timing text = best(repeat, [&] { return timeTool({"pdftotext", "-q", path, scratchDir + "/out.txt"}); });
        // Stays at zero for files without rendering, and is used as a divisor only when withRender
        // is set.
        Timing raster;
        if (withRender)
            raster = best(repeat, [&] { return timeTool({"pdftoppm", "-q", "-r", "72", path, scratchDir + "/page"}); });
        // Without a slash, find_last_of returns npos, and npos + 1 wraps to 0, so the whole path
        // is the name.
        const std::string name = path.substr(path.find_last_of('/') + 1);
        // The ratios divide the capture's time by the tool's: 0.50 means the capture took half as
        // long.
        std::printf("%-26.26s %5d %7.2f [%7.2f] %7.2f [%7.2f] %5.2f [%5.2f]", name.c_str(), last.pages, capture.processor,
                    capture.wall, text.processor, text.wall, capture.processor / text.processor, capture.wall / text.wall);
        if (withRender)
            std::printf(" %7.2f [%7.2f] %5.2f [%5.2f]", raster.processor, raster.wall, capture.processor / raster.processor,
                        capture.wall / raster.wall);
        else
            std::printf(" %17s %13s", "-", "-");
        std::printf(" %8lld %11lld\n", last.items, last.largestPagePixelBytes);
    }
    rusage usage{};
    // Covers this process alone, not the tools it started. It is the highest value over all files
    // and repeats, so it belongs to a single document only when just one was given.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory of the capture process: %ld KiB\n", usage.ru_maxrss);
    quillmark::runProcess({"rm", "-rf", scratchDir});
    return 0;
}
