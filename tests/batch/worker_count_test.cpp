/*
 * Checks how many workers a batch gets, first from a bare file count and then from the sizes of
 * files on disk. Both tests walk a table of cases whose expected values allow for the core count
 * of the machine they run on. The second test writes its files to a temporary folder named after
 * the process id, so parallel test runs do not share one, and removes that folder at the end.
 */
#include "batch/worker_count.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace quillmark {
namespace {

TEST(RunWorkerCount, TheNumberAskedForOrOnePerCoreNeverMoreThanTheFiles) {
    const unsigned reported = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown; that is taken as one core, so
    // {0, 1000} then expects 1.
    const int cores = reported == 0 ? 1 : static_cast<int>(reported);
    const struct {
        int requested;
        std::size_t files;
        int expected;
    } cases[] = {
        {4, 10, 4},  {4, 3, 3},   {1, 10, 1},  {0, 1000, cores}, {-2, 1000, cores},
        {0, 1, 1},   {8, 1, 1},   {3, 0, 1},   {0, 0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runWorkerCount(c.requested, c.files), c.expected) << c.requested << " asked, " << c.files << " files";
    }
}

// Documents the office suite saves: one worker for a batch of small files whatever the cores, a
// further one for every megabyte of PDF waiting, the number asked for kept.
TEST(OfficeRunWorkerCount, AFurtherOfficeInstanceOnlyWhereTheWorkWaitingPaysForIt) {
    const unsigned reported = std::thread::hardware_concurrency();
    const int cores = reported == 0 ? 1 : static_cast<int>(reported);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quillmark-worker-count-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto files = [&](const std::string& name, std::size_t count, std::uintmax_t bytes) {
        std::vector<ConversionEntry> entries;
        for (std::size_t i = 0; i < count; ++i) {
            const std::filesystem::path path = folder / (name + std::to_string(i) + ".pdf");
            std::ofstream(path).put('%');
            // One byte is written and the file then stretched to the wanted length, so large sizes
            // need no large writes.
            std::filesystem::resize_file(path, bytes);
            entries.push_back({path.string(), static_cast<int>(i) + 1});
        }
        return entries;
    };
    const std::uint64_t mebibyte = kOfficeWorkBytesPerWorker;
    // These paths are never created, so their sizes cannot be read; the case expects one worker,
    // not a failure.
    std::vector<ConversionEntry> missing{{(folder / "gone.pdf").string(), 1}, {(folder / "gone2.pdf").string(), 2}};
    // Forty files of half a unit make 20 units of waiting work, and with the first worker that
    // gives 21, cut to the cores. Two files of two units would give 5, but two files can use no
    // more than 2.
    const struct {
        const char* name;
        std::vector<ConversionEntry> entries;
        int requested;
        int expected;
    } cases[] = {
        {"six small files", files("small", 6, 40 * 1024), 0, 1},
        {"six small files, two asked for", files("small", 6, 40 * 1024), 2, std::min(2, 6)},
        {"two long documents", files("long", 2, 2 * mebibyte), 0, std::min(cores, 2)},
        {"a batch of many megabytes", files("many", 40, mebibyte / 2), 0, std::min(cores, 21)},
        {"files that cannot be read", missing, 0, 1},
        {"no file", {}, 0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(officeRunWorkerCount(c.requested, c.entries), c.expected) << c.name;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quillmark
