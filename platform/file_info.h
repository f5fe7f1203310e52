#pragma once
// Size and creation time of a file, for the file list and the summary pane; whether this process
// may create files in a folder; whether a path is a regular file that can be read, and which file
// it is whatever path names it.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace quillmark {

std::optional<std::uint64_t> fileSize(const std::string& path);

// Birth time where the file system records it, otherwise the modification time.
std::optional<std::time_t> fileCreationTime(const std::string& path);

bool fileExists(const std::string& path);

// Empty when the path names a regular file that this process can open for reading; otherwise why
// not, in the system's words or as what the path is instead ("a named pipe, not a regular file").
// Only a regular file is opened, and without blocking, so a named pipe or a device named like a
// PDF file never holds up the caller.
std::string regularFileProblem(const std::string& path);

// The file a path names, links followed: two paths name one file when these are equal.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
    bool operator<(const FileIdentity& other) const {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};
std::optional<FileIdentity> fileIdentity(const std::string& path);

// Whether the path goes through a symbolic link in any of its names (its real path differs from
// it); false when it cannot be resolved. A relative path is taken from the working folder.
bool reachedThroughLink(const std::string& path);

// The path with every link and "." or ".." resolved; nothing when it cannot be resolved.
std::optional<std::string> realPathOf(const std::string& path);

// True when this process may create and replace files in the folder: its permissions, an immutable
// attribute and a read-only mount all count, as the system judges them for this user (the
// superuser included).
bool isWritableDirectory(const std::string& path);

}  // namespace quillmark
