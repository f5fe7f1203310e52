#include "docxwriter/scratch_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace quillmark::docx {

ScratchFolder::~ScratchFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

bool ScratchFolder::create(const std::string& outputPath, std::string& error) {
    // A short name of its own, whatever the length of the output's name.
    const std::string::size_type slash = outputPath.rfind('/');
    std::string pattern = (slash == std::string::npos ? std::string(".") : outputPath.substr(0, slash)) + "/.~docx-XXXXXX";
    if (slash == 0) pattern = "/.~docx-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        error = std::strerror(errno);
        return false;
    }
    path_ = pattern;
    return true;
}

}  // namespace quillmark::docx
