/*
 * Picks a base from an environment variable or from HOME, creates the directory below it through
 * makeDirectories() and returns it only once its type and owner are checked.
 */
#include "platform/user_directories.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace quillmark {
namespace {

std::optional<std::string> privateDirectory(const char* variable, const char* fallbackBelowHome) {
    std::string base;
    // A relative or empty value is ignored, and HOME is tried instead.
    if (const char* value = std::getenv(variable); value && *value == '/') {
        base = value;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/" + fallbackBelowHome;
    } else {
        return std::nullopt;
    }
    std::string directory = base + "/quillmark";
    if (!makeDirectories(directory, 0700)) return std::nullopt;
    // Refuse a directory that another user owns or that is reached through a symbolic link.
    struct stat info {};
    if (lstat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
        return std::nullopt;
    }
    if ((info.st_mode & 077) != 0) chmod(directory.c_str(), 0700);
    return directory;
}

}  // namespace

bool makeDirectories(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    // Starting at 1 skips the root slash: "/a/b" makes "/a" and then, with slash at npos, the
    // whole path.
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    // EEXIST also comes from a plain file of that name, so the type is checked at the end.
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::string> userConfigDirectory() { return privateDirectory("XDG_CONFIG_HOME", ".config"); }

std::optional<std::string> userCacheDirectory() { return privateDirectory("XDG_CACHE_HOME", ".cache"); }

}  // namespace quillmark
