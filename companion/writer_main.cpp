/*
 * Runs the conversion it is handed once the arguments pass, then reports on standard error and by
 * exit status. Warnings are printed before the outcome is looked at, so a failed run shows those
 * it gathered too.
 */
#include "companion/writer_main.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace quillmark::companion {
namespace {

bool isDecimal(const char* text) {
    if (!*text) return false;
    // strtoll reports overflow only through errno, so a value left from earlier would refuse a
    // good number.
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

int runWriterMain(int argc, char** argv, const char* name, const char* outputName, ConvertRecordFile convert) {
    if (argc != 4 || !isDecimal(argv[3])) {
        std::fprintf(stderr, "usage: %s RECORDFILE %s WINDOW (WINDOW a decimal number, 0 for none)\n", name,
                     outputName);
        return 2;
    }
    const ConversionResult result = convert(argv[1], argv[2]);
    std::size_t start = 0;
    while (start < result.warnings.size()) {
        std::size_t end = result.warnings.find('\n', start);
        if (end == std::string::npos) end = result.warnings.size();
        std::fprintf(stderr, "%s: warning: %s\n", name, result.warnings.substr(start, end - start).c_str());
        // Steps over the newline: "a\nb\n" gives starts 0, 2 and 4, and 4 is the size, so no empty
        // warning follows.
        start = end + 1;
    }
    if (!result.ok) {
        std::fprintf(stderr, "%s: %s\n", name, oneLine(result.error).c_str());
        return 1;
    }
    return 0;
}

}  // namespace quillmark::companion
