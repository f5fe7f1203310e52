/*
 * Answers questions about paths by asking the system anew on each call; nothing is cached.
 * Failures come back as an empty optional, false or a message rather than as an exception for a
 * missing file. The stat calls follow symbolic links, so the answers concern the target.
 */
#include "platform/file_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace quillmark {

std::optional<std::uint64_t> fileSize(const std::string& path) {
    struct statx info {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_SIZE, &info) != 0) return std::nullopt;
    return info.stx_size;
}

std::optional<std::time_t> fileCreationTime(const std::string& path) {
    struct statx info {};
    // Both times are requested at once, and stx_mask then tells whether the file system supplied a
    // birth time.
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0) return std::nullopt;
    // Some file systems answer the birth-time request with zero instead of leaving it out.
    if ((info.stx_mask & STATX_BTIME) && info.stx_btime.tv_sec != 0) {
        return static_cast<std::time_t>(info.stx_btime.tv_sec);
    }
    return static_cast<std::time_t>(info.stx_mtime.tv_sec);
}

// True for folders and devices as well; a symbolic link whose target is missing counts as absent.
bool fileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

namespace {

// What a path that is not a regular file is instead.
std::string notRegularText(mode_t mode) {
    const char* kind = S_ISDIR(mode)    ? "a folder"
                       : S_ISFIFO(mode) ? "a named pipe"
                       : S_ISSOCK(mode) ? "a socket"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                                        : "a special file";
    return std::string(kind) + ", not a regular file";
}

}  // namespace

std::string regularFileProblem(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::strerror(errno);
    // Checked before opening, because merely opening a pipe or a device can block or have effects
    // of its own.
    if (!S_ISREG(info.st_mode)) return notRegularText(info.st_mode);
    // The path may have been replaced since: what is opened is checked once more.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return std::strerror(errno);
    std::string problem;
    // Asks about the opened descriptor, so the answer holds for that very file even if the path
    // now names another.
    if (fstat(descriptor, &info) != 0) {
        problem = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        problem = notRegularText(info.st_mode);
    }
    close(descriptor);
    return problem;
}

// The device is needed beside the inode number, which is unique only within one file system.
std::optional<FileIdentity> fileIdentity(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

bool reachedThroughLink(const std::string& path) {
    std::error_code error;
    // Removes "." and ".." by text alone, so they do not count as a difference from the real path.
    // If /a/link points to /b, /a/link/x stays as it is here while canonical gives /b/x, and the
    // two differ.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error).lexically_normal();
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    return !error && real != absolute;
}

bool isWritableDirectory(const std::string& path) {
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    // Creating an entry takes write and search permission together. AT_EACCESS judges by the
    // effective user, the one that file operations use, instead of the real one.
    return faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::optional<std::string> realPathOf(const std::string& path) {
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) return std::nullopt;
    return std::string(resolved);
}

}  // namespace quillmark
