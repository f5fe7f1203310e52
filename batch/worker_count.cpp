/*
 * Settles the worker count from the request, the cores and the number of files, then for office
 * runs without a request also caps it by the total PDF size.
 */
#include "batch/worker_count.h"

#include <algorithm>
#include <thread>

#include "platform/file_info.h"

namespace quillmark {

int runWorkerCount(int requested, std::size_t fileCount) {
    int workers = requested;
    if (workers <= 0) {
        const unsigned cores = std::thread::hardware_concurrency();
        workers = cores == 0 ? 1 : static_cast<int>(cores);
    }
    if (fileCount < static_cast<std::size_t>(workers)) workers = static_cast<int>(fileCount);
    // An empty list brings the count to 0; one worker remains.
    return std::max(workers, 1);
}

int officeRunWorkerCount(int requested, const std::vector<ConversionEntry>& entries) {
    const int workers = runWorkerCount(requested, entries.size());
    if (requested > 0) return workers;
    std::uint64_t bytes = 0;
    for (const ConversionEntry& entry : entries) bytes += fileSize(entry.path).value_or(0);
    // 2.5 MiB of PDFs gives 1 + 2, so at most three workers.
    const std::uint64_t paid = 1 + bytes / kOfficeWorkBytesPerWorker;
    return static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(workers), paid));
}

}  // namespace quillmark
