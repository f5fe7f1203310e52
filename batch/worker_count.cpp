#include "batch/worker_count.h"

#include <algorithm>
#include <thread>

namespace quillmark {

int runWorkerCount(int requested, std::size_t fileCount) {
    int workers = requested;
    if (workers <= 0) {
        const unsigned cores = std::thread::hardware_concurrency();
        workers = cores == 0 ? 1 : static_cast<int>(cores);
    }
    if (fileCount < static_cast<std::size_t>(workers)) workers = static_cast<int>(fileCount);
    return std::max(workers, 1);
}

}  // namespace quillmark
