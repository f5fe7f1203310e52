/*
 * Asks the kernel for the path of the running executable and cuts or joins paths purely as text,
 * without checking that anything exists under them.
 */
#include "platform/program_directory.h"

#include <unistd.h>

#include <climits>
#include <vector>

namespace quillmark {

std::string programDirectory() {
    std::vector<char> buffer(PATH_MAX + 1);
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return {};
    // readlink() adds no terminating zero, so the length it returns bounds the path.
    std::string path(buffer.data(), static_cast<size_t>(length));
    return directoryOf(path);
}

std::string joinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

std::string replaceExtension(const std::string& path, const std::string& newExtension) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "a.b/c" has no extension and gets the new
    // one appended.
    bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? path.substr(0, dot) : path) + newExtension;
}

std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash + 1);
}

}  // namespace quillmark
