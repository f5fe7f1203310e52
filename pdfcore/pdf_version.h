#pragma once
// The PDF version a file states in its header: the number after "%PDF-" within the first 1024
// bytes, read as a decimal number; 0 when the marker is absent or the file cannot be read.

#include <cstddef>
#include <string>

namespace quillmark {

// How many leading bytes pdfHeaderVersion reads: the window and a number straddling its end.
inline constexpr std::size_t kPdfHeaderLeadingBytes = 1024 + 16;

double pdfHeaderVersion(const std::string& path);
// The same rule over bytes already read (at most the first 1024 are looked at).
double pdfHeaderVersionOf(const std::string& leadingBytes);

}  // namespace quillmark
