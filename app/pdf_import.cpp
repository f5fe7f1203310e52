#include "app/pdf_import.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

namespace quillmark {

namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void searchFolder(const std::filesystem::path& folder, std::set<std::filesystem::path>& visited,
                  const std::function<void(const std::string&)>& found) {
    std::error_code error;
    const std::filesystem::path identity = std::filesystem::canonical(folder, error);
    if (error || !visited.insert(identity).second) return;

    std::filesystem::directory_iterator entries(folder, error);
    if (error) return;
    for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (error) return;
        const std::filesystem::directory_entry& entry = *entries;
        std::error_code kindError;
        if (entry.is_directory(kindError)) {
            searchFolder(entry.path(), visited, found);
        } else if (!kindError && hasPdfExtension(entry.path().string())) {
            found(entry.path().string());
        }
    }
}

}  // namespace

bool hasPdfExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return false;
    return lowerCase(name.substr(dot)) == ".pdf";
}

bool droppedPathIsPdf(const std::string& path) {
    if (path.size() < 3) return false;
    return lowerCase(path.substr(path.size() - 3)) == "pdf";
}

void forEachPdfBelow(const std::string& folder, const std::function<void(const std::string&)>& found) {
    std::set<std::filesystem::path> visited;
    searchFolder(std::filesystem::path(folder), visited, found);
}

}  // namespace quillmark
