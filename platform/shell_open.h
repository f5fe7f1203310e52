#pragma once
// The desktop shell's "open" and "explore" verbs: a document opened with its associated program,
// a folder shown in the file manager. Both go through xdg-open with the path as one argument and
// do not wait; failures are silent, as the callers expect.

#include <string>

namespace quillmark {

// True when the opener could be started.
bool shellOpen(const std::string& path);
bool shellExplore(const std::string& folder);

}  // namespace quillmark
