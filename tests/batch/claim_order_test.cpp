/*
 * Checks the order in which a run's files are taken, by size.
 */
#include "batch/claim_order.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

TEST(ClaimOrder, LargestFilesFirstAndEqualOnesInListOrder) {
    test::TempDir dir;
    const std::vector<ConversionEntry> entries = {
        {dir.write("small.pdf", std::string(10, 'x')), 1},   {dir.write("large.pdf", std::string(900, 'x')), 2},
        {dir.file("missing.pdf"), 3},                         {dir.write("middle.pdf", std::string(50, 'x')), 4},
        {dir.write("small-too.pdf", std::string(10, 'x')), 5}, {dir.write("empty.pdf", ""), 6},
    };
    // The results are indices into the list, not row numbers. The missing file ranks with the
    // empty one, as if it had 0 bytes.
    EXPECT_EQ(claimOrder(entries), (std::vector<std::size_t>{1, 3, 0, 4, 2, 5}));
    EXPECT_TRUE(claimOrder({}).empty());
}

}  // namespace
}  // namespace quillmark
