#pragma once
// One JSON object on one line, built field by field in the order given: the output format of the
// dump commands, which tests and tools read line by line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "extract/content_json.h"

namespace quillmark::cli {

class JsonLine {
public:
    JsonLine& number(std::string_view key, std::int64_t value);
    // Single-precision values (such as a PDF version) print with the digits that tell them apart.
    JsonLine& real(std::string_view key, double value);
    // A number as real() writes it, for arrays built by the caller.
    static std::string realText(double value);
    // text must be UTF-8; it is escaped as JSON requires.
    JsonLine& text(std::string_view key, std::string_view value);
    // A value that is already JSON (an array or object built by the caller).
    JsonLine& raw(std::string_view key, std::string_view json);
    // The finished object without the line feed, to nest in another.
    std::string object() const { return "{" + body_ + "}"; }
    // The finished object followed by a line feed.
    std::string line() const { return "{" + body_ + "}\n"; }

private:
    void key(std::string_view name);
    std::string body_;
};

// jsonEscape, hexBytes and sha256Hex are shared with the content trace (extract/content_json.h).
using quillmark::hexBytes;
using quillmark::jsonEscape;
using quillmark::sha256Hex;

}  // namespace quillmark::cli
