#include "cli/run_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/json_line.h"

namespace quillmark::cli {
namespace {

// The text with every byte that is not part of well-formed UTF-8 replaced by U+FFFD.
std::string validUtf8(const std::string& text, bool& changed) {
    std::string out;
    changed = false;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        bool valid = length != 0 && i + length <= text.size();
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (std::size_t k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            valid = (next >> 6) == 2;
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8 either.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid && (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) valid = false;
        if (!valid) {
            out += "\xEF\xBF\xBD";
            changed = true;
            ++i;
            continue;
        }
        out.append(text, i, length);
        i += length;
    }
    return out;
}

JsonLine& withPath(JsonLine& line, const std::string& path) {
    bool changed = false;
    line.text("path", validUtf8(path, changed));
    if (changed) line.text("path_hex", hexBytes(path.data(), path.size()));
    return line;
}

}  // namespace

std::string reportLine(const FileReport& report) {
    JsonLine line;
    withPath(line, report.path);
    bool changed = false;
    line.text("status", fileResultKind(report.result))
        .text("reason", validUtf8(report.reason, changed))
        .number("pages", report.pageCount)
        .real("seconds", static_cast<double>(static_cast<long long>(report.seconds * 1000.0 + 0.5)) / 1000.0)
        .text("output", validUtf8(report.outputPath, changed));
    return line.line();
}

std::string missingInputLine(const std::string& path) {
    JsonLine line;
    withPath(line, path);
    return line.text("status", "skipped").text("reason", "not found").number("pages", 0).real("seconds", 0).text("output", "").line();
}

RunReport::~RunReport() { close(); }

bool RunReport::open(const std::string& path, std::string& error) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) error = std::strerror(errno);
    return file_ != nullptr;
}

void RunReport::write(const std::string& line) {
    if (!file_) return;
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) failed_ = true;
}

bool RunReport::close() {
    if (!file_) return !failed_;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

}  // namespace quillmark::cli
