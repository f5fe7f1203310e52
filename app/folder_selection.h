#pragma once
// What the Select button of the folder selection dialog checks before it returns a folder.

#include <functional>
#include <optional>
#include <string>

namespace quillmark {

inline constexpr const char* kInvalidDirectoryText = "Invalid directory";
inline constexpr const char* kCreateFolderQuestion = "The selected path isn't exist, create it?";
inline constexpr const char* kCannotCreateDirectoryText = "Can not create directory\n";

struct FolderSelectionPrompts {
    // A question with Yes and No buttons; true for Yes.
    std::function<bool(const std::string& question)> askYesNo;
    // An error message box ("Invalid directory").
    std::function<void(const std::string& text)> showError;
    // A message box with an OK button ("Can not create directory\n" and the path).
    std::function<void(const std::string& text)> showMessage;
};

// Checks the path typed in the dialog's path field (empty: the dialog's current folder) and
// returns the folder to import from, ending in exactly one separator; nothing when the dialog is
// to stay open. A path with two separators in a row before its last character is refused; a
// relative path is taken relative to the current folder; a missing folder is created with all
// missing parents when the user agrees, and returned unchanged when the user declines.
std::optional<std::string> checkSelectedFolder(const std::string& fieldText,
                                               const std::string& currentFolder,
                                               const FolderSelectionPrompts& prompts);

}  // namespace quillmark
