/*
 * Turns the typed text into a folder path by refusing malformed text first, then trimming and
 * anchoring it, and only then looking at the disk, so a refused text never creates a folder.
 */
#include "app/folder_selection.h"

#include <filesystem>

#include "platform/program_directory.h"

namespace quillmark {

std::optional<std::string> checkSelectedFolder(const std::string& fieldText,
                                               const std::string& currentFolder,
                                               const FolderSelectionPrompts& prompts) {
    std::string path = fieldText.empty() ? currentFolder : fieldText;

    // The empty test comes first because size() - 1 would wrap around. "/a//" is searched as "/a/"
    // and passes; "/a///" is searched as "/a//" and is refused.
    if (path.empty() || path.substr(0, path.size() - 1).find("//") != std::string::npos) {
        prompts.showError(kInvalidDirectoryText);
        return std::nullopt;
    }

    // Trailing separators go (one is added back at the end); the root keeps its own.
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.front() != '/') path = joinPath(currentFolder, path);

    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
        if (prompts.askYesNo(path + "\n\n" + kCreateFolderQuestion)) {
            std::filesystem::create_directories(path, error);
            // The disk decides, not the result of create_directories().
            if (!std::filesystem::is_directory(path, error)) {
                prompts.showMessage(kCannotCreateDirectoryText + path);
                return std::nullopt;
            }
        }
    }
    return path.back() == '/' ? path : path + "/";
}

}  // namespace quillmark
