// The office phase for 1, 10 and 50 small RTF files in one run: wall time of finishInWord, the
// start-up cost of the office instance and the cost of each extra file.
// Usage: office_bench [repeats] (default 3; the median of the repeats is reported).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "output/libreoffice_backend.h"
#include "output/office_finishing.h"

namespace fs = std::filesystem;
using quillmark::OfficeFileResult;

namespace {

// One run over `count` fresh RTF files; seconds, or a negative value when a file failed.
double timedRun(int count) {
    std::string pattern = (fs::temp_directory_path() / "quillmark-office-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return -1;
    fs::path folder = pattern;
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
        fs::path rtf = folder / ("page " + std::to_string(i + 1) + ".rtf");
        std::ofstream(rtf) << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}{\\info{\\title T}{\\author A}}"
                              "\\f0\\fs24 Benchmark file " << i + 1 << ": a short paragraph of text.\\par}";
        files.push_back(rtf.string());
    }
    quillmark::LibreOfficeBackend backend;
    std::vector<OfficeFileResult> report;
    auto start = std::chrono::steady_clock::now();
    bool started = quillmark::finishInWord(files, backend, &report);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bool allConverted = started && std::all_of(report.begin(), report.end(), [](const OfficeFileResult& r) {
        return r.outcome == OfficeFileResult::Converted;
    });
    if (!allConverted) {
        std::fprintf(stderr, "office_bench: a run of %d files did not convert every file\n", count);
        for (const OfficeFileResult& r : report) {
            if (r.outcome != OfficeFileResult::Converted) std::fprintf(stderr, "  %s: %s\n", r.rtfPath.c_str(), r.detail.c_str());
        }
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return allConverted ? seconds : -1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    if (!quillmark::LibreOfficeBackend().available()) {
        std::fprintf(stderr, "office_bench: LibreOffice (soffice) is not installed\n");
        return 2;
    }
    // The first run may create the private profile; it is reported apart.
    double first = timedRun(1);
    std::printf("first run (profile may be created): %.3f s\n", first);

    const int counts[] = {1, 10, 50};
    double medians[3] = {};
    std::printf("%6s %10s %14s\n", "files", "median s", "s per file");
    for (int k = 0; k < 3; ++k) {
        std::vector<double> times;
        for (int r = 0; r < repeats; ++r) {
            double seconds = timedRun(counts[k]);
            if (seconds < 0) return 1;
            times.push_back(seconds);
        }
        medians[k] = median(times);
        std::printf("%6d %10.3f %14.4f\n", counts[k], medians[k], medians[k] / counts[k]);
    }
    double perExtraFile = (medians[2] - medians[0]) / (counts[2] - counts[0]);
    std::printf("start-up (one-file run less one file): %.3f s\n", medians[0] - perExtraFile);
    std::printf("cost per extra file (1 -> 50 files):    %.4f s\n", perExtraFile);
    return 0;
}
