/*
 * Turns the records of one page into bands of columns and tables, ordered down the page. Text is
 * first gathered into rows, and ruled tables take their cells' text out of those rows; figure
 * labels and text beside tables are then set aside for text boxes, with rows and tables worked out
 * anew after each such step. The rows that remain are split into runs that share gutters, each run
 * becomes a band, and the tables are slotted between the bands by their top rules. The order
 * matters: text extents, segments and runs all rest on the final rows and tables.
 */
#include "flow/page_structure.h"

#include <algorithm>
#include <cmath>

#include "flow/outline_levels.h"

namespace quillmark::flow {
namespace {

using Gutter = std::pair<float, float>;

// A stretch of consecutive rows and the gutters that divide it.
struct RowRun {
    // Indices into the page's rows, with `end` one past the last. No gutters means the run is set
    // as a single column.
    std::size_t first = 0, end = 0;
    std::vector<Gutter> gutters;
};

// The gutters of the page that divide these rows: each with text on both sides in two rows at least.
std::vector<Gutter> guttersOfRun(const std::vector<FlowLine>& rows, std::size_t first, std::size_t end,
                                 const std::vector<Gutter>& gutters) {
    std::vector<Gutter> kept;
    for (const Gutter& g : gutters) {
        int left = 0, right = 0;
        for (std::size_t r = first; r < end; ++r) {
            bool l = false, rt = false;
            for (const LinePiece& piece : rows[r].pieces) {
                // Sides are judged from the gutter's middle, so a piece that reaches a little into
                // the gutter still counts for its side.
                const float middle = (g.first + g.second) / 2;
                l = l || (piece.right <= middle && !crossesGutter(piece, g));
                rt = rt || (piece.left >= middle && !crossesGutter(piece, g));
            }
            left += l;
            right += rt;
        }
        // A run of one row can never keep a gutter. With three rows on the left and one on the
        // right the gutter is dropped too, and the text on both sides falls into one column.
        if (left >= 2 && right >= 2) kept.push_back(g);
    }
    return kept;
}

// A running head or foot: the first or last row of the page, in its top or bottom tenth, set
// apart from the rest by a gap of more than two of its lines.
bool standsApart(const std::vector<FlowLine>& rows, std::size_t r, float pageHeight) {
    // With three rows at least, a head and a foot taken off the same page still leave a row
    // between them.
    if (rows.size() < 3 || pageHeight <= 0) return false;
    if (r == 0) {
        // The gap runs from this baseline to the top of the next row, taken as its baseline less
        // its size. With both rows of size 10 and this baseline at 40, the next baseline must lie
        // beyond 70.
        return rows[0].baseline < 0.12f * pageHeight && rows[1].baseline - rows[1].size - rows[0].baseline > 2 * rows[0].size;
    }
    if (r + 1 == rows.size()) {
        const FlowLine& last = rows[r];
        return last.baseline > 0.88f * pageHeight && last.baseline - last.size - rows[r - 1].baseline > 2 * last.size;
    }
    return false;
}

// Sorts the pieces of a run's rows into columns and makes paragraphs of each column. The run must
// hold at least one row, and `textLeft` and `textRight` must already be the page's final extent.
FlowBand bandOf(const std::vector<FlowLine>& rows, const RowRun& run, float textLeft, float textRight) {
    FlowBand band;
    // Left and right edges in turn, two for each column. Text from 50 to 400 with a gutter from
    // 200 to 220 gives 50, 200, 220, 400: two columns, column c lying between edges 2c and 2c + 1.
    std::vector<float> edges{textLeft};
    for (const Gutter& g : run.gutters) {
        edges.push_back(g.first);
        edges.push_back(g.second);
    }
    edges.push_back(textRight);
    const std::size_t columns = edges.size() / 2;
    std::vector<std::vector<FlowLine>> lines(columns);
    for (std::size_t r = run.first; r < run.end; ++r) {
        std::vector<FlowLine> parts(columns);
        for (const LinePiece& piece : rows[r].pieces) {
            const float centre = (piece.left + piece.right) / 2;
            // A piece goes to the first column whose right edge its centre does not pass, so a
            // centre inside a gutter falls to the column on its right. With the edges above, 190
            // gives column 0 and 210 gives column 1. The last column takes whatever is left.
            std::size_t c = 0;
            while (c + 1 < columns && centre > edges[2 * c + 1]) ++c;
            addPiece(parts[c], piece);
        }
        for (std::size_t c = 0; c < columns; ++c) {
            if (!parts[c].pieces.empty()) lines[c].push_back(std::move(parts[c]));
        }
    }
    band.top = rows[run.first].baseline - rows[run.first].size;
    for (std::size_t c = 0; c < columns; ++c) {
        FlowColumn column;
        column.left = edges[2 * c];
        column.right = edges[2 * c + 1];
        // A single column keeps the page's text extent, so that a short line is aligned against
        // the whole width and not against itself. An empty column keeps the edges its gutters give
        // it.
        if (columns > 1 && !lines[c].empty()) {
            // A column of a band reaches as far as its own text.
            column.left = lines[c].front().left;
            column.right = lines[c].front().right;
            for (const FlowLine& line : lines[c]) {
                column.left = std::min(column.left, line.left);
                column.right = std::max(column.right, line.right);
            }
        }
        // A large piece can rise above the first row's top, so every line is asked; the tables are
        // placed by this value.
        for (const FlowLine& line : lines[c]) {
            band.top = std::min(band.top, line.baseline - line.size);
        }
        column.paragraphs = paragraphsOf(lines[c], column.left, column.right);
        band.columns.push_back(std::move(column));
    }
    return band;
}

// The text blocks of rows that lie beside a table: between its top and bottom rules, outside it.
std::vector<std::size_t> besideTables(const WriterPage& page, const std::vector<FlowLine>& rows,
                                      const std::vector<FlowTable>& tables) {
    // The rows no longer hold the text of table cells, so a row level with a table has its text
    // outside the cells.
    std::vector<const WriterTextDetail*> details;
    for (const FlowLine& row : rows) {
        const bool beside = std::any_of(tables.begin(), tables.end(), [&row](const FlowTable& table) {
            return row.baseline > table.grid.rowEdges.front() && row.baseline - row.size < table.grid.rowEdges.back();
        });
        if (!beside) continue;
        for (const LinePiece& piece : row.pieces) details.push_back(piece.detail);
    }
    std::vector<std::size_t> blocks;
    if (details.empty()) return blocks;
    // Sorted for the binary search below.
    std::sort(details.begin(), details.end());
    // A text block is matched through the detail record right after it. The block is taken whole,
    // even where just one of its lines lies beside the table.
    for (std::size_t i = 0; i + 1 < page.records.size(); ++i) {
        const WriterTextDetail* detail = page.records[i + 1].kind == kWriterTextDetail ? page.records[i + 1].textDetail() : nullptr;
        if (page.records[i].kind == kWriterTextBlock && detail && std::binary_search(details.begin(), details.end(), detail)) {
            blocks.push_back(i);
        }
    }
    return blocks;
}

}  // namespace

// Returns a structure without bands when the text cannot be placed or none is left to flow;
// `boxedText` and `replacedRecords` may still be filled in the latter case.
PageStructure buildPageStructure(const WriterPage& page, const std::vector<std::size_t>& runningText) {
    PageStructure structure;
    // Flowing text without its detail: nothing here can place it.
    for (std::size_t i = 0; i < page.records.size(); ++i) {
        const WriterTextBlock* block = page.records[i].kind == kWriterTextBlock ? page.records[i].textBlock() : nullptr;
        if (!block || (block->flags & kTextInTextBox) || block->text.empty()) continue;
        if (i + 1 >= page.records.size() || page.records[i + 1].kind != kWriterTextDetail ||
            !page.records[i + 1].textDetail()) {
            // One such block gives up the whole page, before anything has been added to the
            // structure.
            return structure;
        }
    }
    // The rows without the blocks in `leftOut`, nor the running text.
    auto rowsWithout = [&runningText, &page](const std::vector<std::size_t>& leftOut) {
        // Merged and sorted because textRows expects its indices in ascending order.
        std::vector<std::size_t> all = leftOut;
        all.insert(all.end(), runningText.begin(), runningText.end());
        std::sort(all.begin(), all.end());
        return textRows(page, all);
    };
    std::vector<FlowLine> rows = rowsWithout({});
    // This removes the table text from `rows` in place, so each later pass must start from freshly
    // gathered rows. Lines cut by an earlier pass stay in `cutLines`.
    std::vector<FlowTable> tables = tablesWithText(page, rows, structure.cutLines);
    for (const FlowTable& table : tables) {
        structure.replacedRecords.insert(structure.replacedRecords.end(), table.grid.records.begin(),
                                         table.grid.records.end());
    }
    // figureLabelBlocks needs these in ascending order, so the sort comes before the call.
    std::sort(structure.replacedRecords.begin(), structure.replacedRecords.end());
    // The labels of figures keep their place; the rest of the text flows.
    structure.boxedText = figureLabelBlocks(page, structure.replacedRecords, tables);
    // Running text is left out of the flow already and must not come back as a text box.
    std::erase_if(structure.boxedText, [&runningText](std::size_t block) {
        return std::find(runningText.begin(), runningText.end(), block) != runningText.end();
    });
    if (!structure.boxedText.empty()) {
        rows = rowsWithout(structure.boxedText);
        tables = tablesWithText(page, rows, structure.cutLines);
    }
    const std::vector<std::size_t> beside = besideTables(page, rows, tables);
    // Boxing this text changes the rows, so the tables are sought once more from rows without it.
    if (!beside.empty()) {
        structure.boxedText.insert(structure.boxedText.end(), beside.begin(), beside.end());
        std::sort(structure.boxedText.begin(), structure.boxedText.end());
        structure.boxedText.erase(std::unique(structure.boxedText.begin(), structure.boxedText.end()),
                                  structure.boxedText.end());
        rows = rowsWithout(structure.boxedText);
        tables = tablesWithText(page, rows, structure.cutLines);
    }
    if (rows.empty() && tables.empty()) return structure;
    if (rows.empty()) {
        structure.textLeft = tables.front().grid.columnEdges.front();
        structure.textRight = tables.front().grid.columnEdges.back();
    } else {
        // Starts from a real row or table: starting from zero, the minimum would stay at the
        // page's left edge.
        structure.textLeft = rows.front().left;
        structure.textRight = rows.front().right;
    }
    for (const FlowTable& table : tables) {
        structure.textLeft = std::min(structure.textLeft, table.grid.columnEdges.front());
        structure.textRight = std::max(structure.textRight, table.grid.columnEdges.back());
    }
    for (const FlowLine& row : rows) {
        structure.textLeft = std::min(structure.textLeft, row.left);
        structure.textRight = std::max(structure.textRight, row.right);
    }

    // Rows that stand apart at the top or bottom, then runs of rows that do or do not cross a
    // gutter; consecutive runs of one column join.
    // Rows between tables are runs apart: a table's band comes between them.
    std::vector<std::size_t> segment(rows.size(), 0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Counts the tables whose top rule lies above the row's baseline. With top rules at 200
        // and 500, rows at 100, 300 and 600 get 0, 1 and 2, and so never share a run.
        for (const FlowTable& table : tables) segment[r] += table.grid.rowEdges.front() < rows[r].baseline;
    }
    const float pageHeight = static_cast<float>(page.height);
    std::size_t first = !rows.empty() && standsApart(rows, 0, pageHeight) ? 1 : 0;
    std::size_t end = !rows.empty() && standsApart(rows, rows.size() - 1, pageHeight) ? rows.size() - 1 : rows.size();
    // Head and foot are kept out, so their width has no say in where the columns divide.
    const std::vector<Gutter> gutters = first < end ? columnGutters(std::vector<FlowLine>(
                                                          rows.begin() + static_cast<std::ptrdiff_t>(first),
                                                          rows.begin() + static_cast<std::ptrdiff_t>(end)))
                                                    : std::vector<Gutter>{};
    std::vector<RowRun> runs;
    if (first == 1) runs.push_back({0, 1, {}});
    for (std::size_t r = first; r < end;) {
        // On a page without gutters no row is columnar, and runs end just at tables.
        const bool columnar = !gutters.empty() && !crossesAnyGutter(rows[r], gutters);
        std::size_t stop = r + 1;
        while (stop < end && (!gutters.empty() && !crossesAnyGutter(rows[stop], gutters)) == columnar &&
               segment[stop] == segment[r]) {
            ++stop;
        }
        RowRun run{r, stop, columnar ? guttersOfRun(rows, r, stop, gutters) : std::vector<Gutter>{}};
        // A columnar run whose gutters were all dropped, such as a lone short row between
        // full-width ones, joins the single-column run before it. The third condition keeps the
        // body from joining the head; the segment test keeps text from joining across a table.
        if (!runs.empty() && runs.back().gutters.empty() && run.gutters.empty() && !(first == 1 && runs.size() == 1) &&
            segment[runs.back().first] == segment[r]) {
            runs.back().end = stop;
        } else {
            runs.push_back(std::move(run));
        }
        r = stop;
    }
    // Added after the loop, so the foot stays a band of its own.
    if (end < rows.size()) runs.push_back({end, rows.size(), {}});
    for (const RowRun& run : runs) structure.bands.push_back(bandOf(rows, run, structure.textLeft, structure.textRight));
    for (FlowTable& table : tables) {
        FlowBand band;
        // Read before the table is moved into the band.
        band.top = table.grid.rowEdges.front();
        band.table.push_back(std::move(table));
        // The table goes before the first band that starts lower, or at the end when none does.
        // With bands at 100 and 400, a table at 250 lands between them.
        auto below = std::find_if(structure.bands.begin(), structure.bands.end(),
                                  [&band](const FlowBand& other) { return other.top > band.top; });
        structure.bands.insert(below, std::move(band));
    }
    // Comes last, when the paragraphs are in their final bands.
    markOutlineLevels(page, structure);
    return structure;
}

}  // namespace quillmark::flow
