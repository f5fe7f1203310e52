// Columns of running text: the gutters between them and the bands of the page that use them.

#include <algorithm>
#include <cmath>

#include "flow/page_structure.h"

namespace quillmark::flow {
namespace {

using Gutter = std::pair<float, float>;

float medianSize(const std::vector<FlowLine>& rows) {
    std::vector<float> sizes;
    for (const FlowLine& row : rows) sizes.push_back(row.size);
    if (sizes.empty()) return 1;
    std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
    return std::max(sizes[sizes.size() / 2], 1.0f);
}

// How a column between two x positions is filled by the rows that do not cross its edges: the
// number of rows with text in it, and the median share of its width their text covers.
struct ColumnFill {
    int rows = 0;
    float medianShare = 0;
};

ColumnFill fillBetween(const std::vector<FlowLine>& rows, float left, float right, const std::vector<Gutter>& gutters) {
    ColumnFill fill;
    std::vector<float> shares;
    const float width = std::max(right - left, 1.0f);
    for (const FlowLine& row : rows) {
        if (crossesAnyGutter(row, gutters)) continue;
        float covered = 0;
        for (const LinePiece& piece : row.pieces) {
            if (piece.right <= left || piece.left >= right) continue;
            covered += std::min(piece.right, right) - std::max(piece.left, left);
        }
        if (covered > 0) shares.push_back(covered / width);
    }
    fill.rows = static_cast<int>(shares.size());
    if (!shares.empty()) {
        std::nth_element(shares.begin(), shares.begin() + static_cast<std::ptrdiff_t>(shares.size() / 2), shares.end());
        fill.medianShare = shares[shares.size() / 2];
    }
    return fill;
}

}  // namespace

bool crossesGutter(const LinePiece& piece, const Gutter& gutter) {
    const float reach = std::max(0.5f, 0.3f * (gutter.second - gutter.first));
    return piece.left < gutter.second - reach && piece.right > gutter.first + reach;
}

bool crossesAnyGutter(const FlowLine& row, const std::vector<Gutter>& gutters) {
    return std::any_of(row.pieces.begin(), row.pieces.end(), [&gutters](const LinePiece& piece) {
        return std::any_of(gutters.begin(), gutters.end(), [&piece](const Gutter& g) { return crossesGutter(piece, g); });
    });
}

// A gutter is a run of x that at most a quarter of the rows cross (titles, authors, text across the
// page),
// at least an em wide, with running text on both sides: columns at least eight ems wide, in
// several rows, whose lines fill most of the column. Tables aligned by spaces have narrow
// columns of short entries and keep their rows.
std::vector<Gutter> columnGutters(const std::vector<FlowLine>& rows) {
    if (rows.size() < 4) return {};
    const float em = medianSize(rows);
    float x0 = rows.front().left, x1 = rows.front().right;
    for (const FlowLine& row : rows) {
        x0 = std::min(x0, row.left);
        x1 = std::max(x1, row.right);
    }
    // Text spread wider than any page (a damaged file) has no columns to find.
    if (!(x1 - x0 >= 16 * em && x1 - x0 < 1e6f)) return {};
    // Rows covering each x, in bins of at least one unit.
    const float step = std::max(1.0f, (x1 - x0) / 4000);
    const std::size_t bins = static_cast<std::size_t>((x1 - x0) / step) + 2;
    std::vector<int> change(bins + 1, 0);
    for (const FlowLine& row : rows) {
        for (const LinePiece& piece : row.pieces) {
            const auto from = static_cast<std::size_t>(std::clamp((piece.left - x0) / step, 0.0f, float(bins - 1)));
            const auto to = static_cast<std::size_t>(std::clamp((piece.right - x0) / step, 0.0f, float(bins - 1)));
            ++change[from];
            --change[to + 1];
        }
    }
    const int few = std::max(1, static_cast<int>(rows.size() * 0.25));
    std::vector<Gutter> gutters;
    int covering = 0;
    std::size_t runStart = 0;
    bool inRun = false;
    for (std::size_t b = 0; b < bins; ++b) {
        covering += change[b];
        const bool low = covering <= few;
        if (low && !inRun) {
            runStart = b;
            inRun = true;
        }
        if ((!low || b + 1 == bins) && inRun) {
            inRun = false;
            const float left = x0 + static_cast<float>(runStart) * step;
            const float right = x0 + static_cast<float>(b) * step;
            if (runStart > 0 && low == false && right - left >= em) gutters.emplace_back(left, right);
        }
    }
    // Drop the gutter whose columns are least like running text until every one passes.
    for (;;) {
        std::size_t worst = gutters.size();
        float worstShare = 2;
        for (std::size_t g = 0; g < gutters.size(); ++g) {
            const float leftEdge = g == 0 ? x0 : gutters[g - 1].second;
            const float rightEdge = g + 1 == gutters.size() ? x1 : gutters[g + 1].first;
            const ColumnFill before = fillBetween(rows, leftEdge, gutters[g].first, gutters);
            const ColumnFill after = fillBetween(rows, gutters[g].second, rightEdge, gutters);
            const bool wide = gutters[g].first - leftEdge >= 8 * em && rightEdge - gutters[g].second >= 8 * em;
            const float share = std::min(before.medianShare, after.medianShare);
            const bool passes = wide && before.rows >= 3 && after.rows >= 3 && share >= 0.55f;
            if (!passes && share < worstShare) {
                worstShare = share;
                worst = g;
            }
        }
        if (worst == gutters.size()) break;
        gutters.erase(gutters.begin() + static_cast<std::ptrdiff_t>(worst));
    }
    return gutters;
}

}  // namespace quillmark::flow
