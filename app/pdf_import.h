#pragma once
// Which files the file list takes in. Open File and Open Directory use the PDF extension rule of
// batch/pdf_file_scan.h; dropped files have a rule of their own.

#include <string>

#include "batch/pdf_file_scan.h"

namespace quillmark {

// Dropped files: the last three characters of the path, lower-cased, are "pdf".
bool droppedPathIsPdf(const std::string& path);

}  // namespace quillmark
