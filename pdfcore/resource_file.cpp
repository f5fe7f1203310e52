/*
 * Finds and opens a resource file by trying a fixed series of places: the path as given, the
 * "Resource" and "Resource/CMap" folders under the stored program directory, then the temporary
 * directory. The program directory starts empty, which skips its two folders until
 * refreshExeDirectory or the test setter fills it. The caller owns the returned FILE and closes
 * it.
 */
#include "pdfcore/resource_file.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/program_directory.h"

namespace quillmark {

namespace {

std::string& directoryStore() {
    static std::string directory;
    return directory;
}

// File name and extension: everything after the last separator.
std::string fileNameOf(const std::string& path) {
    // Either separator counts; a path ending in one, such as "maps/", gives an empty name.
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string temporaryDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    std::string directory = tmp && *tmp ? tmp : "/tmp";
    // The cut comes before the slash is added, so the result has at most 261 characters.
    if (directory.size() > 260) directory.resize(260);
    if (directory.back() != '/') directory += '/';
    return directory;
}

// Refuses directories, which fopen can open for reading on some systems.
bool isRegularFile(FILE* file) {
    struct stat info {};
    return fstat(fileno(file), &info) == 0 && !S_ISDIR(info.st_mode);
}

// Looks at the opened file rather than its path: mode 0644 owned by this user or root passes, 0664
// does not.
bool trustedInSharedDirectory(FILE* file) {
    struct stat info {};
    if (fstat(fileno(file), &info) != 0) return false;
    bool owner = info.st_uid == getuid() || info.st_uid == 0;
    return owner && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

FILE* tryOpen(const std::string& path, const char* mode) {
    if (path.empty()) return nullptr;
    FILE* file = std::fopen(path.c_str(), mode);
    if (file && !isRegularFile(file)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

}  // namespace

void refreshExeDirectory() {
    std::string directory = programDirectory();
    if (!directory.empty() && directory.back() != '/') directory += '/';
    directoryStore() = directory;
}

const std::string& exeDirectory() { return directoryStore(); }

// Stored as given, without adding a slash, so the argument should end in one.
void setExeDirectoryForTesting(const std::string& directory) { directoryStore() = directory; }

FILE* openResourceFile(const std::string& path, const char* mode, std::string* resolvedPath) {
    std::string name = fileNameOf(path);
    const std::string candidates[] = {path, exeDirectory().empty() ? "" : exeDirectory() + "Resource/" + name,
                                      exeDirectory().empty() ? "" : exeDirectory() + "Resource/CMap/" + name};
    for (const std::string& candidate : candidates) {
        // With an empty name the other candidates would be the folders themselves.
        if (name.empty() && &candidate != &candidates[0]) break;
        if (FILE* file = tryOpen(candidate, mode)) {
            if (resolvedPath) *resolvedPath = candidate;
            return file;
        }
    }
    // Appends the whole path, not just the name: "a/b.txt" becomes "/tmp/a/b.txt" by default.
    std::string inTemporary = temporaryDirectory() + path;
    FILE* file = tryOpen(inTemporary, mode);
    if (file && !trustedInSharedDirectory(file)) {
        std::fclose(file);
        return nullptr;
    }
    if (file && resolvedPath) *resolvedPath = inTemporary;
    return file;
}

std::string resolveResourceFile(const std::string& path) {
    std::string resolved;
    if (FILE* file = openResourceFile(path, "rb", &resolved)) {
        std::fclose(file);
        return resolved;
    }
    return {};
}

}  // namespace quillmark
