#pragma once
// What a companion writer writes, in its own syntax, as the page walk (companion/page_walk.h)
// decides it: the page's section, its drawing objects in the order of their records, and its
// flowing text as sections of columns, paragraphs and ruled tables. Every measure is in twips; every
// decision about order, runs, groups, what lies behind the text and where a paragraph goes is
// taken by the walk, once for both writers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "companion/document_anchors.h"
#include "companion/document_styles.h"
#include "drawing/line_path.h"
#include "drawing/picture_frame.h"
#include "drawing/text_box.h"
#include "drawing/twip_box.h"
#include "faces/line_fit.h"
#include "flow/paragraph_placement.h"
#include "flow/running_text.h"
#include "records/png_encoder.h"
#include "records/writer_model.h"

namespace quillmark::companion {

using drawing::TwipBox;

// The height of a line of the least height: the paragraph that anchors a page's drawing objects,
// and the spacers that put flowing text in place.
constexpr std::int64_t kLeastLineTwips = 20;

// What the walk found on a page before writing it.
struct PageSurvey {
    int number = 0;                 // counted from 1 over the document
    std::int64_t width = 0;         // the page's size, within what the word processors accept
    std::int64_t height = 0;
    bool textFlows = false;         // text outside boxes: graphics lie behind it
    bool hasDrawings = false;       // graphics or text boxes, anchored at the top of the page
    bool graphicOverText = false;   // a graphic after text (a scan that lies over its own text)
    bool structured = false;        // the flowing text is set from the page's structure
    // The page's links and bookmarks, for as long as the page is written: each line of text starts
    // with its bookmarks and each span lies in its link.
    const PageAnchors* anchors = nullptr;
};

// Running text (flow/running_text.h): the document's headers and footers.
enum class RunningKind : std::uint8_t { Header, Footer };
// The parts of running text of one kind a document holds: for every page (odd pages, where even
// pages have their own), for even pages, and an empty one for pages that show none; None where a
// section refers to no part.
enum class RunningPart : std::uint8_t { None, AllPages, EvenPages, Empty };

// The parts of one kind a section's pages show: every (or odd) page, even pages (where the
// document's even pages have their own), and its first page (where the section says it differs).
struct RunningParts {
    RunningPart all = RunningPart::None, even = RunningPart::None, first = RunningPart::None;
};

// The page's number in a paragraph of running text, written as a field the word processor fills in.
struct PageNumberField {
    std::size_t piece = 0;               // of the paragraph's placement
    std::size_t span = 0;                // of that piece's line
    std::size_t offset = 0, length = 0;  // its bytes in that span's text
    flow::NumberStyle style = flow::NumberStyle::Arabic;
};
// The field's instruction: PAGE, with the switch of roman numerals where the number is one.
std::string pageFieldInstruction(flow::NumberStyle style);

// A section of the document: the page's size, its margins left and right (the extent of the
// flowing text; none on a page without structure) and, for a band of columns, each column's width
// and the space between it and the next. Where the document has running text, the header and
// footer the section shows and where they lie: a page that shows a header has its body below it
// (the top margin at its foot, the header distance at its top), one that shows a footer its body
// above it.
struct SectionLayout {
    std::int64_t width = 0, height = 0;
    std::int64_t marginLeft = 0, marginRight = 0;
    std::int64_t marginTop = 0, marginBottom = 0;
    std::int64_t headerDistance = 0, footerDistance = 0;
    RunningParts header, footer;
    bool titlePage = false;            // the section's first page shows its first parts
    std::int64_t restartNumbering = -1;  // where the word processor counts the pages from again, or -1
    struct Column {
        std::int64_t width = 0;
        std::int64_t space = 0;  // to the next column; 0 after the last
    };
    std::vector<Column> columns;  // none for a section of one column
};

// A block of flowing text without the structure of a flowing page (a record file of an older
// layout): its leading line feeds as empty paragraphs, then a paragraph at its left edge.
struct BlockPlacement {
    std::size_t emptyLinesBefore = 0;  // the line feeds that open the block's text
    std::int64_t lineHeight = 0;       // exact
    std::int64_t indent = 0;           // left, 0 for none
    std::int64_t before = 0;           // space before (only the first block of the page has it)
};

// A paragraph of flowing text placed in its column or cell.
struct PlacedParagraph {
    const flow::ParagraphPlacement* placement = nullptr;
    const WriterTextDetail* leadDetail = nullptr;  // the paragraph mark takes the format of the first run
    const WriterTextSpan* leadSpan = nullptr;
    std::vector<faces::FlowingLineFit> fits;  // one per piece of the placement
    bool inCell = false;
    bool endsCell = false;  // the last paragraph of a table cell
    int outlineLevel = -1;  // its level in the document's outline (0 for the top), -1 for none
    // Its style (Normal, Heading N, List Paragraph) and that style's look, which its runs and its
    // paragraph mark say only how they differ from.
    ParagraphStyle style = ParagraphStyle::Normal;
    const TextLook* look = nullptr;
    int headingLevel = 0;  // 1 to 6 for a heading, the level of the outline it shows in
    // An item of a list: which list and level, and its marker as the list prints it ("3.", "•"),
    // for a reader that does not know lists. The placement's first line starts after the marker.
    const flow::ListItem* listItem = nullptr;
    std::string listMarker;
    const PageNumberField* pageNumber = nullptr;  // in running text
};

// A ruled table of flowing text: its grid, where the section's left margin lies, and its borders.
struct TableLayout {
    const flow::RuledTable* grid = nullptr;
    std::int64_t marginLeft = 0;  // the section's left margin, from the page's left edge
    std::int64_t ruleWidth = 0;   // of every border
    std::int64_t cellMargin = 0;  // left and right of a cell's text
    // Rows x columns (flow::mergedCells): the walk opens only a merged cell's first cell in a row
    // (flow::CellMerge::span > 0); a cell that continues one above it holds no text.
    const std::vector<flow::CellMerge>* merges = nullptr;
    // The rows at its top that repeat where the table goes on over a page break: its header.
    std::size_t headerRows = 0;

    const flow::CellMerge& merge(std::size_t row, std::size_t column) const {
        return (*merges)[row * grid->columns() + column];
    }
};

class PageSink {
public:
    virtual ~PageSink() = default;

    // The document's running text, before its first page: each part's paragraphs (and spacers)
    // between these. A part for even pages comes only where the document's odd and even pages differ.
    virtual void beginRunningText(RunningKind kind, RunningPart part) = 0;
    virtual void endRunningText() = 0;

    // Every page opens a section of its size.
    virtual void beginPage(const PageSurvey& page, const SectionLayout& section) = 0;

    // The page's drawing objects, anchored in one small paragraph at its top and placed on the page
    // in the order of their records.
    virtual void beginDrawings() = 0;
    virtual void straightLine(const drawing::PathPoint& from, const drawing::PathPoint& to,
                              const drawing::LinePen& pen) = 0;
    virtual void linePath(const drawing::LinePath& path, const TwipBox& box) = 0;
    virtual void lineGroup(const std::vector<drawing::LinePath>& paths, const TwipBox& group) = 0;
    virtual void shape(const WriterShape& shape, const TwipBox& box) = 0;
    virtual void shapeGroup(const WriterShape* const* shapes, std::size_t count, const TwipBox& group) = 0;
    // Each returns why the picture is not shown, or nothing when it is.
    virtual std::string picture(const BitmapView& bitmap, const drawing::PictureFrame& frame) = 0;
    virtual std::string encodedPicture(const WriterEncodedPicture& picture, const drawing::PictureFrame& frame) = 0;
    virtual void textBox(const WriterTextBlock& block, const TwipBox& box) = 0;
    virtual void detailedTextBox(const WriterTextDetail& detail, const drawing::DetailedTextBox& placed) = 0;
    virtual void endDrawings() = 0;
    // After each record: the writer may hand what it holds to its output.
    virtual void recordWritten() {}

    // Flowing blocks of a page without structure.
    virtual void flowingBlock(const WriterTextBlock& block, const WriterTextDetail* detail,
                              const BlockPlacement& placed) = 0;

    // Flowing text from the page's structure: bands of one column continue the page's section, a
    // band of columns (and the band after it) opens a continuous section of its own.
    virtual void beginColumnSection(const SectionLayout& section) = 0;
    // The next column begins; its first paragraph or spacer follows.
    virtual void columnBreak() = 0;
    // A paragraph of the least text, `height` high.
    virtual void spacer(std::int64_t height) = 0;
    virtual void paragraph(const PlacedParagraph& paragraph) = 0;
    virtual void beginTable(const TableLayout& table) = 0;
    virtual void beginRow(std::size_t row, std::int64_t height) = 0;
    // A cell, or the first of the cells a merged cell covers in its row.
    virtual void beginCell(std::size_t row, std::size_t column) = 0;
    virtual void emptyCell() = 0;
    virtual void endCell() = 0;
    virtual void endRow() = 0;
    virtual void endTable() = 0;
};

}  // namespace quillmark::companion
