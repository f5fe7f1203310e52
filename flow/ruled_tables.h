#pragma once
// Ruled tables: the grids of horizontal and vertical rules a page draws. A PDF has no tables, only
// lines; a writer that knows which rules frame cells can make them a table of the document, so the
// text stays in its cells when the document is edited, instead of rules floating over moved text.
// The grid has to come out the same however the PDF drew it: one path of all the lines, one line
// per cell edge, one stroked rectangle per cell, or thin filled rectangles as rules.
//
// Positions are in writer units, page coordinates, y down.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "records/writer_model.h"

namespace quillmark::flow {

// One horizontal or vertical rule of the page.
struct Rule {
    bool horizontal = true;
    float position = 0;                // y of a horizontal rule, x of a vertical one (its centre line)
    float from = 0, to = 0;            // extent along the rule, from < to
    float width = 0;                   // thickness; 0 is the thinnest line
    std::uint32_t colour = 0;          // 0x00BBGGRR
    std::size_t record = 0;            // index in page.records of the record that draws it
    bool recordDrawsOnlyRules = true;  // the record paints nothing but rules (no curve, slope, area or dash)
};

// The rules the page's graphics draw, in record order: each straight horizontal or vertical
// segment of a solid stroke (one that deviates less than half a unit across counts), a filled
// rectangle thinner than 2 units and at least 4 times as long as thick as a rule along its middle,
// and the solid line records that are horizontal or vertical. Curves, slanted segments, dashed
// strokes and fills of any other outline give no rule.
std::vector<Rule> rulesOfPage(const WriterPage& page);

struct TableCellBorders {
    bool top = false, left = false, bottom = false, right = false;
    bool operator==(const TableCellBorders&) const = default;
};

struct RuledTable {
    std::vector<float> columnEdges;          // x of the vertical grid lines, left to right (columns + 1)
    std::vector<float> rowEdges;             // y of the horizontal grid lines, top to bottom (rows + 1)
    std::vector<TableCellBorders> borders;   // rows × columns, row-major: which edges of a cell a rule draws
    float ruleWidth = 0;                     // the most common rule width, by length
    std::uint32_t ruleColour = 0;            // the most common rule colour, by length
    // The records drawn entirely by this table's borders (every rule of them lies on a ruled edge
    // of the table, in its width and colour, and they paint nothing else), ascending: a writer
    // that makes this a table leaves them out and lets the table draw them.
    std::vector<std::size_t> records;

    std::size_t rows() const { return rowEdges.empty() ? 0 : rowEdges.size() - 1; }
    std::size_t columns() const { return columnEdges.empty() ? 0 : columnEdges.size() - 1; }
    const TableCellBorders& cell(std::size_t row, std::size_t column) const {
        return borders[row * columns() + column];
    }
};

// The grids the rules form, top to bottom, then left to right. A grid is a table when its outer
// frame is ruled all round and at least 2 rows and 2 columns are separated by rules crossing its
// inside. Rules within about 2 units across (more for thick rules) are one grid line, and
// collinear pieces that touch or nearly touch join; a rule may stop short of a crossing line, or
// run past it, by a couple of units. An inner edge no rule draws is a false border (merged cells).
// Grids of more than 63 columns or 1,000 rows are patterns, not tables, and are left out.
std::vector<RuledTable> findRuledTables(const std::vector<Rule>& rules);

// How the cells of a ruled table merge where the grid draws no rule between them: a row's cells
// that no inner rule divides are one cell across their columns, and such a cell continues down
// where the cell below covers the same columns and no rule divides the two. A cell whose missing
// rules leave no rectangle keeps its own place, with the borders it has.
enum class VerticalMerge : std::uint8_t { None, Starts, Continues };
struct CellMerge {
    std::size_t span = 1;  // the columns it covers, itself the first; 0 for a cell a cell to its left covers
    VerticalMerge vertical = VerticalMerge::None;
    bool operator==(const CellMerge&) const = default;
};
// Rows x columns, row-major.
std::vector<CellMerge> mergedCells(const RuledTable& table);
// The first cell (row-major index) of the merged cell that covers a cell.
std::size_t mergeOrigin(const RuledTable& table, const std::vector<CellMerge>& merges, std::size_t row,
                        std::size_t column);

}  // namespace quillmark::flow
