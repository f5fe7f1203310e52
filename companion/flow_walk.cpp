// Flowing text (Use Text Box off): the page's bands, columns and paragraphs as the word processor's
// own. Every paragraph has an exact line spacing, the PDF's, and the space before it that puts its
// first baseline where the PDF has it (flow/paragraph_placement.h); each line of the PDF keeps its
// length in the installed faces, so the word processor wraps the paragraph where the PDF does. A
// band of columns is a continuous section of its columns; a ruled table a table whose borders
// replace the rules.

#include <algorithm>
#include <optional>

#include "companion/page_walk.h"
#include "faces/line_fit.h"
#include "faces/utf16.h"
#include "flow/paragraph_placement.h"
#include "records/word_units.h"

namespace quillmark::companion {
namespace {

// Left and right of a table cell's text.
constexpr std::int64_t kCellMarginTwips = 30;
// The width of a table's borders: the word processors draw none thinner or thicker.
constexpr std::int64_t kThinnestRuleTwips = 2;
constexpr std::int64_t kThickestRuleTwips = 75;

// The natural length of runs in the installed faces, points; nothing where one cannot be measured.
std::optional<double> naturalLength(faces::FontCatalogue* faces, const WriterTextDetail& detail,
                                    const std::vector<WriterTextSpan>& spans) {
    if (!faces) return std::nullopt;
    double length = 0;
    for (const WriterTextSpan& span : spans) {
        const std::optional<double> width = faces->measure(faces::faceRequestOf(detail, span),
                                                           utf8ToUtf16(span.text), unitsToTwips(span.size) / 20.0);
        if (!width) return std::nullopt;
        length += *width;
    }
    return length;
}

// The runs of a line without its first `bytes` bytes.
std::vector<WriterTextSpan> withoutLead(const std::vector<WriterTextSpan>& spans, std::size_t bytes) {
    std::vector<WriterTextSpan> kept;
    for (const WriterTextSpan& span : spans) {
        const std::size_t cut = std::min(bytes, span.text.size());
        bytes -= cut;
        if (cut == span.text.size()) continue;
        WriterTextSpan rest = span;
        rest.text.erase(0, cut);
        kept.push_back(std::move(rest));
    }
    return kept;
}

}  // namespace

// A list item without its marker, which the list prints: its first line starts at the text after
// the marker, where the PDF has it (where the marker is a piece of its own, or other lines or items
// show where its text starts) or where the marker's share of the line's length in the installed
// faces puts it; a marker hangs in the indent before it. False where the paragraph opens with no
// marker after all.
bool PageWalk::withoutListMarker(const flow::FlowParagraph& paragraph, flow::FlowParagraph& item, WriterTextLine& firstLine,
                                 std::string& printed) {
    const flow::ListItem& place = *paragraph.listItem;
    const std::vector<flow::DocumentList>& lists = survey_.lists();
    if (place.list >= lists.size() || static_cast<std::size_t>(place.level) >= lists[place.list].levels.size()) {
        return false;
    }
    const flow::ListLevelFormat& level = lists[place.list].levels[static_cast<std::size_t>(place.level)];
    const flow::LinePiece& lead = paragraph.lines.front().pieces.front();
    std::string text;
    for (const WriterTextSpan& span : lead.line->spans) text += span.text;
    const std::optional<flow::ListMarker> marker = flow::listMarkerOf(text);
    if (!marker) return false;
    printed = flow::printedMarker(level, *marker);
    item = paragraph;
    flow::FlowLine& first = item.lines.front();
    if (marker->length >= text.size()) {
        if (first.pieces.size() < 2) return false;
        first.pieces.erase(first.pieces.begin());
        first.left = first.pieces.front().left;
    } else {
        const WriterTextLine& line = *lead.line;
        firstLine = line;
        firstLine.spans = withoutLead(line.spans, marker->length);
        float textLeft = 0;
        if (paragraph.lines.size() > 1 && paragraph.left > paragraph.firstLeft) {
            textLeft = paragraph.left;
        } else if (level.hang > 0) {
            textLeft = paragraph.firstLeft + level.hang;
        } else if (const std::optional<double> whole = naturalLength(faces_, *lead.detail, line.spans),
                   rest = naturalLength(faces_, *lead.detail, firstLine.spans);
                   whole && rest && *whole > 0) {
            // The text after the marker as long as it comes out in the installed faces, or as much
            // shorter as the whole line is in the PDF: the space after a marker is often wider
            // than a space.
            const double pdfLength = line.width * kTwipsPerUnit / 20.0;
            const double restLength = *rest * std::min(1.0, pdfLength / *whole);
            textLeft = line.x + line.width - static_cast<float>(restLength * 20.0 / kTwipsPerUnit);
        } else {
            const double share = static_cast<double>(text.size() - marker->length) / static_cast<double>(text.size());
            textLeft = line.x + line.width * static_cast<float>(1 - share);
        }
        textLeft = std::clamp(textLeft, line.x,
                              std::min(line.x + line.width, paragraph.firstLeft + flow::kFarthestListTextEms * lead.size));
        firstLine.width = line.x + line.width - textLeft;
        firstLine.x = textLeft;
        flow::LinePiece& piece = first.pieces.front();
        piece.line = &firstLine;
        piece.left = textLeft;
        first.left = textLeft;
    }
    if (item.lines.size() == 1) item.left = first.left;
    if (item.alignment != flow::Alignment::Justified) item.alignment = flow::Alignment::Left;
    return true;
}

SectionLayout PageWalk::sectionLayout(std::int64_t width, std::int64_t height, const flow::PageStructure* structure,
                                      const flow::FlowBand* band) const {
    SectionLayout section;
    section.width = width;
    section.height = height;
    const auto [left, right] = structure ? pageMargins(*structure, width) : flow::FlowMargins{};
    section.marginLeft = left;
    section.marginRight = right;
    // The running text of the page's sections; the count of its pages starts again at its first.
    section.marginTop = runningSection_.marginTop;
    section.marginBottom = runningSection_.marginBottom;
    section.headerDistance = runningSection_.headerDistance;
    section.footerDistance = runningSection_.footerDistance;
    section.header = runningSection_.header;
    section.footer = runningSection_.footer;
    section.titlePage = runningSection_.titlePage;
    if (!band) section.restartNumbering = runningSection_.restartNumbering;
    if (band && band->columns.size() > 1) {
        // Each column as wide as its text, the first from the left margin, the last to the right one.
        const std::size_t count = band->columns.size();
        for (std::size_t c = 0; c < count; ++c) {
            const std::int64_t from = c == 0 ? left : unitsToTwips(band->columns[c].left);
            const std::int64_t to = c + 1 == count ? width - right : unitsToTwips(band->columns[c].right);
            SectionLayout::Column column;
            column.width = std::max<std::int64_t>(to - from, kLeastLineTwips);
            if (c + 1 < count) column.space = std::max<std::int64_t>(unitsToTwips(band->columns[c + 1].left) - to, 0);
            section.columns.push_back(column);
        }
    }
    return section;
}

// The page's margins: those of its flowing text, or those its running text is set in where they
// hold its flowing text.
flow::FlowMargins PageWalk::pageMargins(const flow::PageStructure& structure, std::int64_t width) const {
    const flow::FlowMargins own = flow::flowMargins(structure, width);
    if (marginsOverride_ && own.left >= marginsOverride_->left && own.right >= marginsOverride_->right) {
        return *marginsOverride_;
    }
    return own;
}

// The bands of the page from `cursor` (twips from the top of the page) on. Bands of one column
// continue the page's section; a band of columns, and the band after it, open a continuous section
// of their own columns.
void PageWalk::writeFlowBands(PageSink& sink, const flow::PageStructure& structure, std::int64_t width,
                              std::int64_t height, std::int64_t cursor) {
    bool sectionHasColumns = false;
    const flow::FlowMargins margins = pageMargins(structure, width);
    const std::int64_t left = margins.left;
    const std::int64_t right = width - margins.right;
    for (std::size_t b = 0; b < structure.bands.size(); ++b) {
        const flow::FlowBand& band = structure.bands[b];
        const bool columns = band.columns.size() > 1;
        if (columns || sectionHasColumns) {
            if (b == 0 && cursor == 0 && columns) {
                // A section of columns cannot open the page: a line of the least height does.
                sink.spacer(kLeastLineTwips);
                cursor = kLeastLineTwips;
            }
            sink.beginColumnSection(sectionLayout(width, height, &structure, &band));
            sectionHasColumns = columns;
        }
        if (!band.table.empty()) {
            cursor = writeFlowTable(sink, band.table.front(), left, cursor);
            continue;
        }
        std::int64_t bandEnd = cursor;
        for (std::size_t c = 0; c < band.columns.size(); ++c) {
            const flow::FlowColumn& column = band.columns[c];
            if (c > 0) sink.columnBreak();
            const std::int64_t from = !columns || c == 0 ? left : unitsToTwips(column.left);
            const std::int64_t to = !columns || c + 1 == band.columns.size() ? right : unitsToTwips(column.right);
            std::int64_t at = cursor;
            // The word processor starts every column below the space before the first column's
            // first paragraph: that paragraph is a line of the least height and no space before.
            if (columns && c == 0) {
                sink.spacer(kLeastLineTwips);
                at += kLeastLineTwips;
            }
            for (std::size_t p = 0; p < column.paragraphs.size(); ++p) {
                at = writeFlowParagraph(sink, column.paragraphs[p], from, to, at,
                                        p + 1 < column.paragraphs.size() ? &column.paragraphs[p + 1] : nullptr, false,
                                        false);
            }
            if (column.paragraphs.empty()) sink.spacer(kLeastLineTwips);
            bandEnd = std::max(bandEnd, at);
        }
        cursor = bandEnd;
    }
}

// One paragraph, placed and with each of its lines fitted. Returns where its last line ends, twips
// from the top of the page; `cursor` is where the text above it ends, `next` the paragraph after it
// in its column or cell.
std::int64_t PageWalk::writeFlowParagraph(PageSink& sink, const flow::FlowParagraph& given,
                                          std::int64_t columnLeft, std::int64_t columnRight, std::int64_t cursor,
                                          const flow::FlowParagraph* next, bool inCell, bool endsCell,
                                          const RunningParagraph* running) {
    PlacedParagraph out;
    // Its style: a heading's, a list item's (set without its marker), or Normal.
    flow::FlowParagraph item;
    WriterTextLine itemLine;
    // A heading keeps the marker of a list it was taken for as its text.
    out.headingLevel = inCell ? 0 : flow::writtenHeadingLevel(given);
    const bool listItem = out.headingLevel == 0 && !inCell && given.listItem &&
                          withoutListMarker(given, item, itemLine, out.listMarker);
    const flow::FlowParagraph& paragraph = listItem ? item : given;
    if (running) {
        out.style = running->style;
        out.pageNumber = running->pageNumber;
    } else if (out.headingLevel > 0) {
        out.style = headingStyle(out.headingLevel);
    } else if (listItem) {
        out.style = ParagraphStyle::ListParagraph;
        out.listItem = &*given.listItem;
    }
    out.look = &survey_.styles().lookOf(out.style);
    const flow::LinePiece& lead = paragraph.lines.front().pieces.front();
    flow::ParagraphPlacement placed = flow::placeParagraph(paragraph, faces::kExactLineAscentShare, columnLeft,
                                                           columnRight, cursor, next, inCell ? 0 : pageHeight_);
    // The tab after a list's marker goes to the item's text, before any tab stop of the line's own.
    if (out.listItem && placed.leftIndent > 0) placed.tabStops.insert(placed.tabStops.begin(), placed.leftIndent);
    out.placement = &placed;
    out.leadDetail = lead.detail;
    out.leadSpan = &lead.line->spans.front();
    out.inCell = inCell;
    out.endsCell = endsCell;
    out.outlineLevel = paragraph.outlineLevel;
    // Each line as long as in the PDF and no longer than its room.
    out.fits.reserve(placed.pieces.size());
    for (const flow::PlacedPiece& piece : placed.pieces) {
        out.fits.push_back(
            faces::fitFlowingLine(faces_, *piece.piece->detail, *piece.piece->line, piece.room, piece.share));
    }
    sink.paragraph(out);
    return placed.end;
}

// A ruled table: a row per row of the grid, at least as high as in the PDF, each cell as wide as in
// the PDF with the borders the PDF rules; the cells' text as paragraphs placed from the top of
// their row. A paragraph of the least height, as high as the space above the table, puts the table
// at its place. Returns where the table ends.
std::int64_t PageWalk::writeFlowTable(PageSink& sink, const flow::FlowTable& table, std::int64_t marginLeft,
                                      std::int64_t cursor) {
    const flow::RuledTable& grid = table.grid;
    const std::int64_t top = unitsToTwips(grid.rowEdges.front());
    if (top - cursor >= kLeastLineTwips) {
        sink.spacer(top - cursor);
        cursor = top;
    }
    TableLayout layout;
    layout.grid = &grid;
    layout.marginLeft = marginLeft;
    layout.ruleWidth = std::clamp<std::int64_t>(unitsToTwips(grid.ruleWidth), kThinnestRuleTwips, kThickestRuleTwips);
    layout.cellMargin = kCellMarginTwips;
    layout.merges = &table.merges;
    sink.beginTable(layout);
    const std::size_t columns = grid.columns();
    for (std::size_t r = 0; r < grid.rows(); ++r) {
        const std::int64_t rowTop = std::max(unitsToTwips(grid.rowEdges[r]), cursor);
        const std::int64_t rowBottom = std::max(unitsToTwips(grid.rowEdges[r + 1]), rowTop + kLeastLineTwips);
        sink.beginRow(r, rowBottom - rowTop);
        for (std::size_t c = 0; c < columns; ++c) {
            const flow::CellMerge& merge = table.merges[r * columns + c];
            if (merge.span == 0) continue;
            sink.beginCell(r, c);
            const flow::FlowColumn& cell = table.cells[r * columns + c];
            const std::int64_t from = unitsToTwips(cell.left) + kCellMarginTwips;
            const std::int64_t to = unitsToTwips(cell.right) - kCellMarginTwips;
            std::int64_t at = rowTop;
            const bool holdsText = merge.vertical != flow::VerticalMerge::Continues;
            for (std::size_t p = 0; holdsText && p < cell.paragraphs.size(); ++p) {
                const bool last = p + 1 == cell.paragraphs.size();
                at = writeFlowParagraph(sink, cell.paragraphs[p], from, to, at, last ? nullptr : &cell.paragraphs[p + 1],
                                        true, last);
            }
            if (!holdsText || cell.paragraphs.empty()) sink.emptyCell();
            sink.endCell();
        }
        sink.endRow();
        cursor = rowBottom;
    }
    sink.endTable();
    return cursor;
}

}  // namespace quillmark::companion
