/*
 * Manages temporary files that sit beside an output file and carry the host, the process and a
 * random part in their names. reserveWorkingStem claims such a stem, further files are named by
 * appending to it, and removeWorkingFiles deletes whatever starts with it. removeStaleWorkingFiles
 * reads the names back to clear what ended processes of this host left. The two move functions put
 * finished output under its final name, one replacing the target, the other choosing a free name
 * instead.
 */
#include "run/working_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/process_table.h"
#include "platform/program_directory.h"

namespace quillmark {
namespace {

// parseWorkingName uses the length of this text, 5, as a literal, so both have to change together.
constexpr const char* kPrefix = ".~qm-";

// This machine's name as eight hexadecimal digits (FNV-1a of the host name), so that working files
// of another machine sharing the folder are never taken for stale ones.
std::string hostTag() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    std::uint32_t hash = 2166136261u;
    for (const char* c = name; *c; ++c) hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
    char text[9];
    // The zero padding matters: the parser accepts only a host part of exactly eight characters.
    std::snprintf(text, sizeof text, "%08x", hash);
    return text;
}

std::string randomTag() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::string tag;
    for (int i = 0; i < 8; ++i) tag += letters[device() % (sizeof letters - 1)];
    return tag;
}

std::string folderOf(const std::string& path) {
    std::string folder = directoryOf(path);
    // Callers append names straight to the result, so it has to end in a slash.
    return folder.empty() ? "./" : folder;
}

struct ParsedName {
    std::string host;
    pid_t pid = 0;
};

// ".~qm-HOST-PID-RANDOM..." into its host and process; false for any other name.
bool parseWorkingName(const std::string& name, ParsedName& parsed) {
    if (name.compare(0, 5, kPrefix) != 0) return false;
    std::size_t hostEnd = name.find('-', 5);
    // In ".~qm-0a1b2c3d-4711-k3" the host ends at index 13 and the process number at 18.
    if (hostEnd != 5 + 8) return false;
    std::size_t pidEnd = name.find('-', hostEnd + 1);
    if (pidEnd == std::string::npos || pidEnd == hostEnd + 1) return false;
    for (std::size_t i = hostEnd + 1; i < pidEnd; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
    }
    // Nine digits at most keep the value within a 32-bit pid_t.
    if (pidEnd - hostEnd - 1 > 9) return false;
    parsed.host = name.substr(5, 8);
    parsed.pid = static_cast<pid_t>(std::strtol(name.c_str() + hostEnd + 1, nullptr, 10));
    return parsed.pid > 0;
}

// Removes a working file, or a working folder with everything in it (never through a link).
bool removeWorkingEntry(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return false;
    if (!S_ISDIR(info.st_mode)) return ::unlink(path.c_str()) == 0;
    std::error_code error;
    return std::filesystem::remove_all(path, error) != static_cast<std::uintmax_t>(-1) && !error;
}

// The listing is complete before callers delete anything, so removal cannot disturb the directory
// read. A folder that cannot be opened counts as empty.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* directory = opendir(folder.c_str());
    if (!directory) return names;
    while (dirent* entry = readdir(directory)) names.emplace_back(entry->d_name);
    closedir(directory);
    return names;
}

}  // namespace

WorkingStem reserveWorkingStem(const std::string& besideFile, int& errorNumber) {
    const std::string folder = folderOf(besideFile);
    const std::string fixed = folder + kPrefix + hostTag() + "-" + std::to_string(getpid()) + "-";
    errorNumber = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string stem = fixed + randomTag();
        // O_EXCL makes the .rec file itself the claim: creation fails with EEXIST if the name is
        // taken, and another random part is tried. The empty file stays as the reservation after
        // the descriptor is closed.
        int fd = ::open((stem + ".rec").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return {stem};
        }
        errorNumber = errno;
        if (errno != EEXIST) break;
    }
    return {};
}

void removeWorkingFiles(const WorkingStem& stem) {
    // An empty stem would give an empty prefix, which matches every entry of the current folder.
    if (stem.stem.empty()) return;
    const std::string folder = folderOf(stem.stem);
    const std::string name = stem.stem.substr(stem.stem.find_last_of('/') + 1);
    for (const std::string& entry : namesIn(folder)) {
        if (entry.compare(0, name.size(), name) == 0) removeWorkingEntry(folder + entry);
    }
}

bool isWorkingFileName(const std::string& name) {
    ParsedName parsed;
    return parseWorkingName(name, parsed);
}

std::vector<std::string> removeStaleWorkingFiles(const std::string& folder) {
    std::vector<std::string> removed;
    const std::string host = hostTag();
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (const std::string& entry : namesIn(base.empty() ? "." : base)) {
        ParsedName parsed;
        if (!parseWorkingName(entry, parsed) || parsed.host != host) continue;
        // If the number now belongs to another process, the files are kept until a later pass.
        if (parsed.pid == getpid() || processIsAlive(parsed.pid)) continue;
        struct stat info {};
        std::string path = base + entry;
        if (lstat(path.c_str(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) continue;
        if (removeWorkingEntry(path)) removed.push_back(entry);
    }
    return removed;
}

int moveIntoPlace(const std::string& finished, const std::string& target) {
    if (std::rename(finished.c_str(), target.c_str()) == 0) return 0;
    // EXDEV means that the two paths lie on different file systems. The content is then copied
    // under a stem in the target's folder, so that the last step is again a rename and the target
    // does not appear half written.
    if (errno != EXDEV) return errno;
    int error = 0;
    WorkingStem stem = reserveWorkingStem(target, error);
    if (stem.stem.empty()) return error;
    const std::string part = stem.path(".part");
    // The part name is reserved by its stem: copy_file without options never replaces a file.
    std::error_code copyError;
    std::filesystem::copy_file(finished, part, copyError);
    error = copyError.value();
    if (!error && std::rename(part.c_str(), target.c_str()) != 0) error = errno;
    // The source goes only once the target is in place; after an error it remains for the caller.
    if (!error) ::unlink(finished.c_str());
    removeWorkingFiles(stem);
    return error;
}

std::string moveBesideWithoutReplacing(const std::string& finished, const std::string& target, int& errorNumber) {
    const std::string base = replaceExtension(target, "");
    const std::string extension = target.substr(base.size());
    for (int attempt = 0; attempt < 100; ++attempt) {
        // For "out/a.docx" the names tried are out/a.docx, out/a~1.docx and so on up to
        // out/a~99.docx.
        std::string name = attempt == 0 ? target : base + "~" + std::to_string(attempt) + extension;
        // A hard link never replaces an existing name; the working name then goes.
        if (::link(finished.c_str(), name.c_str()) == 0) {
            ::unlink(finished.c_str());
            errorNumber = 0;
            return name;
        }
        errorNumber = errno;
        if (errno == EPERM || errno == EOPNOTSUPP) {
            // A file system without hard links: a rename after a look is the nearest.
            struct stat info {};
            // lstat also counts a dangling link as a taken name.
            if (lstat(name.c_str(), &info) == 0) continue;
            if (std::rename(finished.c_str(), name.c_str()) == 0) return name;
            errorNumber = errno;
        }
        // Only a taken name leads to the next number; an error such as EXDEV would meet each of
        // them.
        if (errorNumber != EEXIST) break;
    }
    return {};
}

}  // namespace quillmark
