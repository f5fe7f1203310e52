#pragma once
// UTF-8 decoded one code point at a time, the one decoder of the project: the record file's texts,
// the recognised text of scans and the names a report writes all go through it.

#include <cstddef>
#include <string_view>
#include <vector>

namespace quillmark {

struct Utf8Step {
    char32_t codePoint = 0xFFFD;
    std::size_t length = 1;  // bytes taken
    bool valid = false;
};

// The code point that starts at `at` (< text.size()). A byte that does not start well-formed UTF-8
// (a stray continuation byte, a sequence cut short, an overlong form, a surrogate, a value past
// U+10FFFF) is U+FFFD of one byte, not valid.
Utf8Step decodeUtf8(std::string_view text, std::size_t at);

// Every code point of the text, a malformed byte as U+FFFD.
std::vector<char32_t> utf8CodePoints(std::string_view text);

}  // namespace quillmark
