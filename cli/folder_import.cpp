#include "cli/folder_import.h"

#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "batch/pdf_file_scan.h"
#include "cli/password_source.h"

namespace quillmark::cli {

ImportedFiles importInputs(const std::vector<std::string>& inputs) {
    ImportedFiles imported;
    std::set<std::string> seen;
    std::set<std::string> reported;
    auto add = [&](const std::string& path, const std::string& shardKey) {
        std::string full = normalisedPath(path);
        if (seen.insert(full).second) {
            imported.files.push_back(full);
            imported.shardKeys.push_back(shardKey);
        } else if (reported.insert(full).second) {
            imported.duplicates.push_back(full);
        }
    };
    for (const auto& input : inputs) {
        struct stat info {};
        if (stat(input.c_str(), &info) != 0) {
            imported.missing.push_back(input);
        } else if (S_ISDIR(info.st_mode)) {
            std::string folder = normalisedPath(input);
            if (!folder.empty() && folder.back() == '/') folder.pop_back();
            for (const auto& file : scanPdfFolder(folder)) {
                add(file, file.compare(0, folder.size() + 1, folder + "/") == 0 ? file.substr(folder.size() + 1) : file);
            }
        } else {
            // A file named on the command line is converted whatever its name.
            add(input, std::filesystem::path(input).lexically_normal().string());
        }
    }
    return imported;
}

}  // namespace quillmark::cli
