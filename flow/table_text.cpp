// The text of ruled tables: the pieces of the page's rows that lie in a table's cells, as the cells'
// paragraphs.

#include <algorithm>
#include <cmath>
#include <optional>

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

// ---- Lines cut at a rule ----

// The share of an em a character takes in a common proportional face, near enough to find the
// word gap a rule falls in.
float estimatedAdvance(char32_t c) {
    if (c == ' ') return 0.28f;
    if (c == 'i' || c == 'l' || c == 'j' || c == 't' || c == 'f' || c == 'r' || c == 'I' || c == '.' || c == ',' ||
        c == ';' || c == ':' || c == '\'' || c == '!' || c == '|') {
        return 0.3f;
    }
    if (c == 'm' || c == 'w' || c == 'M' || c == 'W') return 0.85f;
    if (c >= 'A' && c <= 'Z') return 0.68f;
    return 0.52f;
}

// A code point of a line and where it is estimated to lie: the line's length shared out by the
// characters' estimated advances.
struct PlacedCodePoint {
    std::size_t span = 0, offset = 0, length = 0;  // its bytes in the span's text
    float left = 0, right = 0;
    bool space = false;
};

std::vector<PlacedCodePoint> placedCodePoints(const WriterTextLine& line) {
    std::vector<PlacedCodePoint> points;
    std::vector<float> advances;
    float total = 0;
    for (std::size_t s = 0; s < line.spans.size(); ++s) {
        const std::string& text = line.spans[s].text;
        for (std::size_t at = 0; at < text.size();) {
            const auto lead = static_cast<unsigned char>(text[at]);
            std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            length = std::min(length, text.size() - at);
            const char32_t c = length == 1 ? lead : U'\uFFFD';
            points.push_back({s, at, length, 0, 0, c == ' '});
            advances.push_back(estimatedAdvance(c));
            total += advances.back();
            at += length;
        }
    }
    if (points.empty() || !(total > 0)) return {};
    float x = line.x;
    const float scale = std::max(line.width, 0.0f) / total;
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i].left = x;
        x += advances[i] * scale;
        points[i].right = x;
    }
    return points;
}

// The part of a line from one code point up to another (exclusive), at its estimated place.
WriterTextLine lineBetween(const WriterTextLine& line, const std::vector<PlacedCodePoint>& points, std::size_t first,
                           std::size_t end) {
    WriterTextLine part;
    part.baseline = line.baseline;
    part.x = points[first].left;
    part.width = points[end - 1].right - points[first].left;
    for (std::size_t i = first; i < end; ++i) {
        const PlacedCodePoint& point = points[i];
        if (part.spans.empty() || i == first || points[i - 1].span != point.span) {
            WriterTextSpan span = line.spans[point.span];
            span.text.clear();
            part.spans.push_back(std::move(span));
        }
        part.spans.back().text.append(line.spans[point.span].text, point.offset, point.length);
    }
    return part;
}

// The piece cut in two at the word gap nearest `edge`, if one lies within an em of it: the text
// before the gap, then the text after it.
std::optional<std::pair<LinePiece, LinePiece>> cutAt(const LinePiece& piece, float edge, CutLines& cutLines) {
    const std::vector<PlacedCodePoint> points = placedCodePoints(*piece.line);
    std::optional<std::pair<std::size_t, std::size_t>> best;  // a run of spaces
    float bestDistance = piece.size;
    for (std::size_t i = 0; i < points.size();) {
        if (!points[i].space) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < points.size() && points[end].space) ++end;
        if (i > 0 && end < points.size()) {
            const float distance = edge < points[i].left        ? points[i].left - edge
                                   : edge > points[end - 1].right ? edge - points[end - 1].right
                                                                  : 0.0f;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = std::pair{i, end};
            }
        }
        i = end;
    }
    if (!best) return std::nullopt;
    auto partOf = [&](std::size_t first, std::size_t end) {
        cutLines.push_back(std::make_unique<WriterTextLine>(lineBetween(*piece.line, points, first, end)));
        const WriterTextLine& line = *cutLines.back();
        return LinePiece{piece.detail, &line, line.x, line.x + line.width, piece.baseline, piece.size};
    };
    return std::pair{partOf(0, best->first), partOf(best->second, points.size())};
}

// Whether a piece runs over a column edge: more than half its size on both sides.
bool runsOver(const LinePiece& piece, float edge) {
    const float tolerance = 0.5f * piece.size;
    return piece.left < edge - tolerance && piece.right > edge + tolerance;
}

// The grid's text cut where it runs over a ruled edge between two cells, or false when it is no
// table's text: a piece runs over a ruled edge too far from a word gap, or an edge has more rows
// running over it than it divides (a frame around a paragraph, with a rule through it).
bool cutAtRules(const RuledTable& grid, std::vector<FlowLine>& rows, CutLines& cutLines) {
    const Box box = boxOf(grid);
    const std::size_t columns = grid.columns();
    std::vector<std::size_t> over(columns, 0), divided(columns, 0);
    std::vector<FlowLine> cut = rows;
    for (FlowLine& row : cut) {
        if (!(pieceY(row) > box.top && pieceY(row) < box.bottom)) continue;
        const std::size_t r = slot(grid.rowEdges, pieceY(row));
        for (std::size_t c = 1; c < columns; ++c) {
            const float edge = grid.columnEdges[c];
            bool before = false, after = false;
            for (const LinePiece& piece : row.pieces) {
                if (!inside(box, pieceX(piece), pieceY(row)) || runsOver(piece, edge)) continue;
                before = before || pieceX(piece) < edge;
                after = after || pieceX(piece) > edge;
            }
            divided[c] += before && after;
        }
        std::vector<LinePiece> pieces;
        for (LinePiece piece : row.pieces) {
            if (inside(box, pieceX(piece), pieceY(row))) {
                for (std::size_t c = 1; c < columns; ++c) {
                    const float edge = grid.columnEdges[c];
                    if (!runsOver(piece, edge) || !grid.cell(r, c - 1).right) continue;  // else a merged cell's text
                    ++over[c];
                    std::optional<std::pair<LinePiece, LinePiece>> parts = cutAt(piece, edge, cutLines);
                    if (!parts) return false;
                    pieces.push_back(parts->first);
                    piece = parts->second;
                }
            }
            pieces.push_back(piece);
        }
        row.pieces = std::move(pieces);
    }
    for (std::size_t c = 1; c < columns; ++c) {
        if (over[c] > divided[c]) return false;
    }
    rows = std::move(cut);
    return true;
}

}  // namespace

std::vector<FlowTable> tablesWithText(const WriterPage& page, std::vector<FlowLine>& rows, CutLines& cutLines) {
    std::vector<FlowTable> tables;
    for (RuledTable& grid : findRuledTables(rulesOfPage(page))) {
        if (!cutAtRules(grid, rows, cutLines)) continue;
        const Box box = boxOf(grid);
        FlowTable table;
        table.merges = mergedCells(grid);
        const std::size_t columns = grid.columns();
        std::vector<std::vector<FlowLine>> cellLines(grid.rows() * columns);
        for (FlowLine& row : rows) {
            if (!(pieceY(row) > box.top && pieceY(row) < box.bottom)) continue;
            std::vector<LinePiece> kept;
            std::vector<FlowLine> parts(grid.rows() * columns);
            const std::size_t r = slot(grid.rowEdges, pieceY(row));
            for (const LinePiece& piece : row.pieces) {
                if (!inside(box, pieceX(piece), pieceY(row))) {
                    kept.push_back(piece);
                    continue;
                }
                addPiece(parts[mergeOrigin(grid, table.merges, r, slot(grid.columnEdges, pieceX(piece)))], piece);
            }
            for (std::size_t k = 0; k < parts.size(); ++k) {
                if (!parts[k].pieces.empty()) cellLines[k].push_back(std::move(parts[k]));
            }
            row.pieces = std::move(kept);
            if (!row.pieces.empty()) {
                row.left = row.pieces.front().left;
                row.right = row.pieces.back().right;
            }
        }
        for (std::size_t r = 0; r < grid.rows(); ++r) {
            for (std::size_t c = 0; c < columns; ++c) {
                const CellMerge& merge = table.merges[r * columns + c];
                FlowColumn cell;
                cell.left = grid.columnEdges[c];
                cell.right = grid.columnEdges[std::min(c + std::max<std::size_t>(merge.span, 1), columns)];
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
