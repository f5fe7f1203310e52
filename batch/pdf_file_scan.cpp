#include "batch/pdf_file_scan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <set>
#include <utility>

#include "platform/program_directory.h"

namespace quillmark {
namespace {

using FolderIdentity = std::pair<dev_t, ino_t>;

void scanInto(const std::string& folder, std::set<FolderIdentity>& visited, std::vector<std::string>& found) {
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    if (!visited.insert({info.st_dev, info.st_ino}).second) return;

    DIR* directory = opendir(folder.c_str());
    if (!directory) return;
    while (const dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::string path = joinPath(folder, name);
        struct stat entryInfo {};
        if (stat(path.c_str(), &entryInfo) != 0) continue;  // dangling link, vanished entry
        if (S_ISDIR(entryInfo.st_mode)) {
            scanInto(path, visited, found);
        } else if (hasPdfExtension(name)) {
            found.push_back(std::move(path));
        }
    }
    closedir(directory);
}

}  // namespace

bool hasPdfExtension(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return false;
    std::string extension = name.substr(dot);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".pdf";
}

std::vector<std::string> scanPdfFolder(const std::string& folder) {
    std::vector<std::string> found;
    std::set<FolderIdentity> visited;
    scanInto(folder, visited, found);
    return found;
}

}  // namespace quillmark
