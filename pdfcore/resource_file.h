#pragma once
// Data files of the PDF core are opened through one function with a fallback beneath the program
// directory, so a configuration line may name a path of another machine and the file is still
// found in the program's "Resource/" or "Resource/CMap/" directory under the same name.

#include <cstdio>
#include <string>

namespace quillmark {

// Recomputes the program directory (of the running executable, with a trailing '/'); the engine
// does this at every document open before the configuration is built.
void refreshExeDirectory();
// The directory last computed (empty before the first refresh).
const std::string& exeDirectory();
// Tests point the fallback at a directory of their own (with a trailing '/').
void setExeDirectoryForTesting(const std::string& directory);

// Opens a data file; first success wins:
//   1. the path unchanged;
//   2. exeDirectory() + "Resource/" + the path's file name and extension;
//   3. exeDirectory() + "Resource/CMap/" + the path's file name and extension;
//   4. the temporary directory ($TMPDIR or /tmp) + "/" + the unchanged path; a file there is used
//      only when it belongs to the user (or root) and others cannot write it, since anyone can
//      place files in a shared temporary directory.
// Returns null when none opens. resolvedPath (optional) receives the path that opened.
FILE* openResourceFile(const std::string& path, const char* mode, std::string* resolvedPath = nullptr);

// The path openResourceFile would open for reading, or empty when none opens.
std::string resolveResourceFile(const std::string& path);

}  // namespace quillmark
