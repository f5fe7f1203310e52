#pragma once
// Which files count as PDF files when a whole folder is imported, and the recursive import itself.
// The desktop's Open Directory and the console's folder arguments share these.

#include <string>
#include <vector>

namespace quillmark {

// True when the part of the file name from its last dot onward, lower-cased, is ".pdf"
// ("a.b.PDF" yes; "readme" and "notes.pdf.txt" no). Only the name after the last '/' counts.
bool hasPdfExtension(const std::string& path);

// Every PDF file in the folder and in all folders below it, depth first: each entry is taken in
// the order the file system lists it, and a folder is searched at once when it is met. Paths are
// the folder joined with the names below it. Unreadable folders are passed over; a folder reached
// a second time through a symbolic link is not searched again, so link cycles end.
std::vector<std::string> scanPdfFolder(const std::string& folder);

}  // namespace quillmark
