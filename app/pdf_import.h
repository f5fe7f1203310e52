#pragma once
// Which files the file list takes in, by each of its three ways in.

#include <functional>
#include <string>

namespace quillmark {

// Open File and Open Directory: the part of the file name from its last dot onward, lower-cased,
// is ".pdf" ("a.b.pdf" and "x.PDF" yes; "readme" and "notes.pdf.txt" no).
bool hasPdfExtension(const std::string& path);

// Dropped files: the last three characters of the path, lower-cased, are "pdf".
bool droppedPathIsPdf(const std::string& path);

// Open Directory: every file with a PDF extension in the folder and all folders below it, depth
// first in the order the file system lists the entries (a folder is searched as soon as it is
// met). Folders that cannot be read are passed over; a folder reached a second time through a
// symbolic link is not searched again.
void forEachPdfBelow(const std::string& folder, const std::function<void(const std::string&)>& found);

}  // namespace quillmark
