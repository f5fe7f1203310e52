/*
 * Walks a folder tree depth first and appends the matching file paths to one shared list. Each
 * folder is read completely and sorted, and its files are appended before the walk descends, which
 * fixes the order of the result. A set of device and inode pairs, shared by the whole walk, turns
 * it back at folders already entered.
 */
#include "batch/pdf_file_scan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

#include "batch/natural_name_order.h"
#include "platform/program_directory.h"

namespace quillmark {
namespace {

using FolderIdentity = std::pair<dev_t, ino_t>;

void scanInto(const std::string& folder, std::set<FolderIdentity>& visited, std::vector<std::string>& found) {
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    // Recorded before the entries are read, so a link further down that leads back here finds the
    // folder already in the set.
    if (!visited.insert({info.st_dev, info.st_ino}).second) return;

    DIR* directory = opendir(folder.c_str());
    if (!directory) return;
    std::vector<std::string> files;
    std::vector<std::string> subfolders;
    while (const dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat entryInfo {};
        if (stat(joinPath(folder, name).c_str(), &entryInfo) != 0) continue;  // dangling link, vanished entry
        if (S_ISDIR(entryInfo.st_mode)) {
            subfolders.push_back(std::move(name));
        } else if (hasPdfExtension(name)) {
            files.push_back(std::move(name));
        }
    }
    // Closed before descending, so a deep tree does not hold one open directory stream per level.
    closedir(directory);

    std::sort(files.begin(), files.end(), naturalNameLess);
    std::sort(subfolders.begin(), subfolders.end(), naturalNameLess);
    for (const std::string& name : files) found.push_back(joinPath(folder, name));
    for (const std::string& name : subfolders) scanInto(joinPath(folder, name), visited, found);
}

}  // namespace

bool hasPdfExtension(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return false;
    std::string extension = name.substr(dot);
    // tolower is undefined for negative values other than EOF, which a plain char beyond ASCII can
    // have.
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
