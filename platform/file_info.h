#pragma once
// Size and creation time of a file, for the file list and the summary pane; whether this process
// may create files in a folder.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace quillmark {

std::optional<std::uint64_t> fileSize(const std::string& path);

// Birth time where the file system records it, otherwise the modification time.
std::optional<std::time_t> fileCreationTime(const std::string& path);

bool fileExists(const std::string& path);

// True when this process may create and replace files in the folder: its permissions, an immutable
// attribute and a read-only mount all count, as the system judges them for this user (the
// superuser included).
bool isWritableDirectory(const std::string& path);

}  // namespace quillmark
