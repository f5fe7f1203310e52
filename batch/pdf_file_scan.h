#pragma once
// Which files count as PDF files when a whole folder is imported, and the recursive import itself.
// The desktop's Open Directory and the console's folder arguments share these.

#include <string>
#include <vector>

namespace quillmark {

// True when the part of the file name from its last dot onward, lower-cased, is ".pdf"
// ("a.b.PDF" yes; "readme" and "notes.pdf.txt" no). Only the name after the last '/' counts.
bool hasPdfExtension(const std::string& path);

// Every PDF file in the folder and in all folders below it, folder by folder: first the folder's
// own files, then each of its subfolders with everything below it, files and subfolders each in
// natural name order (batch/natural_name_order.h), the order a file manager shows them in. So the
// files the user sees on opening the chosen folder come first, in the order seen there, and what
// lies below one subfolder stays together. The order never depends on the order the file system
// lists the entries in.
//
// Paths are the folder joined with the names below it. Unreadable folders are passed over; a
// folder reached a second time through a symbolic link is not searched again (the first reaching
// it in this order searches it), so link cycles end.
std::vector<std::string> scanPdfFolder(const std::string& folder);

}  // namespace quillmark
