/*
 * Sorts list positions, not the entries themselves, by file size in descending order.
 */
#include "batch/claim_order.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "platform/file_info.h"

namespace quillmark {

std::vector<std::size_t> claimOrder(const std::vector<ConversionEntry>& entries) {
    std::vector<std::uint64_t> sizes;
    sizes.reserve(entries.size());
    // Sizes are read once, beforehand, so a file that grows during the sort cannot make the
    // comparison inconsistent.
    for (const ConversionEntry& entry : entries) sizes.push_back(fileSize(entry.path).value_or(0));
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sizes 5, 9, 5 give the order 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
    return order;
}

}  // namespace quillmark
