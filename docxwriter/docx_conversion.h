#pragma once
// The companion writer's whole job: a record file in, a Word document (.docx) out. The record file
// is read twice, page by page (first to check it completely and note its faces, then to write),
// so memory is bounded by the largest page and a bad file produces no output at all. The body and
// the pictures go to files of a private scratch folder beside the output as the pages are written;
// the package is made from them at the end and moved into place when complete, so a failed run
// leaves nothing and an existing file is replaced only by a complete one.

#include <string>

#include "companion/record_passes.h"
#include "records/record_file.h"

namespace quillmark::docx {

using companion::ConversionResult;

// Converts the record file into docxPath.
ConversionResult convertRecordFile(const std::string& recordPath, const std::string& docxPath);

}  // namespace quillmark::docx
