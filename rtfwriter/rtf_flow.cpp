// Flowing text (Use Text Box off): the page's bands, columns and paragraphs as the word processor's
// own. Every paragraph has an exact line spacing, the PDF's, and the space before it that puts its
// first baseline where the PDF has it; each line of the PDF keeps its length in the installed
// faces, so the word processor wraps the paragraph where the PDF does.

#include <algorithm>
#include <cmath>

#include "faces/line_fit.h"
#include "rtfwriter/rtf_document.h"
#include "output/word_units.h"

namespace quillmark::rtf {
namespace {

std::string number(std::int64_t value) { return std::to_string(value); }

// A little room beyond the right edge of the text, so that a line as long as in the PDF is not
// wrapped by rounding; too little for another word to fit.
constexpr std::int64_t kRightSlackTwips = 40;
// How long a line that runs on into the next is set, as a share of its length in the PDF.
constexpr double kRunOnShare = 0.985;
// Room kept below the last line of a page for the word processor's rounding.
constexpr std::int64_t kFootRoomTwips = 30;

// Removes the last code point (the hyphen) of the line's text.
WriterTextLine withoutFinalHyphen(const WriterTextLine& line) {
    WriterTextLine cut = line;
    for (auto span = cut.spans.rbegin(); span != cut.spans.rend(); ++span) {
        std::string& text = span->text;
        while (!text.empty() && text.back() == ' ') text.pop_back();
        if (text.empty()) continue;
        std::size_t at = text.size() - 1;
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
        text.erase(at);
        break;
    }
    return cut;
}

// The section's margins, twips: the extent of the page's flowing text, with a little room to
// spare on the right.
struct Margins {
    std::int64_t left = 0, right = 0;
};
Margins marginsOf(const flow::PageStructure& structure, std::int64_t width) {
    return {std::clamp<std::int64_t>(unitsToTwips(structure.textLeft), 0, width / 2),
            std::clamp<std::int64_t>(width - unitsToTwips(structure.textRight) - kRightSlackTwips, 0, width / 2)};
}

bool endsWithSpace(const WriterTextLine& line) {
    return !line.spans.empty() && !line.spans.back().text.empty() && line.spans.back().text.back() == ' ';
}

}  // namespace

std::string RtfDocument::sectionHead(std::int64_t width, std::int64_t height, const flow::PageStructure* structure,
                                     const flow::FlowBand* band) const {
    std::string head = "\\sectd\\pgwsxn" + number(width) + "\\pghsxn" + number(height);
    const auto [left, right] = structure ? marginsOf(*structure, width) : Margins{};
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

// A line of the PDF, as long as there (rounded down: a line a fraction longer would push its last
// word onto the next) and no longer than `room` twips, so that a line running off the page does
// not wrap onto lines the page has no room for. A line that runs on into the next is set a
// little shorter still (`share` of its length): the word processor's rounding of scaled glyphs
// must not push its last word on, and justification spreads it to the edge again.
void RtfDocument::writeFlowingLine(const WriterTextDetail& detail, const WriterTextLine& line, bool cutHyphen,
                                   std::int64_t room, double share) {
    WriterTextLine measured = line;
    measured.width = static_cast<float>(line.width * share);
    if (room > 0 && measured.width * kTwipsPerUnit > static_cast<double>(room)) {
        measured.width = static_cast<float>(static_cast<double>(room) / kTwipsPerUnit);
    }
    const WriterTextLine* fitted = &measured;
    std::string fitting;
    if (std::optional<faces::LineFit> fit = faces::fitLine(faces_, detail, *fitted)) {
        if (fit->ratio < 1) {
            fitting += "\\charscalex" + number(static_cast<std::int64_t>(std::floor(fit->ratio * 100.0)));
        } else if (const auto spacing = static_cast<std::int64_t>(std::floor(fit->exactSpacingTwips)); spacing > 0) {
            fitting += "\\expndtw" + number(spacing);
        }
    }
    const WriterTextLine printed = cutHyphen ? withoutFinalHyphen(line) : line;
    for (std::size_t i = 0; i < printed.spans.size(); ++i) {
        const WriterTextSpan& span = printed.spans[i];
        buffer_ += "{" + fitting + spanFormat(detail, span);
        text_.appendUtf8(span.text, buffer_);
        // The word split across the line end is whole; an optional hyphen lets it break where
        // the PDF breaks it, so the lines after it keep their words.
        if (cutHyphen && i + 1 == printed.spans.size()) buffer_ += "\\-";
        buffer_ += "}";
    }
}

// One paragraph. Returns where its last line ends, twips from the top of the page; `cursor` is
// where the text above it ends, `next` the paragraph after it in its column or cell.
std::int64_t RtfDocument::writeFlowParagraph(const flow::FlowParagraph& paragraph, std::int64_t columnLeft,
                                             std::int64_t columnRight, std::int64_t cursor, const flow::FlowParagraph* next,
                                             bool inCell, bool endsCell) {
    const flow::FlowLine& first = paragraph.lines.front();
    const flow::LinePiece& lead = first.pieces.front();
    // A line of its own is as high as the way to the next paragraph's first line, where that is
    // less than its face's height: lines set close stay close.
    float lineSpacing = paragraph.lineSpacing;
    if (paragraph.lines.size() == 1 && next) {
        const float pitch = next->lines.front().baseline - first.baseline;
        if (pitch > 0) lineSpacing = std::min(lineSpacing, std::max(pitch, 0.7f * first.size));
    }
    std::int64_t spacing = std::max<std::int64_t>(unitsToTwips(lineSpacing), 20);
    const auto lineCount = static_cast<std::int64_t>(paragraph.lines.size());
    // Lines the page shows stay on it: where the text above leaves too little room at the foot of
    // the page, they are set closer.
    if (!inCell && flowPageHeight_ > 0) {
        const std::int64_t room = flowPageHeight_ - kFootRoomTwips - cursor;
        if (spacing * lineCount > room) spacing = std::max<std::int64_t>(room / lineCount, 20);
    }
    // In a line of exact height the word processor splits the height between ascent and descent
    // in the proportion of the face's own.
    const faces::FaceHeights heights = faces::lineHeights(faces_, *lead.detail, *lead.line);
    const double ratio = heights.ascent / std::max(heights.ascent + heights.descent, 0.01);
    std::int64_t top = unitsToTwips(first.baseline) - std::llround(ratio * static_cast<double>(spacing));
    // Text at the foot of the page (a running foot near the edge) must not reach past it, or the
    // word processor would move it to a page of its own.
    const std::int64_t height = spacing * lineCount;
    if (!inCell && flowPageHeight_ > 0) top = std::min(top, flowPageHeight_ - kFootRoomTwips - height);
    const std::int64_t before = std::max<std::int64_t>(top - cursor, 0);

    std::int64_t leftIndent = 0, firstIndent = 0, rightIndent = 0;
    const char* align = "\\ql";
    switch (paragraph.alignment) {
    case flow::Alignment::Justified:
    case flow::Alignment::Left:
        align = paragraph.alignment == flow::Alignment::Justified ? "\\qj" : "\\ql";
        leftIndent = std::max<std::int64_t>(unitsToTwips(paragraph.left) - columnLeft, 0);
        firstIndent = std::max<std::int64_t>(unitsToTwips(paragraph.firstLeft) - columnLeft, 0) - leftIndent;
        // Lines that run on wrap where the PDF's do: at the right edge of the paragraph's lines,
        // with a third of an em to spare for the word processor's rounding of scaled glyphs, too
        // little for another word.
        if (paragraph.lines.size() > 1) {
            const std::int64_t spare = unitsToTwips(0.35 * first.size);
            rightIndent = std::max<std::int64_t>(columnRight - unitsToTwips(paragraph.right) - spare, 0);
        }
        break;
    case flow::Alignment::Centre: {
        align = "\\qc";
        const std::int64_t centre = unitsToTwips((first.left + first.right) / 2);
        const std::int64_t half = std::max<std::int64_t>(std::min(centre - columnLeft, columnRight - centre), 20);
        leftIndent = std::max<std::int64_t>(centre - half - columnLeft, 0);
        rightIndent = std::max<std::int64_t>(columnRight - centre - half, 0);
        break;
    }
    case flow::Alignment::Right:
        align = "\\qr";
        rightIndent = std::max<std::int64_t>(columnRight - unitsToTwips(first.right), 0);
        break;
    }
    buffer_ += inCell ? "\\pard\\plain\\intbl\\nowidctlpar" : "\\pard\\plain\\nowidctlpar";
    buffer_ += align;
    buffer_ += "\\li" + number(leftIndent) + "\\ri" + number(rightIndent) + "\\fi" + number(firstIndent) + "\\sb" +
               number(before) + "\\sa0\\sl-" + number(spacing) + "\\slmult0";
    // A line of pieces apart keeps them apart with tabs.
    if (paragraph.lines.size() == 1 && first.pieces.size() > 1 && paragraph.alignment != flow::Alignment::Centre &&
        paragraph.alignment != flow::Alignment::Right) {
        for (std::size_t p = 1; p < first.pieces.size(); ++p) {
            buffer_ += "\\tx" + number(std::max<std::int64_t>(unitsToTwips(first.pieces[p].left) - columnLeft, 0));
        }
    }
    const WriterTextSpan& leadSpan = lead.line->spans.front();
    buffer_ += spanFormat(*lead.detail, leadSpan);
    for (std::size_t i = 0; i < paragraph.lines.size(); ++i) {
        const flow::FlowLine& line = paragraph.lines[i];
        const bool joined = i < paragraph.hyphenJoined.size() && paragraph.hyphenJoined[i];
        for (std::size_t p = 0; p < line.pieces.size(); ++p) {
            if (p > 0) buffer_ += "\\tab ";
            const bool last = p + 1 == line.pieces.size();
            const std::int64_t start = std::max(unitsToTwips(line.pieces[p].left), columnLeft + leftIndent);
            writeFlowingLine(*line.pieces[p].detail, *line.pieces[p].line, joined && last,
                             last ? columnRight - rightIndent - start : 0,
                             paragraph.lines.size() > 1 && i + 1 < paragraph.lines.size() ? kRunOnShare : 1.0);
        }
        if (i + 1 < paragraph.lines.size() && !joined && !endsWithSpace(*line.pieces.back().line)) buffer_ += " ";
    }
    buffer_ += endsCell ? "\\cell\n" : "\\par\n";
    flushBufferIfLarge();
    return std::max(top, cursor) + height;
}

// The bands of the page from `cursor` (twips from the top of the page) on. Bands of one column
// continue the page's section; a band of columns, and the band after it, open a continuous section
// of their own columns.
void RtfDocument::writeFlowBands(const flow::PageStructure& structure, std::int64_t width, std::int64_t height,
                                 std::int64_t cursor) {
    bool sectionHasColumns = false;
    flowPageHeight_ = height;
    const Margins margins = marginsOf(structure, width);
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
