#pragma once
// How many workers convert a run, for every shell alike: the number asked for, or one per core when
// none was asked for, and never more than the run has files. A run of one worker is converted in
// the shell's own process; more are spread over worker processes, each converting whole files.

#include <cstddef>

namespace quillmark {

// requested: the number asked for (--jobs); 0 or less: one per core. At least 1.
int runWorkerCount(int requested, std::size_t fileCount);

}  // namespace quillmark
