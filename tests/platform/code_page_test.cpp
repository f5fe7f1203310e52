/*
 * Pins conversion between UTF-16 and named code pages in both directions, using literal byte
 * strings as the expected values. Encoding replaces what the target page lacks, decoding replaces
 * bytes that are invalid, and both put a plain question mark there. The last test covers how a
 * setting's text becomes the page name that the converters take.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

struct EncodeCase {
    const char* codePage;
    std::u16string text;
    std::string expected;
};

TEST(CodePage, EncodesWithQuestionMarksForUnmappableCharacters) {
    const EncodeCase cases[] = {
        {"UTF-8", u"Hello", "Hello"},
        {"UTF-8", u"caf\u00e9 \u4e2d", "caf\xc3\xa9 \xe4\xb8\xad"},
        {"UTF-8", u"\U0001F600", "\xf0\x9f\x98\x80"},           // surrogate pair
        {"CP1252", u"caf\u00e9 \u20ac", "caf\xe9 \x80"},
        {"CP1252", u"a\u4e2db", "a?b"},                        // CJK cannot be shown in 1252
        {"CP1252", u"?", "?"},
        {"CP1252", u"x\U0001F600y", "x?y"},                    // one "?" for the whole pair
        {"CP1252", std::u16string(u"a") + char16_t(0xD800) + u"b", "a?b"},  // unpaired surrogate
        {"CP936", u"\u4e2d\u201c", "\xd6\xd0\xa1\xb0"},
    };
    for (const EncodeCase& c : cases) {
        EXPECT_EQ(utf16ToCodePage(c.text, c.codePage), c.expected) << c.codePage;
    }
}

TEST(CodePage, DecodesAndRoundTrips) {
    EXPECT_EQ(codePageToUtf16("caf\xe9", "CP1252"), u"caf\u00e9");
    EXPECT_EQ(codePageToUtf16("\xd6\xd0", "CP936"), u"\u4e2d");
    // The literal is split because a hex escape runs on through every hex digit, so "\xffb" would
    // be read as one escape.
    EXPECT_EQ(codePageToUtf16("a\xff" "b", "UTF-8"), u"a?b");  // invalid byte
    std::u16string text = u"Gr\u00fc\u00dfe \u4e16\u754c \U0001F600";
    EXPECT_EQ(codePageToUtf16(utf16ToCodePage(text, "UTF-8"), "UTF-8"), text);
}

TEST(CodePage, NamesFromTheSetting) {
    EXPECT_EQ(codePageName(""), "UTF-8");
    EXPECT_EQ(codePageName("65001"), "UTF-8");
    // Digits alone gain the prefix CP, while 65001 maps to UTF-8 and a name such as ISO-8859-2
    // passes through unchanged.
    EXPECT_EQ(codePageName("1252"), "CP1252");
    EXPECT_EQ(codePageName("ISO-8859-2"), "ISO-8859-2");
    EXPECT_THROW(utf16ToCodePage(u"x", "NO-SUCH-CODEPAGE"), std::runtime_error);
}

}  // namespace
}  // namespace quillmark
