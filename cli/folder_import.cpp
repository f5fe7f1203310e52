#include "cli/folder_import.h"

#include <sys/stat.h>

#include <set>

#include "batch/pdf_file_scan.h"
#include "cli/password_source.h"

namespace quillmark::cli {

ImportedFiles importInputs(const std::vector<std::string>& inputs) {
    ImportedFiles imported;
    std::set<std::string> seen;
    std::set<std::string> reported;
    auto add = [&](const std::string& path) {
        std::string full = normalisedPath(path);
        if (seen.insert(full).second) {
            imported.files.push_back(full);
        } else if (reported.insert(full).second) {
            imported.duplicates.push_back(full);
        }
    };
    for (const auto& input : inputs) {
        struct stat info {};
        if (stat(input.c_str(), &info) != 0) {
            imported.missing.push_back(input);
        } else if (S_ISDIR(info.st_mode)) {
            for (const auto& file : scanPdfFolder(normalisedPath(input))) add(file);
        } else {
            add(input);  // a file named on the command line is converted whatever its name
        }
    }
    return imported;
}

}  // namespace quillmark::cli
