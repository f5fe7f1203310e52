#pragma once
// Where a text box goes on the page and where its lines go in it, for the text blocks set in text
// boxes (Use Text Box on, and the labels of figures where the text flows).
//
// A block with its detail is a box whose lines are paragraphs, each at its own baseline and indent,
// in the faces and sizes of its runs. Every line has an exact height, four fifths of which the word
// processor puts above the baseline (faces::kExactLineAscentShare): the first as high as its face
// needs, its baseline that share of it below the top of the box; each further one so that its
// baseline lands at the PDF's distance from the one before. A box of one row is single-spaced,
// its baseline one ascent of its face below the top of the box. The box reaches a
// little left of the text, with an inner margin of the same width, so that glyphs overhanging
// their origin (serif and italic capitals) are not cut at the box's edge.
//
// Boxes reaching past the page are pushed back inside by the word processors, which would move the
// text; so an upright box is cut at the page's edges, and what it loses on the left comes off its
// inner margin.

#include <cstdint>
#include <string_view>
#include <vector>

#include "drawing/twip_box.h"
#include "faces/font_catalogue.h"
#include "records/writer_model.h"

namespace quillmark::drawing {

// The detail of the text block at `index`: the record right after it, when that is one with lines.
const WriterTextDetail* textDetailOf(const WriterPage& page, std::size_t index);

// The layout puts a gap space before a block's first character when that character lies right of
// the previously appended one; the block's x is that of the character, so the space would only
// push the text right. The text without it.
std::string_view withoutGapSpace(std::string_view text);

// The layout places a block a third of its height right of the first character and its top one
// and a half heights above the baseline; these undo that to find the PDF's own text position, in
// writer units.
double textLeftUnits(const WriterTextBlock& block);
double baselineUnits(const WriterTextBlock& block);

// The font size of a block without detail, half-points, within what the word processors accept.
std::int64_t blockHalfPoints(const WriterTextBlock& block);

// The box of a block without detail (a record file of an older layout): from its first character
// to the right edge of the page (the text is left-aligned, so the extra width only keeps a face
// slightly wider than the PDF's from wrapping a line the PDF did not wrap), its top one ascent of
// the text face above the baseline, as high as its lines single-spaced; inside the page.
TwipBox plainTextBox(const WriterTextBlock& block, std::int64_t pageWidth, std::int64_t pageHeight);

// One line of a box with detail. A line on the baseline of the line before it that starts right of
// that line's end (a table's next cell, the next field of a screen) continues its row: it follows
// a tab whose stop is its indent, so the row is one paragraph and each piece keeps its own start.
struct TextBoxLine {
    std::int64_t indent = 0;       // twips from the inner margin; of a row's further piece, its tab stop
    std::int64_t exactHeight = 0;  // twips; 0 for a single-spaced box of one row and a row's further pieces
    bool continuesRow = false;
};

struct DetailedTextBox {
    // The box, twips, page coordinates, before it is turned about its centre.
    double centreX = 0, centreY = 0, halfWidth = 0, halfHeight = 0;
    // Text at an angle: the box is turned by `clockwise` degrees, within half a turn either way,
    // and is as wide as its text plus the same margin on either side.
    bool turned = false;
    double clockwise = 0;
    // Upright: the box on the page, cut at its edges.
    TwipBox box;
    // The inner left margin: of an upright box, what is left of it at the page's edge; of a turned
    // one, the margin the box has on either side of its text.
    std::int64_t innerLeft = 0;
    std::vector<TextBoxLine> lines;  // one per line of the detail
};

// The box of a block with its detail (which has lines).
DetailedTextBox placeDetailedTextBox(faces::FontCatalogue* faces, const WriterTextDetail& detail,
                                     std::int64_t pageWidth, std::int64_t pageHeight);

}  // namespace quillmark::drawing
