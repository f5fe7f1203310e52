#pragma once
// A whole small file read or written in one call (the office back end's control files).

#include <optional>
#include <string>

namespace quillmark {

// The file's bytes; nothing when it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::string& path);
// Creates or truncates the file with the content; false when any part cannot be written.
bool writeWholeFile(const std::string& path, const std::string& content);

}  // namespace quillmark
