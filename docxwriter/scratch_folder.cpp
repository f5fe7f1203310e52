#include "docxwriter/scratch_folder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/file_replacement.h"

namespace quillmark::docx {

ScratchFolder::~ScratchFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

bool ScratchFolder::create(const std::string& outputPath, std::string& error) {
    // The output's name and a tail of its own: in a run the output is a working file of a private
    // name, so the folder is one too, which the run removes with the output's working files and a
    // later run removes when this one was killed.
    const std::string::size_type slash = outputPath.rfind('/');
    const std::string name = slash == std::string::npos ? outputPath : outputPath.substr(slash + 1);
    std::string pattern = outputPath.substr(0, slash == std::string::npos ? 0 : slash + 1) +
                          (name.empty() || name[0] != '.' ? "." : "") + name + ".XXXXXX";
    if (!createPrivateFolder(pattern)) {
        error = std::strerror(errno);
        return false;
    }
    path_ = pattern;
    return true;
}

}  // namespace quillmark::docx
