#pragma once
// How the shell writes the facts of a file: byte counts with grouped digits, sizes in KB and
// creation times. The file list and the summary pane write them alike.

#include <cstdint>
#include <ctime>
#include <string>

namespace quillmark {

// Decimal digits with a "," before every group of three counted from the right: 1234567 gives
// "1,234,567".
std::string formatByteCount(std::uint64_t value);

// The size divided by 1024 (remainder dropped), grouped, followed by " KB": 999 gives "0 KB".
std::string formatSizeInKb(std::uint64_t sizeInBytes);

// Local time as "%H:%M:%S %m/%d/%Y".
std::string formatCreationTime(std::time_t time);

}  // namespace quillmark
