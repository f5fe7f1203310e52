#pragma once
// The order in which the workers of a parallel run take the files of its list: the largest first.
// A worker that takes a large file last keeps the run going long after the others have run out of
// work; taken first, the large files overlap and the small ones fill the gaps at the end. The
// documents and reports do not depend on the order; only the run's length does.

#include <cstddef>
#include <vector>

#include "batch/conversion_host.h"

namespace quillmark {

// Indexes into the list, largest file first; files of equal size (and those whose size cannot be
// read, taken as empty) keep their list order.
std::vector<std::size_t> claimOrder(const std::vector<ConversionEntry>& entries);

}  // namespace quillmark
