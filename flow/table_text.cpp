// The text of ruled tables: the pieces of the page's rows that lie in a table's cells, as the cells'
// paragraphs.

#include <algorithm>
#include <cmath>

#include "flow/page_structure.h"

namespace quillmark::flow {
namespace {

struct Box {
    float left, top, right, bottom;
};

Box boxOf(const RuledTable& grid) {
    return {grid.columnEdges.front(), grid.rowEdges.front(), grid.columnEdges.back(), grid.rowEdges.back()};
}

// Where a piece lies: the middle of its text, a third of its size above the baseline.
float pieceX(const LinePiece& piece) { return (piece.left + piece.right) / 2; }
float pieceY(const FlowLine& row) { return row.baseline - row.size / 3; }

bool inside(const Box& box, float x, float y) { return x > box.left && x < box.right && y > box.top && y < box.bottom; }

std::size_t slot(const std::vector<float>& edges, float at) {
    std::size_t i = 0;
    while (i + 2 < edges.size() && at > edges[i + 1]) ++i;
    return i;
}

// A grid is a table of this text when no piece inside it runs across one of its inner column rules
// (text across them means the rules divide something else, a frame around a paragraph).
bool textFitsCells(const RuledTable& grid, const std::vector<FlowLine>& rows) {
    const Box box = boxOf(grid);
    for (const FlowLine& row : rows) {
        if (!(pieceY(row) > box.top && pieceY(row) < box.bottom)) continue;
        const float tolerance = 0.5f * row.size;
        for (const LinePiece& piece : row.pieces) {
            if (!inside(box, pieceX(piece), pieceY(row))) continue;
            for (std::size_t c = 1; c + 1 < grid.columnEdges.size(); ++c) {
                const float edge = grid.columnEdges[c];
                if (piece.left < edge - tolerance && piece.right > edge + tolerance) return false;
            }
        }
    }
    return true;
}

}  // namespace

std::vector<FlowTable> tablesWithText(const WriterPage& page, std::vector<FlowLine>& rows) {
    std::vector<FlowTable> tables;
    for (RuledTable& grid : findRuledTables(rulesOfPage(page))) {
        if (!textFitsCells(grid, rows)) continue;
        const Box box = boxOf(grid);
        FlowTable table;
        const std::size_t columns = grid.columns();
        std::vector<std::vector<FlowLine>> cellLines(grid.rows() * columns);
        for (FlowLine& row : rows) {
            if (!(pieceY(row) > box.top && pieceY(row) < box.bottom)) continue;
            std::vector<LinePiece> kept;
            std::vector<FlowLine> parts(columns);
            const std::size_t r = slot(grid.rowEdges, pieceY(row));
            for (const LinePiece& piece : row.pieces) {
                if (!inside(box, pieceX(piece), pieceY(row))) {
                    kept.push_back(piece);
                    continue;
                }
                addPiece(parts[slot(grid.columnEdges, pieceX(piece))], piece);
            }
            for (std::size_t c = 0; c < columns; ++c) {
                if (!parts[c].pieces.empty()) cellLines[r * columns + c].push_back(std::move(parts[c]));
            }
            row.pieces = std::move(kept);
            if (!row.pieces.empty()) {
                row.left = row.pieces.front().left;
                row.right = row.pieces.back().right;
            }
        }
        for (std::size_t r = 0; r < grid.rows(); ++r) {
            for (std::size_t c = 0; c < columns; ++c) {
                FlowColumn cell;
                cell.left = grid.columnEdges[c];
                cell.right = grid.columnEdges[c + 1];
                cell.paragraphs = paragraphsOf(cellLines[r * columns + c], cell.left, cell.right);
                table.cells.push_back(std::move(cell));
            }
        }
        table.grid = std::move(grid);
        tables.push_back(std::move(table));
        rows.erase(std::remove_if(rows.begin(), rows.end(), [](const FlowLine& row) { return row.pieces.empty(); }),
                   rows.end());
    }
    return tables;
}

}  // namespace quillmark::flow
