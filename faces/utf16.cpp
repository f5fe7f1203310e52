/*
 * Converts UTF-8 to UTF-16, one code point at a time.
 */
#include "faces/utf16.h"

#include "platform/utf8.h"

namespace quillmark {

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string units;
    units.reserve(text.size());
    for (char32_t c : utf8CodePoints(text)) {
        if (c > 0xFFFF) {
            // Needs a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D and lower ten
            // 0x200 give D83D DE00.
            c -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    return units;
}

}  // namespace quillmark
