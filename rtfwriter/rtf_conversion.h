#pragma once
// The companion writer's whole job: a record file in, an RTF file out. The record file is read
// twice, page by page (first to check it completely and collect the colour table, then to write),
// so memory is bounded by the largest page and a bad file produces no output at all.

#include <string>

#include "companion/record_passes.h"
#include "records/record_file.h"
#include "companion/byte_output.h"

namespace quillmark::rtf {

using companion::ConversionResult;

// Writes the document of the record data that both readers are opened on (the same data twice).
ConversionResult writeRtfDocument(RecordFileReader& firstPass, RecordFileReader& secondPass, companion::ByteOutput& out);

// Converts the record file into rtfPath. The RTF is written under a temporary name in the same
// folder and renamed when complete, so a failed run leaves no partial RTF file and an existing
// file at rtfPath is replaced only by a complete one.
ConversionResult convertRecordFile(const std::string& recordPath, const std::string& rtfPath);

}  // namespace quillmark::rtf
