#pragma once
// Where a paragraph of flowing text goes in the word processor's document, in twips: its exact
// line spacing (the PDF's), the space before it that puts its first baseline where the PDF has it,
// its alignment and indents, its tab stops, and how long each of its lines is to come out so the
// word processor wraps where the PDF does. The companion writers set the paragraph from this in
// their own formats.

#include <cstdint>
#include <vector>

#include "flow/page_structure.h"

namespace quillmark::flow {

// The section's margins of a flowing page, twips: the extent of the page's flowing text, with a
// little room to spare on the right.
struct FlowMargins {
    std::int64_t left = 0, right = 0;
};
FlowMargins flowMargins(const PageStructure& structure, std::int64_t pageWidth);

// One piece of a line of the paragraph: the text of one line of a text detail.
struct PlacedPiece {
    const LinePiece* piece = nullptr;
    bool tabBefore = false;   // a tab keeps it apart from the piece before it
    bool cutHyphen = false;   // its final hyphen goes; an optional hyphen joins the word's halves
    std::int64_t room = 0;    // the most it may take, twips; 0 for no limit
    double share = 1;         // the share of its PDF length it is set to
    bool spaceAfter = false;  // a space joins it to the next line of the paragraph
};

struct ParagraphPlacement {
    Alignment alignment = Alignment::Left;
    std::int64_t spacing = 20;      // exact line height
    std::int64_t before = 0;        // space before
    std::int64_t leftIndent = 0, rightIndent = 0;
    std::int64_t firstIndent = 0;   // of the first line, relative to the left indent (may be negative)
    std::vector<std::int64_t> tabStops;  // from the column's left edge
    std::vector<PlacedPiece> pieces;     // every line's pieces, in order
    std::int64_t end = 0;           // where its last line ends, twips from the top of the page
};

// Places a paragraph of a column (or table cell) from columnLeft to columnRight, twips, below
// `cursor` (where the text above it ends); `next` is the paragraph after it in its column or cell.
// ascentShare: the share of an exact line's height the word processor puts above the baseline
// (faces::kExactLineAscentShare). pageHeight: the page's,
// whose foot the lines keep clear of; 0 in a table cell, which grows with its text.
ParagraphPlacement placeParagraph(const FlowParagraph& paragraph, double ascentShare, std::int64_t columnLeft,
                                  std::int64_t columnRight, std::int64_t cursor, const FlowParagraph* next,
                                  std::int64_t pageHeight);

// The line without its last code point (the hyphen of a split word), spaces after it left out.
WriterTextLine withoutFinalHyphen(const WriterTextLine& line);

}  // namespace quillmark::flow
