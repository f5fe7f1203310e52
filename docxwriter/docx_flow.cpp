// Flowing text (Use Text Box off): the page's bands, columns and paragraphs as the word processor's
// own, placed as flow/paragraph_placement.h says. A band of columns is a continuous section of its
// columns; a ruled table a table whose borders replace the rules.

#include <algorithm>
#include <cmath>

#include "docxwriter/docx_document.h"
#include "docxwriter/drawing_markup.h"
#include "docxwriter/xml_text.h"
#include "drawing/text_box.h"
#include "faces/line_fit.h"
#include "flow/paragraph_placement.h"
#include "output/word_units.h"
#include "platform/code_page.h"

namespace quillmark::docx {
namespace {

std::string number(std::int64_t value) { return std::to_string(value); }

constexpr const char* kCellMargin = "30";  // twips left and right of a cell's text

std::string twips(const char* name, std::int64_t value) {
    return std::string(" w:") + name + "=\"" + number(value) + "\"";
}

}  // namespace

std::string DocxDocument::sectionProperties(std::int64_t width, std::int64_t height,
                                            const flow::PageStructure* structure, const flow::FlowBand* band,
                                            bool continuous) const {
    std::string properties = "<w:sectPr>";
    if (continuous) properties += "<w:type w:val=\"continuous\"/>";
    properties += "<w:pgSz" + twips("w", width) + twips("h", height) + (width > height ? " w:orient=\"landscape\"" : "") +
                  "/>";
    const auto [left, right] = structure ? flow::flowMargins(*structure, width) : flow::FlowMargins{};
    properties += "<w:pgMar w:top=\"0\"" + twips("right", right) + " w:bottom=\"0\"" + twips("left", left) +
                  " w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/>";
    if (band && band->columns.size() > 1) {
        // Each column as wide as its text, the first from the left margin, the last to the right one.
        const std::size_t count = band->columns.size();
        properties += "<w:cols w:num=\"" + number(static_cast<std::int64_t>(count)) + "\" w:equalWidth=\"0\">";
        for (std::size_t c = 0; c < count; ++c) {
            const std::int64_t from = c == 0 ? left : unitsToTwips(band->columns[c].left);
            const std::int64_t to = c + 1 == count ? width - right : unitsToTwips(band->columns[c].right);
            properties += "<w:col" + twips("w", std::max<std::int64_t>(to - from, 20));
            if (c + 1 < count) {
                properties += twips("space", std::max<std::int64_t>(unitsToTwips(band->columns[c + 1].left) - to, 0));
            }
            properties += "/>";
        }
        properties += "</w:cols>";
    }
    return properties + "</w:sectPr>";
}

// A block without the structure of a flowing page (a record file of an older layout): a paragraph
// at its left edge, the first of the page below the space that puts it at its place.
void DocxDocument::writeFlowingBlock(const WriterTextBlock& block, const WriterTextDetail* detail, bool firstOnPage) {
    std::size_t lead = 0;
    while (lead < block.text.size() && block.text[lead] == '\n') ++lead;
    const std::int64_t fontTwips = drawing::blockHalfPoints(block) * 10;
    // The layout counts a leading line feed as four thirds of the block's height.
    const std::int64_t lineTwips = std::max<std::int64_t>(fontTwips * 4 / 3, 20);
    const std::string spacing = "<w:spacing w:line=\"" + number(lineTwips) + "\" w:lineRule=\"exact\"/>";
    std::string mark;
    appendBlockProperties(mark, block);
    for (std::size_t i = 0; i < lead; ++i) startParagraph(spacing + mark);
    const std::int64_t indent = std::max<std::int64_t>(0, unitsToTwips(drawing::textLeftUnits(block)));
    std::int64_t before = 0;
    if (firstOnPage) before = std::max<std::int64_t>(unitsToTwips(drawing::baselineUnits(block)) - lineTwips, 0);
    std::string properties = "<w:spacing" + twips("before", before) + twips("line", lineTwips) + " w:lineRule=\"exact\"/>";
    if (indent > 0) properties += "<w:ind" + twips("left", indent) + "/>";
    startParagraph(properties + mark);
    std::string& out = paragraph_.content;
    if (detail) {
        // The lines of the block, each in the faces and sizes of its runs, and no longer than in
        // the PDF, so that a face wider than the PDF's does not wrap a line the PDF did not wrap.
        for (std::size_t i = 0; i < detail->lines.size(); ++i) {
            if (i > 0) out += "<w:r><w:br/></w:r>";
            appendLine(out, *detail, detail->lines[i], LineFitting::NarrowerOnly);
        }
    } else {
        out += "<w:r>" + mark;
        appendRunText(out, codePageToUtf8(drawing::withoutGapSpace(std::string_view(block.text).substr(lead))));
        out += "</w:r>";
    }
}

// A line of the PDF, as long as there and no longer than `room` twips.
void DocxDocument::writeFlowingLine(std::string& out, const WriterTextDetail& detail, const WriterTextLine& line,
                                    bool cutHyphen, std::int64_t room, double share) {
    const faces::FlowingLineFit fit = faces::fitFlowingLine(faces_, detail, line, room, share);
    std::string fitting;
    if (fit.spacingTwips > 0) fitting += "<w:spacing w:val=\"" + number(fit.spacingTwips) + "\"/>";
    if (fit.scalePercent != 100) fitting += "<w:w w:val=\"" + number(fit.scalePercent) + "\"/>";
    const WriterTextLine printed = cutHyphen ? flow::withoutFinalHyphen(line) : line;
    for (std::size_t i = 0; i < printed.spans.size(); ++i) {
        const WriterTextSpan& span = printed.spans[i];
        out += "<w:r>";
        appendSpanProperties(out, detail, span, fitting);
        appendRunText(out, span.text);
        // The word split across the line end is whole; an optional hyphen lets it break where the
        // PDF breaks it, so the lines after it keep their words.
        if (cutHyphen && i + 1 == printed.spans.size()) out += "<w:softHyphen/>";
        out += "</w:r>";
    }
}

// One paragraph. Returns where its last line ends, twips from the top of the page.
std::int64_t DocxDocument::writeFlowParagraph(const flow::FlowParagraph& paragraph, std::int64_t columnLeft,
                                              std::int64_t columnRight, std::int64_t cursor,
                                              const flow::FlowParagraph* next, bool inCell, bool columnBreak) {
    const flow::LinePiece& lead = paragraph.lines.front().pieces.front();
    // In a line of exact height the word processor splits the height between ascent and descent
    // in the proportion of the face's own.
    const faces::FaceHeights heights = faces::lineHeights(faces_, *lead.detail, *lead.line);
    const double ratio = heights.ascent / std::max(heights.ascent + heights.descent, 0.01);
    const flow::ParagraphPlacement placed = flow::placeParagraph(paragraph, ratio, columnLeft, columnRight, cursor,
                                                                 next, inCell ? 0 : flowPageHeight_);
    std::string properties;
    if (!placed.tabStops.empty()) {
        properties += "<w:tabs>";
        for (std::int64_t stop : placed.tabStops) properties += "<w:tab w:val=\"left\"" + twips("pos", stop) + "/>";
        properties += "</w:tabs>";
    }
    properties += "<w:spacing" + twips("before", placed.before) + " w:after=\"0\"" + twips("line", placed.spacing) +
                  " w:lineRule=\"exact\"/>";
    properties += "<w:ind" + twips("left", placed.leftIndent) + twips("right", placed.rightIndent) +
                  (placed.firstIndent < 0 ? twips("hanging", -placed.firstIndent) : twips("firstLine", placed.firstIndent)) +
                  "/>";
    properties += placed.alignment == flow::Alignment::Justified ? "<w:jc w:val=\"both\"/>"
                  : placed.alignment == flow::Alignment::Centre  ? "<w:jc w:val=\"center\"/>"
                  : placed.alignment == flow::Alignment::Right   ? "<w:jc w:val=\"right\"/>"
                                                                 : "<w:jc w:val=\"left\"/>";
    // The paragraph mark in the format of its first run.
    appendSpanProperties(properties, *lead.detail, lead.line->spans.front(), {});
    startParagraph(std::move(properties));
    std::string& out = paragraph_.content;
    if (columnBreak) out += "<w:r><w:br w:type=\"column\"/></w:r>";
    for (const flow::PlacedPiece& piece : placed.pieces) {
        if (piece.tabBefore) out += "<w:r><w:tab/></w:r>";
        writeFlowingLine(out, *piece.piece->detail, *piece.piece->line, piece.cutHyphen, piece.room, piece.share);
        if (piece.spaceAfter) out += "<w:r><w:t xml:space=\"preserve\"> </w:t></w:r>";
    }
    return placed.end;
}

// The bands of the page from `cursor` (twips from the top of the page) on. Bands of one column
// continue the page's section; a band of columns, and the band after it, open a continuous section
// of their own columns.
void DocxDocument::writeFlowBands(const flow::PageStructure& structure, std::int64_t width, std::int64_t height,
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
                writeSpacerParagraph(20);
                cursor = 20;
            }
            beginSection(sectionProperties(width, height, &structure, &band, true));
            sectionHasColumns = columns;
        }
        if (!band.table.empty()) {
            cursor = writeFlowTable(band.table.front(), left, cursor);
            continue;
        }
        std::int64_t bandEnd = cursor;
        for (std::size_t c = 0; c < band.columns.size(); ++c) {
            const flow::FlowColumn& column = band.columns[c];
            const std::int64_t from = !columns || c == 0 ? left : unitsToTwips(column.left);
            const std::int64_t to = !columns || c + 1 == band.columns.size() ? right : unitsToTwips(column.right);
            std::int64_t at = cursor;
            // The word processor starts every column below the space before the first column's
            // first paragraph: that paragraph is a line of the least height and no space before.
            if (columns && c == 0) {
                writeSpacerParagraph(20);
                at += 20;
            }
            for (std::size_t p = 0; p < column.paragraphs.size(); ++p) {
                at = writeFlowParagraph(column.paragraphs[p], from, to, at,
                                        p + 1 < column.paragraphs.size() ? &column.paragraphs[p + 1] : nullptr, false,
                                        c > 0 && p == 0);
            }
            if (column.paragraphs.empty()) writeSpacerParagraph(20, c > 0);
            bandEnd = std::max(bandEnd, at);
        }
        cursor = bandEnd;
    }
}

// A ruled table: a row per row of the grid, at least as high as in the PDF, each cell as wide as in
// the PDF with the borders the PDF rules; the cells' text as paragraphs placed from the top of
// their row. A paragraph of the least height, as high as the space above the table, puts the table
// at its place. Returns where the table ends.
std::int64_t DocxDocument::writeFlowTable(const flow::FlowTable& table, std::int64_t marginLeft, std::int64_t cursor) {
    const flow::RuledTable& grid = table.grid;
    const std::int64_t top = unitsToTwips(grid.rowEdges.front());
    if (top - cursor >= 20) {
        writeSpacerParagraph(top - cursor);
        cursor = top;
    }
    startTable();
    // Border widths in eighths of a point, a quarter point at least.
    const std::int64_t ruleWidth = std::clamp<std::int64_t>(unitsToTwips(grid.ruleWidth), 2, 75);
    const std::int64_t eighths = std::max<std::int64_t>(std::llround(static_cast<double>(ruleWidth) * 0.4), 2);
    std::string colour;
    appendHexColour(colour, grid.ruleColour & 0x00FFFFFF);
    auto border = [&](const char* side) {
        return std::string("<w:") + side + " w:val=\"single\"" + twips("sz", eighths) + " w:space=\"0\" w:color=\"" +
               colour + "\"/>";
    };
    const std::size_t columns = grid.columns();
    const std::int64_t tableLeft = unitsToTwips(grid.columnEdges.front());
    body_ += "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblInd" + twips("w", tableLeft - marginLeft) +
             " w:type=\"dxa\"/><w:tblLayout w:type=\"fixed\"/><w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/>"
             "<w:left w:w=\"" + kCellMargin + "\" w:type=\"dxa\"/><w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"" +
             kCellMargin + "\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:tblGrid>";
    for (std::size_t c = 0; c < columns; ++c) {
        body_ += "<w:gridCol" +
                 twips("w", unitsToTwips(grid.columnEdges[c + 1]) - unitsToTwips(grid.columnEdges[c])) + "/>";
    }
    body_ += "</w:tblGrid>";
    for (std::size_t r = 0; r < grid.rows(); ++r) {
        const std::int64_t rowTop = std::max(unitsToTwips(grid.rowEdges[r]), cursor);
        const std::int64_t rowBottom = std::max(unitsToTwips(grid.rowEdges[r + 1]), rowTop + 20);
        body_ += "<w:tr><w:trPr><w:trHeight" + twips("val", rowBottom - rowTop) + " w:hRule=\"atLeast\"/></w:trPr>";
        for (std::size_t c = 0; c < columns; ++c) {
            const flow::TableCellBorders& borders = grid.cell(r, c);
            const std::int64_t cellLeft = unitsToTwips(grid.columnEdges[c]);
            const std::int64_t cellRight = unitsToTwips(grid.columnEdges[c + 1]);
            body_ += "<w:tc><w:tcPr><w:tcW" + twips("w", cellRight - cellLeft) + " w:type=\"dxa\"/><w:tcBorders>";
            body_ += borders.top ? border("top") : "<w:top w:val=\"nil\"/>";
            body_ += borders.left ? border("left") : "<w:left w:val=\"nil\"/>";
            body_ += borders.bottom ? border("bottom") : "<w:bottom w:val=\"nil\"/>";
            body_ += borders.right ? border("right") : "<w:right w:val=\"nil\"/>";
            body_ += "</w:tcBorders></w:tcPr>";
            const flow::FlowColumn& cell = table.cells[r * columns + c];
            const std::int64_t from = unitsToTwips(cell.left);
            const std::int64_t to = unitsToTwips(cell.right);
            std::int64_t at = rowTop;
            for (std::size_t p = 0; p < cell.paragraphs.size(); ++p) {
                at = writeFlowParagraph(cell.paragraphs[p], from + 30, to - 30, at,
                                        p + 1 < cell.paragraphs.size() ? &cell.paragraphs[p + 1] : nullptr, true);
            }
            if (cell.paragraphs.empty()) writeSpacerParagraph(20);
            // A cell's paragraphs end in it.
            flushParagraph(nullptr);
            body_ += "</w:tc>";
        }
        body_ += "</w:tr>";
        flushBodyIfLarge();
        cursor = rowBottom;
    }
    body_ += "</w:tbl>";
    lastWasTable_ = true;
    return cursor;
}

}  // namespace quillmark::docx
