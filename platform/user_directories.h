#pragma once
// Private per-user directories: the configuration directory (protection key) and the cache
// directory (dumped stencil masks, the office profile). Both are created with mode 0700.

#include <optional>
#include <string>

namespace quillmark {

// $XDG_CONFIG_HOME/quillmark (default ~/.config/quillmark), created when missing; nothing when it
// cannot be created or is not a private directory of this user.
std::optional<std::string> userConfigDirectory();

// $XDG_CACHE_HOME/quillmark (default ~/.cache/quillmark), likewise.
std::optional<std::string> userCacheDirectory();

// Creates a directory and its parents (each new one with the given mode). True when it exists
// afterwards as a directory.
bool makeDirectories(const std::string& path, unsigned mode = 0700);

}  // namespace quillmark
