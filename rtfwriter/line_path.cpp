/*
 * Joins line segments into strokes and keeps the box around their points. addSegment compares a
 * segment's start with the last point added, so the order of calls decides what joins.
 */
#include "rtfwriter/line_path.h"

#include <algorithm>
#include <cstdlib>

namespace quillmark::rtf {

void LinePath::addPoint(std::int64_t x, std::int64_t y, bool startsStroke) {
    // The first point sets the box; growing it from zeros would stretch it to the origin.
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
    // Segments (0,0)-(100,0) and (100,0)-(100,50) give three points, of which the first alone
    // starts a stroke.
    addPoint(toX, toY, false);
    ++segments_;
}

}  // namespace quillmark::rtf
