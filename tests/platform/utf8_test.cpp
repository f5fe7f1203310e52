#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark {
namespace {

struct Utf8Case {
    const char* what;
    std::string bytes;
    std::vector<char32_t> points;
};

// Well-formed sequences of every length decode whole; every malformed byte is one U+FFFD and
// decoding goes on with the next byte, so the text after a bad byte keeps its characters.
TEST(Utf8, DecodesWellFormedTextAndReplacesEveryMalformedByte) {
    const std::vector<Utf8Case> cases = {
        {"every length", "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {U'A', U'\u00E9', U'\u20AC', U'\U0001F600'}},
        {"stray continuation byte", "a\x80z", {U'a', 0xFFFD, U'z'}},
        {"sequence cut short", "\xE2\x82", {0xFFFD, 0xFFFD}},
        {"sequence cut by a new character", "\xE2\x82Z", {0xFFFD, 0xFFFD, U'Z'}},
        {"overlong slash", "\xC0\xAF", {0xFFFD, 0xFFFD}},
        {"overlong three bytes", "\xE0\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"bad lead byte", "\xFF" "b", {0xFFFD, U'b'}},
        {"empty", "", {}},
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(utf8CodePoints(c.bytes), c.points) << c.what;
    }
}

TEST(Utf8, SaysWhetherAStepIsValidAndHowManyBytesItTakes) {
    const std::string text = "\xE2\x82\xAC\x80";
    const Utf8Step euro = decodeUtf8(text, 0);
    EXPECT_TRUE(euro.valid);
    EXPECT_EQ(euro.length, 3u);
    EXPECT_EQ(euro.codePoint, U'\u20AC');
    const Utf8Step stray = decodeUtf8(text, 3);
    EXPECT_FALSE(stray.valid);
    EXPECT_EQ(stray.length, 1u);
    EXPECT_EQ(stray.codePoint, char32_t{0xFFFD});
}

}  // namespace
}  // namespace quillmark
