#include "batch/worker_count.h"

#include <gtest/gtest.h>

#include <thread>

namespace quillmark {
namespace {

TEST(RunWorkerCount, TheNumberAskedForOrOnePerCoreNeverMoreThanTheFiles) {
    const unsigned reported = std::thread::hardware_concurrency();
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

}  // namespace
}  // namespace quillmark
