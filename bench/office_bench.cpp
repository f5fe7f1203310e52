// The office phase for 1, 10 and 50 small RTF files in one run: wall time of finishInWord, the
// start-up cost of the office instance and the cost of each extra file.
// Besides wall time it reports the processor time of the office processes (user + system), which
// stays meaningful on a machine busy with other work.
// Usage: office_bench [repeats] (default 3; the median of the repeats is reported).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "office/libreoffice_backend.h"
#include "office/office_finishing.h"

namespace fs = std::filesystem;
using quillmark::OfficeFileResult;

namespace {

struct Timing {
    double wall = -1;
    double officeCpu = 0;
};

double childrenCpuSeconds() {
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One run over `count` fresh RTF files; wall time negative when a file failed.
Timing timedRun(int count) {
    std::string pattern = (fs::temp_directory_path() / "quillmark-office-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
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
    double cpuBefore = childrenCpuSeconds();
    auto start = std::chrono::steady_clock::now();
    bool started = quillmark::finishInWord(files, backend, &report);
    Timing timing;
    timing.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    timing.officeCpu = childrenCpuSeconds() - cpuBefore;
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
    if (!allConverted) timing.wall = -1;
    return timing;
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
    Timing first = timedRun(1);
    std::printf("first run (profile may be created): %.3f s wall, %.3f s office cpu\n", first.wall, first.officeCpu);

    const int counts[] = {1, 10, 50};
    Timing medians[3];
    std::printf("%6s %12s %12s %14s\n", "files", "wall s", "office cpu s", "wall s / file");
    for (int k = 0; k < 3; ++k) {
        std::vector<double> walls, cpus;
        for (int r = 0; r < repeats; ++r) {
            Timing timing = timedRun(counts[k]);
            if (timing.wall < 0) return 1;
            walls.push_back(timing.wall);
            cpus.push_back(timing.officeCpu);
        }
        medians[k] = {median(walls), median(cpus)};
        std::printf("%6d %12.3f %12.3f %14.4f\n", counts[k], medians[k].wall, medians[k].officeCpu,
                    medians[k].wall / counts[k]);
    }
    int extra = counts[2] - counts[0];
    double wallPerFile = (medians[2].wall - medians[0].wall) / extra;
    double cpuPerFile = (medians[2].officeCpu - medians[0].officeCpu) / extra;
    std::printf("start-up (one-file run less one file): %.3f s wall, %.3f s office cpu\n",
                medians[0].wall - wallPerFile, medians[0].officeCpu - cpuPerFile);
    std::printf("cost per extra file (1 -> 50 files):    %.4f s wall, %.4f s office cpu\n", wallPerFile, cpuPerFile);
    return 0;
}
