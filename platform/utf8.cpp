/*
 * Reads one UTF-8 sequence at a position, or walks a whole text by repeating that step.
 */
#include "platform/utf8.h"

namespace quillmark {

Utf8Step decodeUtf8(std::string_view text, std::size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 6    ? 2
                               : (lead >> 4) == 14   ? 3
                               : (lead >> 3) == 30   ? 4
                                                     : 0;
    // The lead byte keeps its payload bits and each further byte adds six: E2 82 AC goes 2, 0x82,
    // 0x20AC.
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool valid = length != 0 && at + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[at + k]);
        valid = (next >> 6) == 2;
        c = (c << 6) | (next & 0x3F);
    }
    // The shortest form only: two bytes from U+0080, three from U+0800, four from U+10000.
    static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    // A length of 0 is already invalid, so the table is indexed only with 1 to 4.
    if (!valid || c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return Utf8Step{};
    return Utf8Step{c, length, true};
}

std::vector<char32_t> utf8CodePoints(std::string_view text) {
    std::vector<char32_t> points;
    points.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Step step = decodeUtf8(text, i);
        points.push_back(step.codePoint);
        // The length is at least 1 even for a malformed byte, so the loop ends.
        i += step.length;
    }
    return points;
}

}  // namespace quillmark
