#pragma once
// How many workers convert a run, for every shell alike: the number asked for, or one per core when
// none was asked for, and never more than the run has files. A run of one worker is converted in
// the shell's own process; more are spread over worker processes, each converting whole files.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "batch/conversion_host.h"

namespace quillmark {

// requested: the number asked for (--jobs); 0 or less: one per core. At least 1.
int runWorkerCount(int requested, std::size_t fileCount);

// The PDF bytes waiting that pay for one more office instance.
constexpr std::uint64_t kOfficeWorkBytesPerWorker = std::uint64_t{1} << 20;

// A run whose documents the office suite saves (.doc, .odt): every worker starts an office instance
// of its own, which takes seconds of both cores, so when no number was asked for a further worker
// starts only for every kOfficeWorkBytesPerWorker of PDF files in the list (up to one per core):
// a batch of a few small files goes as fast with the default as with one worker, and a large one
// still uses every core. A number asked for is kept as runWorkerCount keeps it.
int officeRunWorkerCount(int requested, const std::vector<ConversionEntry>& entries);

}  // namespace quillmark
