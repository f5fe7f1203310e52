// List markers and the lists they open: which lines start an item, which items form one list, at
// which level, numbered from where.
#include "flow/lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark::flow {
namespace {

// The table pairs texts that open a list item with lookalikes that must stay plain text. An
// ambiguous letter is read on its own here: "i." gives the numeral 1, while "v." gives the letter
// 22, and only the surrounding list can turn that into a five.
TEST(ListMarkers, BulletsNumbersLettersAndNumerals) {
    struct Case {
        const char* text;
        bool marker;
        ListNumbering numbering;
        // The place in the sequence whatever the numbering: "b)" is 2, "(xii)" is 12, and a bullet
        // is 0.
        int number;
        const char* before;
        const char* after;
        std::size_t length;
    };
    const Case cases[] = {
        {"\u2022 a bullet", true, ListNumbering::Bullet, 0, "", "", 4},
        {"  \u25E6 an open bullet", true, ListNumbering::Bullet, 0, "", "", 6},
        {"\u25AA a square", true, ListNumbering::Bullet, 0, "", "", 4},
        {"\u2023 a triangle", true, ListNumbering::Bullet, 0, "", "", 4},
        {"\u2013 a dash", true, ListNumbering::Bullet, 0, "", "", 4},
        {"* a star", true, ListNumbering::Bullet, 0, "", "", 2},
        {"\uF0B7 a symbol face's bullet", true, ListNumbering::Bullet, 0, "", "", 4},
        {"\uF0A7 a symbol face's square", true, ListNumbering::Bullet, 0, "", "", 4},
        {"1. one", true, ListNumbering::Decimal, 1, "", ".", 3},
        {"12) twelve", true, ListNumbering::Decimal, 12, "", ")", 4},
        {"b) bee", true, ListNumbering::LowerLetter, 2, "", ")", 3},
        {"(c) sea", true, ListNumbering::LowerLetter, 3, "(", ")", 4},
        {"B. Bee", true, ListNumbering::UpperLetter, 2, "", ".", 3},
        {"iv. four", true, ListNumbering::LowerRoman, 4, "", ".", 4},
        {"(xii) twelve", true, ListNumbering::LowerRoman, 12, "(", ")", 6},
        {"IX. nine", true, ListNumbering::UpperRoman, 9, "", ".", 4},
        {"i. one", true, ListNumbering::LowerRoman, 1, "", ".", 3},
        {"v. a letter unless the list says otherwise", true, ListNumbering::LowerLetter, 22, "", ".", 3},
        {"3.5 mm of rain", false, ListNumbering::Bullet, 0, "", "", 0},
        {"1.2 A numbered section", false, ListNumbering::Bullet, 0, "", "", 0},
        {"-5 degrees", false, ListNumbering::Bullet, 0, "", "", 0},
        {"Hello. World", false, ListNumbering::Bullet, 0, "", "", 0},
        {"ill. a word, not a numeral", false, ListNumbering::Bullet, 0, "", "", 0},
        {"Civil. mixed case", false, ListNumbering::Bullet, 0, "", "", 0},
        {"2019. a year", false, ListNumbering::Bullet, 0, "", "", 0},
        {"(a without its parenthesis", false, ListNumbering::Bullet, 0, "", "", 0},
        {"0. nothing", false, ListNumbering::Bullet, 0, "", "", 0},
        {"I. . . . he said, a line of a quotation", false, ListNumbering::Bullet, 0, "", "", 0},
        {"", false, ListNumbering::Bullet, 0, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<ListMarker> marker = listMarkerOf(c.text);
        // A mismatch here ends the whole test, not just this case, so later rows go unchecked
        // until it is mended.
        ASSERT_EQ(marker.has_value(), c.marker);
        // Rows without a marker carry filler in the remaining columns, and there is nothing to
        // compare it with.
        if (!marker) continue;
        EXPECT_EQ(marker->numbering, c.numbering);
        EXPECT_EQ(marker->number, c.number);
        EXPECT_EQ(marker->before, c.before);
        EXPECT_EQ(marker->after, c.after);
        EXPECT_EQ(marker->length, c.length);
    }
    // The bullets of symbol faces are the bullets they show.
    EXPECT_EQ(listMarkerOf("\uF0B7 x")->bullet, U'\u2022');
    EXPECT_EQ(listMarkerOf("\uF0A7 x")->bullet, U'\u25AA');
    // With no space after it, the bullet's length is its three bytes alone, and it still counts as
    // a marker.
    EXPECT_EQ(listMarkerOf("\u2022")->length, 3u) << "a marker alone: a piece of its own before the text";
}

// A paragraph as lists see it: its marker (or none), where it starts, where its text starts.
ListCandidate item(const std::string& text, float left, float textLeft = 0, bool hanging = false) {
    ListCandidate candidate;
    // The text serves only to find the marker and is not kept, so a text without one gives a body
    // paragraph.
    candidate.marker = listMarkerOf(text);
    candidate.markerLeft = left;
    candidate.textLeft = textLeft;
    // The same em as the 40-unit lines of the other flow tests; the indents in the cases below are
    // to be read against it.
    candidate.em = 40;
    candidate.hanging = hanging;
    return candidate;
}

// The list and level of each paragraph: -1 for none.
std::vector<std::pair<int, int>> placesOf(const DocumentLists& lists) {
    std::vector<std::pair<int, int>> places;
    for (const std::optional<ListItem>& i : lists.items) {
        // The first number is the list's index in the document and the second the level within it.
        // The paragraph's position in the vector is kept, so a body paragraph still takes up an
        // entry.
        places.push_back(i ? std::pair<int, int>{static_cast<int>(i->list), i->level} : std::pair<int, int>{-1, -1});
    }
    return places;
}

// The nested bullets start 60 units, one and a half em, right of the outer ones. The second of
// them sits at 361 rather than 360, so a level has to tolerate a small difference in indent.
TEST(DocumentLists, LevelsFromTheIndentAndNumbersFromTheFirstItem) {
    // Two levels of bullets, body text, a numbered list starting at 3 with its lines hanging.
    const std::vector<ListCandidate> paragraphs = {
        item("\u2022 first", 300, 340),       item("\u2022 second", 300, 340),
        item("- nested", 360, 400),           item("- nested again", 361, 400),
        item("\u2022 back out", 300, 340),    item("Body text after the list", 250),
        item("3. three", 300, 350, true),     item("4. four", 300, 350, true),
        item("the rest of item four's text", 350),  // continues the item: the list goes on
        item("5. five", 300, 350, true),
    };
    const DocumentLists lists = gatherLists(paragraphs);
    ASSERT_EQ(lists.lists.size(), 2u);
    // Coming back to 300 returns to level 0 of the same list instead of opening another. The body
    // text at 250 ends list 0, but the paragraph at 350, where the text of item four starts,
    // belongs to no list itself and leaves list 1 open for "5. five".
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {0, 0}, {0, 1}, {0, 1}, {0, 0},
                                                       {-1, -1}, {1, 0}, {1, 0}, {-1, -1}, {1, 0}};
    EXPECT_EQ(placesOf(lists), expected);
    const DocumentList& bullets = lists.lists[0];
    ASSERT_EQ(bullets.levels.size(), 2u);
    EXPECT_EQ(bullets.levels[0].bullet, U'\u2022');
    EXPECT_EQ(bullets.levels[1].bullet, U'-');
    const DocumentList& numbered = lists.lists[1];
    ASSERT_EQ(numbered.levels.size(), 1u);
    EXPECT_EQ(numbered.levels[0].numbering, ListNumbering::Decimal);
    EXPECT_EQ(numbered.levels[0].start, 3);
    EXPECT_EQ(numbered.levels[0].after, ".");
    // The distance from marker to text: 350 - 300 = 50.
    EXPECT_FLOAT_EQ(numbered.levels[0].hang, 50);
    // The level supplies the punctuation and the marker the number, which gives "4" and ".".
    EXPECT_EQ(printedMarker(numbered.levels[0], *listMarkerOf("4. four")), "4.");
}

TEST(DocumentLists, WhatEndsAListAndWhatStaysText) {
    struct Case {
        const char* name;
        std::vector<ListCandidate> paragraphs;
        std::vector<std::pair<int, int>> places;
    };
    // The text does parse as a marker, so it is the heading flag set below that keeps this
    // paragraph out of the lists.
    ListCandidate heading = item("2. A numbered heading", 250);
    heading.heading = true;
    ListCandidate afterTable = item("\u2022 after the table", 300);
    // Same bullet and same indent as its neighbours: only this flag makes it open list 1 in the
    // table case.
    afterTable.breaks = true;
    // Most cases leave the text position at 0 and the hanging flag off, so the markers, their
    // order and their indents decide. In the nested case "c)" would come second after "a)" and so
    // print as "b)"; it stays text, yet "2. two" still continues list 0. "A. Smith" parses as the
    // letter 1 but stands alone with no hanging lines, so it is text too.
    std::vector<Case> cases = {
        {"numbers that do not follow on start a new list",
         {item("1. one", 300), item("2. two", 300), item("1. one again", 300), item("2. two again", 300)},
         {{0, 0}, {0, 0}, {1, 0}, {1, 0}}},
        {"a numbered item alone without a hanging indent is text",
         {item("Body", 250), item("A. Smith wrote this line", 250), item("Body", 250)},
         {{-1, -1}, {-1, -1}, {-1, -1}}},
        {"a numbered item alone with a hanging indent is a list",
         {item("1. one item whose lines hang", 250, 300, true)},
         {{0, 0}}},
        {"a single bullet is a list", {item("\u2022 alone", 250)}, {{0, 0}}},
        {"a single star is a footnote", {item("Body", 250), item("* a footnote", 250)}, {{-1, -1}, {-1, -1}}},
        {"stars in a row are a list", {item("* one", 250), item("* two", 250)}, {{0, 0}, {0, 0}}},
        {"a heading is no item and ends the list",
         {item("1. one", 300), item("2. two", 300), heading, item("3. three", 300), item("4. four", 300)},
         {{0, 0}, {0, 0}, {-1, -1}, {1, 0}, {1, 0}}},
        {"a table ends the list", {item("\u2022 before", 300), afterTable, item("\u2022 after", 300)}, {{0, 0}, {1, 0}, {1, 0}}},
        {"an i after an h is a letter, a v after an iv a numeral",
         {item("h) eight", 300), item("i) nine", 300), item("j) ten", 300), item("iii. three", 300), item("iv. four", 300),
          item("v. five", 300)},
         {{0, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 0}}},
        {"a deeper item that would show another number stays text",
         {item("1. one", 300), item("a) first", 360), item("c) not b", 360), item("2. two", 300)},
         {{0, 0}, {0, 1}, {-1, -1}, {0, 0}}},
        {"deeper levels restart under each item",
         {item("1. one", 300), item("a) first", 360), item("b) second", 360), item("2. two", 300), item("a) again", 360)},
         {{0, 0}, {0, 1}, {0, 1}, {0, 0}, {0, 1}}},
        {"a marker left of the list's starts another",
         {item("\u2022 in", 400), item("\u2022 in", 400), item("\u2022 out", 250)},
         {{0, 0}, {0, 0}, {1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All the places are compared at once, so a failure prints both sequences under the name
        // of the case.
        EXPECT_EQ(placesOf(gatherLists(c.paragraphs)), c.places);
    }
    // The roman numerals' list reads "v." as five.
    const DocumentLists numerals = gatherLists({item("iv. four", 300), item("v. five", 300)});
    ASSERT_EQ(numerals.lists.size(), 1u);
    EXPECT_EQ(numerals.lists[0].levels[0].numbering, ListNumbering::LowerRoman);
    EXPECT_EQ(numerals.lists[0].levels[0].start, 4);
    // Read alone, this marker is the letter 22, which would print as "xxii." if its number were
    // taken as it is. The level's roman numbering has to make it five again, and so "v.".
    EXPECT_EQ(printedMarker(numerals.lists[0].levels[0], *listMarkerOf("v. five")), "v.");
}

}  // namespace
}  // namespace quillmark::flow
