/*
 * Checks how the UTF-16 text of a run becomes bytes in a named code page. The result holds at most
 * 15 bytes; longer text gives an empty string, not a shortened one. Since an encoder remembers
 * characters between calls, a shared one is also compared with fresh ones.
 */
#include "layout/run_text_encoder.h"

#include <gtest/gtest.h>

#include "tests/layout/layout_fixtures.h"

namespace quillmark {
namespace {

struct EncodeCase {
    const char* name;
    const char* codePage;
    std::u16string text;
    std::string expected;
};

TEST(RunTextEncoder, ConvertsOneCharacterWithTheOutputSubstitutions) {
    // A leading question mark that stands for an unmappable character becomes a space, unless the
    // character's low byte is 0x3F, as in U+013F. Later ones stay, so two unmappable ideographs
    // give " ?". The explicit length of 3 keeps the NUL and the b after it in the last input.
    const EncodeCase cases[] = {
        {"ASCII", "UTF-8", u"A", "A"},
        {"UTF-8 two bytes", "UTF-8", u"\u00e9", "\xc3\xa9"},
        {"UTF-8 CJK", "UTF-8", u"\u4e2d", "\xe4\xb8\xad"},
        {"UTF-8 surrogate pair", "UTF-8", u"\U0001F600", "\xf0\x9f\x98\x80"},
        {"ligature of three units", "UTF-8", u"ffi", "ffi"},
        {"unpaired surrogate becomes a space", "UTF-8", std::u16string(1, char16_t(0xD800)), " "},
        {"CJK on a Western code page becomes a space", "CP1252", u"\u4e2d", " "},
        {"a real question mark stays", "CP1252", u"?", "?"},
        {"unmappable with low byte 0x3F stays a question mark", "CP1252", u"\u013f", "?"},
        {"only the first byte is replaced", "CP1252", u"\u4e2d\u4e2d", " ?"},
        {"1252 curly quotes are kept", "CP1252", u"\u2018\u201d", "\x91\x94"},
        {"936 left single quote", "CP936", u"\u2018", "'"},
        {"936 right single quote", "CP936", u"\u2019", "'"},
        {"936 left double quote", "CP936", u"\u201c", "\""},
        {"936 right double quote ends the form", "CP936", u"\u201d\u4e2d", "\""},
        {"936 ideograph", "CP936", u"\u4e2d", "\xd6\xd0"},
        {"15 bytes fit", "UTF-8", u"abcdefghijklmno", "abcdefghijklmno"},
        {"16 bytes do not fit", "UTF-8", u"abcdefghijklmnop", ""},
        {"cut at the first NUL", "UTF-8", std::u16string(u"a\0b", 3), "a"},
    };
    for (const EncodeCase& c : cases) {
        RunTextEncoder encoder(c.codePage);
        EXPECT_EQ(encoder.encode(test::glyph(c.text, 0, 0)), c.expected) << c.name;
    }
}

TEST(RunTextEncoder, OneEncoderGivesEveryRunItsOwnForm) {
    // An encoder serves a whole page and remembers converted characters; the answers must not mix.
    for (const char* codePage : {"CP1252", "CP936"}) {
        RunTextEncoder page(codePage);
        // Repeated texts exercise the remembered answers, and "ab" must not be answered with the
        // form stored for "a".
        for (const std::u16string text : {u"a", u"\u4e2d", u"?", u"a", u"\u201c", u"\u4e2d", u"ab"}) {
            EXPECT_EQ(page.encode(test::glyph(text, 0, 0)), RunTextEncoder(codePage).encode(test::glyph(text, 0, 0)))
                << codePage;
        }
    }
}

TEST(RunTextEncoder, ConvertsOnlyTheRunsLength) {
    TextRun run = test::glyph(u"ab", 0, 0);
    // The run's length limits the conversion, even when the text holds more.
    run.length = 1;
    EXPECT_EQ(RunTextEncoder("UTF-8").encode(run), "a");
    run.length = 0;
    EXPECT_EQ(RunTextEncoder("UTF-8").encode(run), "");
    run.length = 5;  // longer than the text: only what is there
    EXPECT_EQ(RunTextEncoder("UTF-8").encode(run), "ab");
}

TEST(RunTextEncoder, UnknownCodePageIsAnError) {
    // Construction and encoding are both inside the expression, so the error may come from either.
    EXPECT_THROW(RunTextEncoder("NO-SUCH-CODEPAGE").encode(test::glyph(u"a", 0, 0)), std::runtime_error);
}

}  // namespace
}  // namespace quillmark
