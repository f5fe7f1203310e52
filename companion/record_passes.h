#pragma once
// How a companion writer reads its record file: twice, page by page, so memory is bounded by the
// largest page and a bad file produces no output at all. The first pass checks the whole file (its
// pictures' pixels skipped) and lets the writer note what the document as a whole decides (colours,
// faces, whether it holds pictures); the second writes the pages.

#include <functional>
#include <string>

#include "records/record_file.h"

namespace quillmark::companion {

struct ConversionResult {
    bool ok = false;
    std::string error;     // one line when !ok
    std::string warnings;  // records that could not be shown, one per line
    int pages = 0;
};

// Both readers are opened on the same data. `write` returns why writing cannot go on, or nothing.
// Returns why the record file could not be read or written, or nothing; result.pages counts the
// pages written.
std::string readInTwoPasses(RecordFileReader& firstPass, RecordFileReader& secondPass,
                            const std::function<void(const WriterPage&)>& note,
                            const std::function<std::string(const WriterPage&)>& write, ConversionResult& result);

// Opens both readers on the record file; false, with the reason in result.error, when it cannot.
bool openTwice(const std::string& recordPath, RecordFileReader& firstPass, RecordFileReader& secondPass,
               ConversionResult& result);

}  // namespace quillmark::companion
