#pragma once
// Lists of flowing text: the marker that opens a list item (a bullet, or a number or letter with
// its punctuation), and which paragraphs of the document form lists, at which level, with what
// numbering. The companion writers make each list a list of the word processor's, its marker the
// list's own rather than text.
//
// Positions are writer units, page coordinates.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::flow {

enum class ListNumbering : std::uint8_t { Bullet, Decimal, LowerLetter, UpperLetter, LowerRoman, UpperRoman };

// The marker at the start of a line that opens a list item: a bullet glyph (•, ◦, ▪, ‣, –, *, a
// symbol face's bullet) or a number, letter or roman numeral as "1." "1)" "a)" "(a)" "iv.", then
// a space or the end of the text.
struct ListMarker {
    ListNumbering numbering = ListNumbering::Bullet;
    char32_t bullet = 0;        // the bullet as a Unicode character (a symbol face's code mapped)
    int number = 0;             // the value of a number, letter or roman numeral
    // A single i, v, x, l or c (or capital): a letter or a numeral, as the items around it say.
    struct Reading {
        ListNumbering numbering = ListNumbering::Decimal;
        int number = 0;
    };
    std::optional<Reading> otherReading;
    std::string before, after;  // around the number: "(" and ")", or "" and "." or ")"
    std::size_t length = 0;     // bytes of the text it takes: spaces before it, itself, spaces after it
};

// The marker that opens `text` (UTF-8), if any.
std::optional<ListMarker> listMarkerOf(std::string_view text);

// A paragraph of the document's flowing text, in reading order, as lists see it.
struct ListCandidate {
    std::optional<ListMarker> marker;
    float markerLeft = 0;  // where its first line starts
    float textLeft = 0;    // where the text after the marker starts; 0 where not known
    float em = 0;          // the size of its first line
    bool hanging = false;  // lines after the first, or the text after a marker set apart, start right of the marker
    bool heading = false;  // a heading: no list item, and it ends any list
    bool breaks = false;   // a table comes before it: the list before the table ends
};

struct ListLevelFormat {
    ListNumbering numbering = ListNumbering::Bullet;
    char32_t bullet = 0x2022;
    std::string before, after;
    int start = 1;
    float hang = 0;  // from the marker to the text, where an item shows it; 0 where none does
};

// A list of the document: its levels, the first from its first item.
struct DocumentList {
    std::vector<ListLevelFormat> levels;
};

struct ListItem {
    std::size_t list = 0;  // index in DocumentLists::lists
    int level = 0;
};

struct DocumentLists {
    std::vector<DocumentList> lists;
    std::vector<std::optional<ListItem>> items;  // one per candidate
};

// The marker as the list level prints it for an item opened by `marker` (UTF-8): "•", "3.", "(b)", "iv.".
std::string printedMarker(const ListLevelFormat& level, const ListMarker& marker);

// A list item's text starts at most this many ems right of its marker: a glyph further from the
// text after it (a form's box, a bar code's mark) is no marker.
constexpr float kFarthestListTextEms = 4;

// The most levels a list has.
constexpr int kListLevels = 9;

// The lists of the document's paragraphs (in reading order). Consecutive items form a list; a
// paragraph without a marker ends it unless it continues an item's text (it starts at or right of
// the text of the list's first level). An item's level comes from how far its marker is indented
// against the markers before it. A numbered item whose number does not follow on starts a new
// list at its first level, or stays text at a deeper one (the list would show another number).
// A numbered list of one item without a hanging indent stays text ("A. Smith wrote" is no list), and
// so does a single item opened by a star or a dash (a footnote, a line of dialogue).
DocumentLists gatherLists(const std::vector<ListCandidate>& paragraphs);

}  // namespace quillmark::flow
