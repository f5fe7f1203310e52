#include "drawing/line_path.h"

#include <algorithm>
#include <cstdlib>

namespace quillmark::drawing {
namespace {

// How far ink reaches from a stroke's centre line (square ends included). Strokes that only abut,
// like the bands of a shaded bar, do not overlap; a hairline counts as one twip wide.
std::int64_t halfWidth(const LinePen& pen) { return std::max<std::int64_t>(pen.widthTwips / 2, 1); }

}  // namespace

void LinePath::addPoint(std::int64_t x, std::int64_t y, bool startsStroke) {
    if (points_.empty()) {
        left_ = right_ = x;
        top_ = bottom_ = y;
    } else {
        left_ = std::min(left_, x);
        right_ = std::max(right_, x);
        top_ = std::min(top_, y);
        bottom_ = std::max(bottom_, y);
    }
    points_.push_back({x, y, startsStroke});
}

void LinePath::addSegment(std::int64_t fromX, std::int64_t fromY, std::int64_t toX, std::int64_t toY) {
    bool continues = !points_.empty() && std::llabs(points_.back().x - fromX) <= kJoinTwips &&
                     std::llabs(points_.back().y - fromY) <= kJoinTwips;
    if (!continues) {
        addPoint(fromX, fromY, true);
    } else if (points_.back().x != fromX || points_.back().y != fromY) {
        // The step the rounding left between the two segments is drawn, so the stroke stays whole.
        addPoint(fromX, fromY, false);
    }
    addPoint(toX, toY, false);
    ++segments_;
}

bool LinePath::mayTouch(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) const {
    if (points_.empty()) return false;
    std::int64_t half = halfWidth(pen_);
    return left < right_ + half && left_ - half < right && top < bottom_ + half && top_ - half < bottom;
}

void LineRun::add(const LinePen& pen, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
    std::int64_t half = halfWidth(pen);
    std::int64_t left = std::min(x1, x2) - half, right = std::max(x1, x2) + half;
    std::int64_t top = std::min(y1, y2) - half, bottom = std::max(y1, y2) + half;
    std::size_t oldest = paths_.size() > kLookBack ? paths_.size() - kLookBack : 0;
    for (std::size_t i = paths_.size(); i-- > oldest;) {
        LinePath& path = paths_[i];
        if (path.pen() == pen) {
            if (path.full()) break;
            path.addSegment(x1, y1, x2, y2);
            return;
        }
        if (path.mayTouch(left, top, right, bottom)) break;
    }
    paths_.emplace_back(pen);
    paths_.back().addSegment(x1, y1, x2, y2);
}

}  // namespace quillmark::drawing
