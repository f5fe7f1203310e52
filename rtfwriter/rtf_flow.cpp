// Flowing text (Use Text Box off): the page's bands, columns and paragraphs as the word processor's
// own. Every paragraph has an exact line spacing, the PDF's, and the space before it that puts its
// first baseline where the PDF has it; each line of the PDF keeps its length in the installed
// faces, so the word processor wraps the paragraph where the PDF does.

#include <algorithm>
#include <cmath>

#include "faces/line_fit.h"
#include "flow/paragraph_placement.h"
#include "rtfwriter/rtf_document.h"
#include "output/word_units.h"

namespace quillmark::rtf {
namespace {

std::string number(std::int64_t value) { return std::to_string(value); }

}  // namespace

std::string RtfDocument::sectionHead(std::int64_t width, std::int64_t height, const flow::PageStructure* structure,
                                     const flow::FlowBand* band) const {
    std::string head = "\\sectd\\pgwsxn" + number(width) + "\\pghsxn" + number(height);
    const auto [left, right] = structure ? flow::flowMargins(*structure, width) : flow::FlowMargins{};
    head += "\\marglsxn" + number(left) + "\\margrsxn" + number(right) + "\\margtsxn0\\margbsxn0\\headery0\\footery0";
    if (band && band->columns.size() > 1) {
        // Each column as wide as its text, the first from the left margin, the last to the right one.
        const std::size_t count = band->columns.size();
        head += "\\cols" + number(static_cast<std::int64_t>(count));
        for (std::size_t c = 0; c < count; ++c) {
            const std::int64_t from = c == 0 ? left : unitsToTwips(band->columns[c].left);
            const std::int64_t to = c + 1 == count ? width - right : unitsToTwips(band->columns[c].right);
            head += "\\colno" + number(static_cast<std::int64_t>(c + 1)) + "\\colw" + number(std::max<std::int64_t>(to - from, 20));
            if (c + 1 < count) {
                head += "\\colsr" + number(std::max<std::int64_t>(unitsToTwips(band->columns[c + 1].left) - to, 0));
            }
        }
    }
    return head;
}

// A line of the PDF, as long as there and no longer than `room` twips (flow::placeParagraph says
// how long each line is set).
void RtfDocument::writeFlowingLine(const WriterTextDetail& detail, const WriterTextLine& line, bool cutHyphen,
                                   std::int64_t room, double share) {
    const faces::FlowingLineFit fit = faces::fitFlowingLine(faces_, detail, line, room, share);
    std::string fitting;
    if (fit.scalePercent != 100) fitting += "\\charscalex" + number(fit.scalePercent);
    if (fit.spacingTwips > 0) fitting += "\\expndtw" + number(fit.spacingTwips);
    const WriterTextLine printed = cutHyphen ? flow::withoutFinalHyphen(line) : line;
    for (std::size_t i = 0; i < printed.spans.size(); ++i) {
        const WriterTextSpan& span = printed.spans[i];
        buffer_ += "{" + fitting + spanFormat(detail, span, Around::AnyFormat);
        text_.appendUtf8(span.text, buffer_);
        // The word split across the line end is whole; an optional hyphen lets it break where
        // the PDF breaks it, so the lines after it keep their words.
        if (cutHyphen && i + 1 == printed.spans.size()) buffer_ += "\\-";
        buffer_ += "}";
    }
}

// One paragraph (flow/paragraph_placement.h). Returns where its last line ends, twips from the top
// of the page; `cursor` is where the text above it ends, `next` the paragraph after it in its
// column or cell.
std::int64_t RtfDocument::writeFlowParagraph(const flow::FlowParagraph& paragraph, std::int64_t columnLeft,
                                             std::int64_t columnRight, std::int64_t cursor, const flow::FlowParagraph* next,
                                             bool inCell, bool endsCell) {
    const flow::LinePiece& lead = paragraph.lines.front().pieces.front();
    // In a line of exact height the word processor splits the height between ascent and descent
    // in the proportion of the face's own.
    const faces::FaceHeights heights = faces::lineHeights(faces_, *lead.detail, *lead.line);
    const double ratio = heights.ascent / std::max(heights.ascent + heights.descent, 0.01);
    const flow::ParagraphPlacement placed = flow::placeParagraph(paragraph, ratio, columnLeft, columnRight, cursor,
                                                                 next, inCell ? 0 : flowPageHeight_);
    const char* align = placed.alignment == flow::Alignment::Justified ? "\\qj"
                        : placed.alignment == flow::Alignment::Centre  ? "\\qc"
                        : placed.alignment == flow::Alignment::Right   ? "\\qr"
                                                                       : "\\ql";
    buffer_ += inCell ? "\\pard\\plain\\intbl\\nowidctlpar" : "\\pard\\plain\\nowidctlpar";
    buffer_ += align;
    buffer_ += "\\li" + number(placed.leftIndent) + "\\ri" + number(placed.rightIndent) + "\\fi" +
               number(placed.firstIndent) + "\\sb" + number(placed.before) + "\\sa0\\sl-" + number(placed.spacing) +
               "\\slmult0";
    for (std::int64_t stop : placed.tabStops) buffer_ += "\\tx" + number(stop);
    const WriterTextSpan& leadSpan = lead.line->spans.front();
    buffer_ += spanFormat(*lead.detail, leadSpan, Around::AnyFormat);
    for (const flow::PlacedPiece& piece : placed.pieces) {
        if (piece.tabBefore) buffer_ += "\\tab ";
        writeFlowingLine(*piece.piece->detail, *piece.piece->line, piece.cutHyphen, piece.room, piece.share);
        if (piece.spaceAfter) buffer_ += " ";
    }
    buffer_ += endsCell ? "\\cell\n" : "\\par\n";
    flushBufferIfLarge();
    return placed.end;
}

// The bands of the page from `cursor` (twips from the top of the page) on. Bands of one column
// continue the page's section; a band of columns, and the band after it, open a continuous section
// of their own columns.
void RtfDocument::writeFlowBands(const flow::PageStructure& structure, std::int64_t width, std::int64_t height,
                                 std::int64_t cursor) {
    bool sectionHasColumns = false;
    flowPageHeight_ = height;
    const flow::FlowMargins margins = flow::flowMargins(structure, width);
    const std::int64_t left = margins.left;
    const std::int64_t right = width - margins.right;
    for (std::size_t b = 0; b < structure.bands.size(); ++b) {
        const flow::FlowBand& band = structure.bands[b];
        const bool columns = band.columns.size() > 1;
        if (columns || sectionHasColumns) {
            if (b == 0 && cursor == 0 && columns) {
                // A section of columns cannot open the page: a line of the least height does.
                buffer_ += "\\pard\\plain\\sl-20\\slmult0\\fs2\\par\n";
                cursor = 20;
            }
            buffer_ += "\\sect" + sectionHead(width, height, &structure, &band) + "\\sbknone\n";
            sectionHasColumns = columns;
        }
        if (!band.table.empty()) {
            cursor = writeFlowTable(band.table.front(), left, cursor);
            continue;
        }
        std::int64_t bandEnd = cursor;
        for (std::size_t c = 0; c < band.columns.size(); ++c) {
            const flow::FlowColumn& column = band.columns[c];
            if (c > 0) buffer_ += "\\column ";
            const std::int64_t from = !columns || c == 0 ? left : unitsToTwips(column.left);
            const std::int64_t to = !columns || c + 1 == band.columns.size() ? right : unitsToTwips(column.right);
            std::int64_t at = cursor;
            // The word processor starts every column below the space before the first column's
            // first paragraph: that paragraph is a line of the least height and no space before.
            if (columns && c == 0) {
                buffer_ += "\\pard\\plain\\sl-20\\slmult0\\fs2\\par\n";
                at += 20;
            }
            for (std::size_t p = 0; p < column.paragraphs.size(); ++p) {
                at = writeFlowParagraph(column.paragraphs[p], from, to, at,
                                        p + 1 < column.paragraphs.size() ? &column.paragraphs[p + 1] : nullptr);
            }
            if (column.paragraphs.empty()) buffer_ += "\\pard\\plain\\sl-20\\slmult0\\fs2\\par\n";
            bandEnd = std::max(bandEnd, at);
        }
        cursor = bandEnd;
    }
}

// A ruled table: a row of the word processor's per row of the grid, at least as high as in the
// PDF, each cell as wide as in the PDF with the borders the PDF rules; the cells' text as
// paragraphs placed from the top of their row. A paragraph of the least height, as high as the
// space above the table, puts the table at its place. Returns where the table ends.
std::int64_t RtfDocument::writeFlowTable(const flow::FlowTable& table, std::int64_t marginLeft, std::int64_t cursor) {
    const flow::RuledTable& grid = table.grid;
    const std::int64_t top = unitsToTwips(grid.rowEdges.front());
    if (top - cursor >= 20) {
        buffer_ += "\\pard\\plain\\sl-" + number(top - cursor) + "\\slmult0\\fs2\\par\n";
        cursor = top;
    }
    const std::int64_t ruleWidth = std::clamp<std::int64_t>(unitsToTwips(grid.ruleWidth), 2, 75);
    std::string pen = "\\brdrs\\brdrw" + number(ruleWidth);
    auto colour = colours_.find(grid.ruleColour & 0x00FFFFFF);
    if (colour != colours_.end()) pen += "\\brdrcf" + number(colour->second);
    const std::size_t columns = grid.columns();
    for (std::size_t r = 0; r < grid.rows(); ++r) {
        const std::int64_t rowTop = std::max(unitsToTwips(grid.rowEdges[r]), cursor);
        const std::int64_t rowBottom = std::max(unitsToTwips(grid.rowEdges[r + 1]), rowTop + 20);
        buffer_ += "\\trowd\\trgaph0\\trleft" + number(unitsToTwips(grid.columnEdges.front()) - marginLeft) + "\\trrh" +
                   number(rowBottom - rowTop) +
                   "\\trpaddl30\\trpaddr30\\trpaddt0\\trpaddb0\\trpaddfl3\\trpaddfr3\\trpaddft3\\trpaddfb3";
        for (std::size_t c = 0; c < columns; ++c) {
            const flow::TableCellBorders& borders = grid.cell(r, c);
            if (borders.top) buffer_ += "\\clbrdrt" + pen;
            if (borders.left) buffer_ += "\\clbrdrl" + pen;
            if (borders.bottom) buffer_ += "\\clbrdrb" + pen;
            if (borders.right) buffer_ += "\\clbrdrr" + pen;
            buffer_ += "\\cellx" + number(unitsToTwips(grid.columnEdges[c + 1]) - marginLeft);
        }
        buffer_ += "\n";
        for (std::size_t c = 0; c < columns; ++c) {
            const flow::FlowColumn& cell = table.cells[r * columns + c];
            const std::int64_t from = unitsToTwips(cell.left);
            const std::int64_t to = unitsToTwips(cell.right);
            std::int64_t at = rowTop;
            for (std::size_t p = 0; p < cell.paragraphs.size(); ++p) {
                at = writeFlowParagraph(cell.paragraphs[p], from + 30, to - 30, at,
                                        p + 1 < cell.paragraphs.size() ? &cell.paragraphs[p + 1] : nullptr, true,
                                        p + 1 == cell.paragraphs.size());
            }
            if (cell.paragraphs.empty()) buffer_ += "\\pard\\plain\\intbl\\sl-20\\slmult0\\fs2\\cell\n";
        }
        buffer_ += "\\row\n";
        flushBufferIfLarge();
        cursor = rowBottom;
    }
    return cursor;
}

}  // namespace quillmark::rtf
