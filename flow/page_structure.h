#pragma once
// The flowing text of one page as a word processor's document holds it: bands down the page, each
// one or more columns of paragraphs. The companion writers set the page from it when the text
// flows (Use Text Box off): a paragraph's lines run on and wrap, and the bands and the space
// between paragraphs keep every paragraph where it lies on the PDF page.
//
// Positions are writer units, page coordinates, y down. The structure refers to the lines of the
// page's text detail records and must not outlive the page.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "flow/lists.h"
#include "flow/ruled_tables.h"
#include "records/writer_model.h"

namespace quillmark::flow {

// A piece of a line of text: one line of a text detail. The layout ends a piece at a gap as wide
// as a column's, so the pieces of a row lie in different columns or table cells, or apart.
struct LinePiece {
    const WriterTextDetail* detail = nullptr;
    const WriterTextLine* line = nullptr;
    float left = 0;
    float right = 0;
    float baseline = 0;
    float size = 0;  // the largest font size of its runs
};

// One line of a column: the pieces on one baseline within it, left to right.
struct FlowLine {
    float left = 0;
    float right = 0;
    float baseline = 0;
    float size = 0;  // the largest font size of its runs
    std::vector<LinePiece> pieces;
};

enum class Alignment { Left, Centre, Right, Justified };

// Lines that run on as one paragraph. The indents and line spacing are those of the PDF.
struct FlowParagraph {
    std::vector<FlowLine> lines;
    Alignment alignment = Alignment::Left;
    float left = 0;          // left edge of the lines after the first (of the only line when one)
    float firstLeft = 0;     // left edge of the first line
    float right = 0;         // right edge of its longest line
    float lineSpacing = 0;   // baseline to baseline; for one line, its height
    // Where each line ends with a hyphen that splits a word: the writer joins the halves with an
    // optional hyphen, so the word is whole and still breaks where the PDF breaks it.
    std::vector<bool> hyphenJoined;
    // Its level in the document's outline, 0 for the top: an entry of the PDF's outline leads to it
    // and its text is the entry's title (flow/outline_levels.h). -1 for none.
    int outlineLevel = -1;
    // What the paragraph is in the document, set by the companion walk from what the whole document
    // decides: a heading by the rank of its size among the document's headings (1 the largest; 0
    // for none), an item of a list.
    int headingLevel = 0;
    std::optional<ListItem> listItem;
};

// The heading level a paragraph is written at: its outline level where it has one, else its level
// by size; 0 for body text.
int writtenHeadingLevel(const FlowParagraph& paragraph);

struct FlowColumn {
    float left = 0;
    float right = 0;
    std::vector<FlowParagraph> paragraphs;
};

// A ruled table with the text of its cells.
struct FlowTable {
    RuledTable grid;
    std::vector<CellMerge> merges;  // rows x columns, row-major (mergedCells)
    // Rows x columns, row-major; each spans its cell's edges, a merged cell those of all it covers
    // (its text is in its first cell; the cells it covers have none).
    std::vector<FlowColumn> cells;
};

// Lines of text cut in two where a table's rule divides them (text that touches or runs a little
// over the rule between two cells): the pieces of a structure may refer to these instead of the
// page's own lines. Their addresses do not change while more are added.
using CutLines = std::vector<std::unique_ptr<WriterTextLine>>;

// A stretch of the page from top to bottom whose text lies in the same columns, or a table.
struct FlowBand {
    float top = 0;     // the top of its first line, or the table's top rule
    std::vector<FlowColumn> columns;  // none for a table
    std::vector<FlowTable> table;     // one for a table, else none
};

struct PageStructure {
    float textLeft = 0;   // the extent of the page's flowing text
    float textRight = 0;
    std::vector<FlowBand> bands;
    // Graphics records the tables' borders draw: the writer leaves them out.
    std::vector<std::size_t> replacedRecords;
    // Text blocks (record indices, ascending) that keep their place in text boxes: the labels of
    // a figure, and text beside a table (as flowing text it would come before or after the
    // table and push one or the other down the page).
    std::vector<std::size_t> boxedText;
    // The lines cut at a table's rules that its pieces refer to.
    CutLines cutLines;
};

// The flowing text of the page: upright text blocks without the text box flag, with their detail.
// A page whose flowing text has no detail (a record file of an older layout) gives no bands. The
// text blocks of `runningText` (record indices), the page's running head or foot, are left out.
PageStructure buildPageStructure(const WriterPage& page, const std::vector<std::size_t>& runningText = {});

// Steps of buildPageStructure, for the tests.
// The pieces of the page's flowing text gathered into rows, top to bottom; each row's pieces left
// to right. Text blocks in `leftOut` (record indices, ascending) are not gathered.
std::vector<FlowLine> textRows(const WriterPage& page, const std::vector<std::size_t>& leftOut = {});
// The gutters between columns of the page's rows: x ranges no columnar row crosses, with columns
// of running text on both sides. Left to right, as (left, right) pairs.
std::vector<std::pair<float, float>> columnGutters(const std::vector<FlowLine>& rows);
// The page's ruled tables whose text keeps to their cells, with the cells' paragraphs; their text
// is taken out of the rows. A line that runs over the rule between two cells by less than an em,
// as far as the word gap nearest the rule, is cut there into `cutLines`, where fewer of the
// table's rows run over that rule than it divides; text that runs over a rule further, or over a
// rule most of its lines cross, is no table's.
std::vector<FlowTable> tablesWithText(const WriterPage& page, std::vector<FlowLine>& rows, CutLines& cutLines);
// The flowing text blocks (record indices, ascending) whose text lies on a figure: a picture, or a
// drawing of many shapes close together, smaller than most of the page. Graphics records in
// `leftOut` (ascending) do not count.
// Shapes within one of `tables` (their cells' shading) are no drawing.
std::vector<std::size_t> figureLabelBlocks(const WriterPage& page, const std::vector<std::size_t>& leftOut,
                                           const std::vector<FlowTable>& tables);
// Whether a piece of text runs across a gutter: more than reaching into it, as a line a little
// longer than the rest of its column (a hanging comma, a tight justification) does.
bool crossesGutter(const LinePiece& piece, const std::pair<float, float>& gutter);
// Whether a piece of the row crosses one of the gutters.
bool crossesAnyGutter(const FlowLine& row, const std::vector<std::pair<float, float>>& gutters);
// Adds a piece to a line (a row, or the part of a row in one column or cell): the line reaches as
// far as its pieces, and its baseline and size are those of its largest text.
void addPiece(FlowLine& line, const LinePiece& piece);
// The lines of one column, top to bottom, as paragraphs.
std::vector<FlowParagraph> paragraphsOf(const std::vector<FlowLine>& lines, float columnLeft, float columnRight);

}  // namespace quillmark::flow
