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
bool joinsRow(const FlowLine& row, const LinePiece& piece, float baseline, float size) {
    if (std::fabs(baseline - row.baseline) >= 0.9f * std::max(size, row.size)) return false;
    return std::none_of(row.pieces.begin(), row.pieces.end(), [&piece](const LinePiece& other) {
        return piece.left < other.right && other.left < piece.right;
    });
}

}  // namespace

std::vector<FlowLine> textRows(const WriterPage& page, const std::vector<std::size_t>& leftOut) {
    struct Placed {
        LinePiece piece;
        float baseline;
        float size;
    };
    std::vector<Placed> placed;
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
            placed.push_back({LinePiece{detail, &line, line.x, line.x + std::max(line.width, 0.0f), line.baseline, positive},
                              line.baseline, positive});
        }
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.baseline < b.baseline; });

    std::vector<FlowLine> rows;
    for (const Placed& p : placed) {
        // A piece may join one of the last few rows: pieces of one line come in any order of their
        // baselines when sizes differ.
        FlowLine* target = nullptr;
        for (std::size_t back = 0; back < std::min<std::size_t>(rows.size(), 3) && !target; ++back) {
            FlowLine& row = rows[rows.size() - 1 - back];
            if (joinsRow(row, p.piece, p.baseline, p.size)) target = &row;
        }
        if (!target) {
            rows.push_back(FlowLine{p.piece.left, p.piece.right, p.baseline, p.size, {}});
            target = &rows.back();
        }
        // The row's baseline is that of its largest text.
        if (p.size > target->size) {
            target->size = p.size;
            target->baseline = p.baseline;
        }
        target->left = std::min(target->left, p.piece.left);
        target->right = std::max(target->right, p.piece.right);
        target->pieces.push_back(p.piece);
    }
    for (FlowLine& row : rows) {
        std::sort(row.pieces.begin(), row.pieces.end(),
                  [](const LinePiece& a, const LinePiece& b) { return a.left < b.left; });
    }
    std::stable_sort(rows.begin(), rows.end(), [](const FlowLine& a, const FlowLine& b) { return a.baseline < b.baseline; });
    return rows;
}

}  // namespace quillmark::flow
