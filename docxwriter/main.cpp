// docx RECORDFILE DOCXFILE WINDOW: writes the Word document (.docx) of a record file.
//
// WINDOW is the caller's window as a decimal number (0 for none); it is checked and otherwise
// unused. Exit status: 0 written, 1 the record file is bad or the document cannot be written (one
// line on standard error says why; no document is left behind), 2 wrong arguments.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "docxwriter/docx_conversion.h"

namespace {

bool isDecimal(const char* text) {
    if (!*text) return false;
    errno = 0;
    char* end = nullptr;
    std::strtoll(text, &end, 10);
    return errno == 0 && *end == '\0';
}

// Keeps the message on one line whatever the file names hold.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || !isDecimal(argv[3])) {
        std::fprintf(stderr, "usage: docx RECORDFILE DOCXFILE WINDOW (WINDOW a decimal number, 0 for none)\n");
        return 2;
    }
    quillmark::docx::ConversionResult result = quillmark::docx::convertRecordFile(argv[1], argv[2]);
    if (!result.warnings.empty()) {
        std::string warnings = result.warnings;
        std::size_t start = 0;
        while (start < warnings.size()) {
            std::size_t end = warnings.find('\n', start);
            if (end == std::string::npos) end = warnings.size();
            std::fprintf(stderr, "docx: warning: %s\n", warnings.substr(start, end - start).c_str());
            start = end + 1;
        }
    }
    if (!result.ok) {
        std::fprintf(stderr, "docx: %s\n", oneLine(result.error).c_str());
        return 1;
    }
    return 0;
}
