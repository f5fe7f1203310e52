#include "pdfcore/pdf_version.h"

#include <cctype>
#include <fstream>

namespace quillmark {

namespace {
constexpr size_t kHeaderWindow = 1024;
}

double pdfHeaderVersionOf(const std::string& leadingBytes) {
    std::string window = leadingBytes.substr(0, kHeaderWindow);
    size_t marker = window.find("%PDF-");
    if (marker == std::string::npos) return 0.0;
    // A decimal number: digits, optionally a point and more digits (read past the window if the
    // number straddles it, as a reader of the whole line would).
    size_t i = marker + 5;
    double value = 0.0;
    bool digits = false;
    while (i < leadingBytes.size() && std::isdigit(static_cast<unsigned char>(leadingBytes[i]))) {
        value = value * 10 + (leadingBytes[i++] - '0');
        digits = true;
    }
    if (i < leadingBytes.size() && leadingBytes[i] == '.') {
        ++i;
        double scale = 0.1;
        while (i < leadingBytes.size() && std::isdigit(static_cast<unsigned char>(leadingBytes[i]))) {
            value += (leadingBytes[i++] - '0') * scale;
            scale /= 10;
            digits = true;
        }
    }
    return digits ? value : 0.0;
}

double pdfHeaderVersion(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return 0.0;
    std::string bytes(kPdfHeaderLeadingBytes, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(file.gcount()));
    return pdfHeaderVersionOf(bytes);
}

}  // namespace quillmark
