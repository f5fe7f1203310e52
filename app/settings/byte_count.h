#pragma once
// Byte counts as the summary pane and the file list show them: "1,000,000".

#include <cstdint>
#include <string>

namespace quillmark {

// Decimal digits of the count with a "," before every group of three digits counted from the
// right ("999", "1,000", "1,000,000").
std::string formatByteCount(std::uint64_t count);

}  // namespace quillmark
