#include "layout/right_to_left.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/utf8.h"

namespace quillmark {
namespace {

// One drawn character per code point, all of style 0; "|" starts style 1.
std::vector<DrawnCharacter> drawn(std::string_view text) {
    std::vector<DrawnCharacter> line;
    std::size_t style = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = decodeUtf8(text, at);
        const std::string character(text.substr(at, step.length));
        at += step.length;
        if (character == "|") {
            ++style;
            continue;
        }
        line.push_back(DrawnCharacter{style, character});
    }
    return line;
}

std::string joined(const std::vector<DrawnCharacter>& line) {
    std::string text;
    for (const DrawnCharacter& character : line) text += character.text;
    return text;
}

// Lines given in the order a PDF draws them, left to right, and the reading order the document
// must hold so that a left-to-right paragraph shows them as the PDF does.
TEST(RightToLeftTest, StretchesAreReversedNumbersAndLeftToRightWordsKept) {
    struct Case {
        const char* name;
        const char* drawnOrder;
        const char* readingOrder;
    };
    const Case cases[] = {
        {"one word", "גבא", "אבג"},
        {"words and a full stop drawn at the left", ".דג בא", ".אב גד"},
        {"a number keeps its digits' order", "דג 12.5 בא", "אב 12.5 גד"},
        {"Arabic-Indic digits are a number too", "ب ٢٠٢٤ ا", "ا ٢٠٢٤ ب"},
        {"a left-to-right word stays", "see גבא here", "see אבג here"},
        {"two stretches around a word", "בא and דג", "אב and גד"},
        {"brackets are mirrored", "ג(ב)א", "א(ב)ג"},
        {"a combining mark stays with its letter", "ב\u05B8א", "אב\u05B8"},
        {"Arabic letters", "ةيبرعلا", "العربية"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DrawnCharacter> line = drawn(c.drawnOrder);
        EXPECT_TRUE(putRightToLeftInReadingOrder(line));
        EXPECT_EQ(joined(line), c.readingOrder);
    }
}

TEST(RightToLeftTest, CharactersKeepTheirStyleRun) {
    std::vector<DrawnCharacter> line = drawn("ג|בא");  // ג is of style 0, ב and א of style 1
    ASSERT_TRUE(putRightToLeftInReadingOrder(line));
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line[0].text, "א");
    EXPECT_EQ(line[0].style, 1u);
    EXPECT_EQ(line[1].style, 1u);
    EXPECT_EQ(line[2].text, "ג");
    EXPECT_EQ(line[2].style, 0u);
}

TEST(RightToLeftTest, LinesWithoutRightToLeftLettersAreLeftAlone) {
    for (const char* text : {"plain (text) 12.5", "Ελληνικά и русский", "हिन्दी 日本語", ""}) {
        SCOPED_TRACE(text);
        std::vector<DrawnCharacter> line = drawn(text);
        EXPECT_FALSE(putRightToLeftInReadingOrder(line));
        EXPECT_EQ(joined(line), text);
    }
}

}  // namespace
}  // namespace quillmark
