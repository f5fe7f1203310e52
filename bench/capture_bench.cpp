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

struct CaptureRun {
    double seconds = 0;
    int pages = 0;
    long long items = 0;
    long long pixelBytes = 0;
    long long largestPagePixelBytes = 0;
};

CaptureRun captureAllPages(const std::string& path) {
    CaptureRun run;
    const auto start = Clock::now();
    quillmark::EngineDocument* document = quillmark::engineOpenDocument(path.c_str(), nullptr, nullptr, 72);
    if (!document) {
        std::fprintf(stderr, "capture_bench: cannot open %s\n", path.c_str());
        return run;
    }
    run.pages = quillmark::engineGetPageCount(document);
    for (int page = 1; page <= run.pages; ++page) {
        quillmark::PageContent* content = quillmark::engineExtractPage(document, page);
        if (!content) continue;
        long long pagePixels = 0;
        for (const quillmark::PageItem& item : content->items) {
            ++run.items;
            if (const quillmark::Picture* picture = item.picture()) pagePixels += picture->pixels.size();
        }
        run.pixelBytes += pagePixels;
        run.largestPagePixelBytes = std::max(run.largestPagePixelBytes, pagePixels);
        quillmark::engineFreePage(content);
    }
    quillmark::engineCloseDocument(document);
    run.seconds = seconds(start);
    return run;
}

double timeTool(const std::vector<std::string>& arguments) {
    const auto start = Clock::now();
    const int code = quillmark::runProcess(arguments);
    const double elapsed = seconds(start);
    if (code != 0) std::fprintf(stderr, "capture_bench: %s exited with %d\n", arguments[0].c_str(), code);
    return elapsed;
}

template <typename F>
double best(int repeat, F&& measure) {
    double result = 1e300;
    for (int i = 0; i < repeat; ++i) result = std::min(result, measure());
    return result;
}

// The corpus file with the most text characters, and the one marked image-heavy with the most bytes.
std::vector<std::pair<std::string, bool>> corpusChoices(const std::string& directory) {
    std::ifstream manifest(directory + "/MANIFEST.tsv");
    std::string line;
    std::getline(manifest, line);  // header
    std::string longest, heaviest;
    long long mostText = -1, mostBytes = -1;
    while (std::getline(manifest, line)) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        if (fields.size() < 12) continue;
        const long long text = std::atoll(fields[11].c_str());
        const long long bytes = std::atoll(fields[2].c_str());
        if (fields[5] != "none") continue;  // no passwords in a benchmark
        if (text > mostText) mostText = text, longest = fields[0];
        if (fields[9].find("image-heavy") != std::string::npos && bytes > mostBytes) mostBytes = bytes, heaviest = fields[0];
    }
    std::vector<std::pair<std::string, bool>> out;
    if (!longest.empty()) out.emplace_back(directory + "/" + longest, false);
    if (!heaviest.empty()) out.emplace_back(directory + "/" + heaviest, true);
    return out;
}

// Non-blank characters (UTF-8 sequences) pdftotext finds in a file; -1 when it fails.
long long pdftotextCharacters(const quillmark::test::CorpusFile& file, const std::string& scratchDir) {
    std::vector<std::string> arguments{"pdftotext", "-q"};
    if (file.ownerPassword) arguments.insert(arguments.end(), {"-opw", *file.ownerPassword});
    if (file.userPassword) arguments.insert(arguments.end(), {"-upw", *file.userPassword});
    const std::string out = scratchDir + "/census.txt";
    arguments.insert(arguments.end(), {file.path, out});
    if (quillmark::runProcess(arguments) != 0) return -1;
    std::ifstream text(out, std::ios::binary);
    long long count = 0;
    for (char c; text.get(c);) {
        const auto byte = static_cast<unsigned char>(c);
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
    std::printf("%-40s %5s %8s %7s %8s %8s %7s %9s\n", "file", "pages", "text", "picture", "line", "polygon",
                "clip", "pdftotext");
    for (const auto& file : files) {
        const char* owner = file.ownerPassword ? file.ownerPassword->c_str() : nullptr;
        const char* user = file.userPassword ? file.userPassword->c_str() : nullptr;
        quillmark::EngineDocument* document = quillmark::engineOpenDocument(file.path.c_str(), owner, user, 72);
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
                if (item.kind >= 0 && item.kind < 5) ++counts[item.kind];
                if (item.kind == quillmark::kPageItemClip && !item.clip()) ++missingClip;
            }
            quillmark::engineFreePage(content);
        }
        quillmark::engineCloseDocument(document);
        for (int kind = 0; kind < 5; ++kind) totals[kind] += counts[kind];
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
    bool render = false;
    bool censusMode = false;
    std::vector<std::pair<std::string, bool>> files;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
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
    if (!mkdtemp(scratch)) return 1;
    const std::string scratchDir = scratch;
    if (censusMode) {
        const int result = census(scratchDir);
        quillmark::runProcess({"rm", "-rf", scratchDir});
        return result;
    }

    std::printf("%-28s %6s %9s %10s %9s %7s %9s %7s %12s\n", "file", "pages", "capture_s", "pdftotext", "ratio",
                "items", "pdftoppm", "ratio", "maxPagePixB");
    for (const auto& [path, withRender] : files) {
        CaptureRun last;
        const double capture = best(repeat, [&] {
            last = captureAllPages(path);
            return last.seconds;
        });
        const double text = best(repeat, [&] { return timeTool({"pdftotext", "-q", path, scratchDir + "/out.txt"}); });
        double raster = 0;
        if (withRender)
            raster = best(repeat, [&] { return timeTool({"pdftoppm", "-q", "-r", "72", path, scratchDir + "/page"}); });
        const std::string name = path.substr(path.find_last_of('/') + 1);
        std::printf("%-28.28s %6d %9.3f %10.3f %9.2f %7lld", name.c_str(), last.pages, capture, text, capture / text,
                    last.items);
        if (withRender) std::printf(" %9.3f %7.2f", raster, capture / raster);
        else std::printf(" %9s %7s", "-", "-");
        std::printf(" %12lld\n", last.largestPagePixelBytes);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory of the capture process: %ld KiB\n", usage.ru_maxrss);
    quillmark::runProcess({"rm", "-rf", scratchDir});
    return 0;
}
