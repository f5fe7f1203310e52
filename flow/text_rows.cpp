// The page's flowing text as rows of line pieces.

#include <algorithm>
#include <cmath>

#include "flow/page_structure.h"

namespace quillmark::flow {
namespace {

float largestSize(const WriterTextLine& line) {
    float largest = 0;
    for (const WriterTextSpan& span : line.spans) largest = std::max(largest, span.size);
    return largest;
}

bool upright(const WriterTextDetail& detail) { return std::fabs(detail.angle) < 0.05f || std::fabs(detail.angle - 360) < 0.05f; }

// Whether the piece can join the row: it overlaps none of the row's pieces and its baseline lies
// less than 0.9 em from the row's. A superscript or a smaller face on the same line joins, and so
// does text beside it on a baseline a little apart (the next column, a sidebar): as lines of their
// own, the two would take two lines' height where the page has room for one.
bool joinsRow(const FlowLine& row, const LinePiece& piece) {
    if (std::fabs(piece.baseline - row.baseline) >= 0.9f * std::max(piece.size, row.size)) return false;
    return std::none_of(row.pieces.begin(), row.pieces.end(), [&piece](const LinePiece& other) {
        return piece.left < other.right && other.left < piece.right;
    });
}

}  // namespace

void addPiece(FlowLine& line, const LinePiece& piece) {
    if (line.pieces.empty()) {
        line.left = piece.left;
        line.right = piece.right;
    }
    if (piece.size > line.size) {
        line.size = piece.size;
        line.baseline = piece.baseline;
    }
    line.left = std::min(line.left, piece.left);
    line.right = std::max(line.right, piece.right);
    line.pieces.push_back(piece);
}

std::vector<FlowLine> textRows(const WriterPage& page, const std::vector<std::size_t>& leftOut) {
    std::vector<LinePiece> placed;
    for (std::size_t i = 0; i + 1 < page.records.size(); ++i) {
        const WriterTextBlock* block = page.records[i].kind == kWriterTextBlock ? page.records[i].textBlock() : nullptr;
        if (!block || (block->flags & kTextInTextBox) || block->text.empty()) continue;
        if (std::binary_search(leftOut.begin(), leftOut.end(), i)) continue;
        const WriterRecord& next = page.records[i + 1];
        const WriterTextDetail* detail = next.kind == kWriterTextDetail ? next.textDetail() : nullptr;
        if (!detail || !upright(*detail)) continue;
        for (const WriterTextLine& line : detail->lines) {
            if (line.spans.empty()) continue;
            const float size = largestSize(line);
            // Text off the page (beyond the crop box, in the printer's marks) is not seen, nor is
            // much of a line whose baseline lies below the page's foot.
            const bool onPage = line.baseline > 0 && line.baseline <= page.height && line.x < page.width &&
                                line.x + line.width > 0;
            if (!onPage) continue;
            const float positive = size > 0 ? size : 1;
            placed.push_back({detail, &line, line.x, line.x + std::max(line.width, 0.0f), line.baseline, positive});
        }
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const LinePiece& a, const LinePiece& b) { return a.baseline < b.baseline; });

    std::vector<FlowLine> rows;
    for (const LinePiece& piece : placed) {
        // A piece may join one of the last few rows: pieces of one line come in any order of their
        // baselines when sizes differ.
        FlowLine* target = nullptr;
        for (std::size_t back = 0; back < std::min<std::size_t>(rows.size(), 3) && !target; ++back) {
            FlowLine& row = rows[rows.size() - 1 - back];
            if (joinsRow(row, piece)) target = &row;
        }
        if (!target) target = &rows.emplace_back();
        addPiece(*target, piece);
    }
    for (FlowLine& row : rows) {
        std::sort(row.pieces.begin(), row.pieces.end(),
                  [](const LinePiece& a, const LinePiece& b) { return a.left < b.left; });
    }
    std::stable_sort(rows.begin(), rows.end(), [](const FlowLine& a, const FlowLine& b) { return a.baseline < b.baseline; });
    return rows;
}

}  // namespace quillmark::flow
