#pragma once
// The directory of the running executable: the base of every file the programs read or run
// beside themselves ("Settings.ini", "config.lst", "Resource/", the companion writer, ...).

#include <string>

namespace quillmark {

// Directory of /proc/self/exe with a trailing '/'; empty when it cannot be determined. The kernel
// names the real file there, so a program started through a symbolic link (PREFIX/bin/quillmark
// -> ../lib/quillmark/quillmark) finds its real program directory.
std::string programDirectory();

// Joins a directory (with or without a trailing separator) and a name.
std::string joinPath(const std::string& directory, const std::string& name);

// The source path with its last extension replaced ("a.b.pdf" + ".rtf" gives "a.b.rtf").
// A path without extension gets the new one appended.
std::string replaceExtension(const std::string& path, const std::string& newExtension);

// The folder part of a path, with its trailing separator ("" for a bare name).
std::string directoryOf(const std::string& path);

}  // namespace quillmark
