#pragma once
// A document is written under a temporary name beside its final one and put in place only when
// complete, so a failed or stopped run leaves no partial file and an existing file is replaced only
// by a complete one.

#include <cstdio>
#include <string>

namespace quillmark {

// Creates a new file of its own beside `path` ("PATH.XXXXXX", for its owner only) and opens it for
// writing; null, with errno set, when it cannot. temporaryName receives its name.
std::FILE* createFileBeside(const std::string& path, std::string& temporaryName);

// Creates a new folder for its owner only from a name that ends in "XXXXXX" (the six letters become
// a tail of its own); false, with errno set, when it cannot. The name then holds the folder's.
bool createPrivateFolder(std::string& name);

// Creates a new empty file for its owner only from a name that ends in "XXXXXX", as above.
bool createPrivateFile(std::string& name);

// Gives the finished file the permissions any new file of the user gets and renames it to
// `target`, replacing what is there; false, with errno set, when it cannot.
bool putFinishedFileInPlace(const std::string& finished, const std::string& target);

}  // namespace quillmark
