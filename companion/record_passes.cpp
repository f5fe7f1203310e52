/*
 * Drains the first reader completely before the second yields a page, so `write` starts only once
 * `note` has seen every page. openTwice has to succeed on both readers beforehand, and an empty
 * string returned means both passes reached the end.
 */
#include "companion/record_passes.h"

#include <memory>

namespace quillmark::companion {

std::string readInTwoPasses(RecordFileReader& firstPass, RecordFileReader& secondPass,
                            const std::function<void(const WriterPage&)>& note,
                            const std::function<std::string(const WriterPage&)>& write, ConversionResult& result) {
    firstPass.setSkipPictureData(true);
    while (std::unique_ptr<WriterPage> page = firstPass.readPage()) note(*page);
    // A null page ends the loop at the end of the file and on failure alike; finished() tells them
    // apart.
    if (!firstPass.finished()) {
        return firstPass.error().empty() ? "the record file cannot be read" : firstPass.error();
    }
    while (std::unique_ptr<WriterPage> page = secondPass.readPage()) {
        std::string problem = write(*page);
        // Counted before the problem is checked, so from zero, a failure on the third page leaves
        // 3.
        ++result.pages;
        if (!problem.empty()) return problem;
    }
    if (!secondPass.finished()) {
        return secondPass.error().empty() ? "the record file changed while it was read" : secondPass.error();
    }
    return {};
}

bool openTwice(const std::string& recordPath, RecordFileReader& firstPass, RecordFileReader& secondPass,
               ConversionResult& result) {
    if (!firstPass.open(recordPath)) {
        result.error = firstPass.error();
        return false;
    }
    if (!secondPass.open(recordPath)) {
        result.error = secondPass.error();
        return false;
    }
    // result.ok is untouched on success and failure alike; the caller sets it.
    return true;
}

}  // namespace quillmark::companion
