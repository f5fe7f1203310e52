#pragma once
// A whole small file read or written in one call (the office back end's control files, a first
// copy of the settings file).

#include <optional>
#include <string>

namespace quillmark {

// The file's bytes; nothing when it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::string& path);
// Creates or truncates the file with the content; false when any part cannot be written.
bool writeWholeFile(const std::string& path, const std::string& content);
// Creates the file with the content only when nothing of that name exists, never through a
// symbolic link: it appears whole or not at all, so two programs starting at once cannot read half
// of it. False when it was not created (it exists already, or it cannot be written).
bool writeNewFile(const std::string& path, const std::string& content, unsigned mode = 0600);

}  // namespace quillmark
