/*
 * Tests a dropped path by its text alone; the file itself is not opened.
 */
#include "app/pdf_import.h"

#include <cctype>

namespace quillmark {

bool droppedPathIsPdf(const std::string& path) {
    if (path.size() < 3) return false;
    std::string tail = path.substr(path.size() - 3);
    // The cast keeps bytes above 127 within the range tolower accepts.
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == "pdf";
}

}  // namespace quillmark
