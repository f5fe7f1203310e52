/*
 * Gathers line segments into paths by pen, so that many short strokes become few drawing objects.
 * addWriterLine converts a line record to twips, cuts a dashed line into dashes and hands each
 * segment to LineRun::add. That picks an existing path or starts a new one, and
 * LinePath::addSegment decides whether the segment continues the last stroke. Segments must arrive
 * in drawing order, because the choice of path rests on what was drawn later.
 */
#include "drawing/line_path.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "records/word_units.h"

namespace quillmark::drawing {
namespace {

// How far ink reaches from a stroke's centre line (square ends included). Strokes that only abut,
// like the bands of a shaded bar, do not overlap; a hairline counts as one twip wide.
std::int64_t halfWidth(const LinePen& pen) { return std::max<std::int64_t>(pen.widthTwips / 2, 1); }

}  // namespace

void LinePath::addPoint(std::int64_t x, std::int64_t y, bool startsStroke) {
    // The first point sets the box; taking the minimum with the initial zeros would stretch it to
    // the page's origin.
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
    // Compares with the last point on each axis apart. After a point at (100, 200), a segment from
    // (106, 200) still joins, and one from (107, 200) starts a new stroke.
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
    // Strict comparisons: boxes that merely share an edge do not count as touching.
    return left < right_ + half && left_ - half < right && top < bottom_ + half && top_ - half < bottom;
}

void LineRun::add(const LinePen& pen, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
    std::int64_t half = halfWidth(pen);
    std::int64_t left = std::min(x1, x2) - half, right = std::max(x1, x2) + half;
    std::int64_t top = std::min(y1, y2) - half, bottom = std::max(y1, y2) + half;
    std::size_t oldest = paths_.size() > kLookBack ? paths_.size() - kLookBack : 0;
    // Counts down from the latest path to `oldest`; the decrement inside the test keeps the
    // unsigned index from wrapping below 0.
    for (std::size_t i = paths_.size(); i-- > oldest;) {
        LinePath& path = paths_[i];
        if (path.pen() == pen) {
            // A full path ends the search, so the segment gets a new path on top.
            if (path.full()) break;
            path.addSegment(x1, y1, x2, y2);
            return;
        }
        // Going further back would put the segment beneath this path, which shows where the two
        // overlap, so the search stops.
        if (path.mayTouch(left, top, right, bottom)) break;
    }
    paths_.emplace_back(pen);
    paths_.back().addSegment(x1, y1, x2, y2);
}

void addWriterLine(LineRun& run, const WriterLine& line) {
    std::int64_t x1 = unitsToTwips(line.x);
    std::int64_t y1 = unitsToTwips(line.y);
    // The sum is taken as a double so that adding position and extent cannot overflow an integer.
    std::int64_t x2 = unitsToTwips(static_cast<double>(line.x) + line.dx);
    std::int64_t y2 = unitsToTwips(static_cast<double>(line.y) + line.dy);
    if (x1 == x2 && y1 == y2) return;
    // A negative width counts as 0, and the top byte of the colour is dropped, so colours that
    // differ only there share a pen.
    LinePen pen{unitsToTwips(std::max(line.lineWidth, 0)), line.colour & 0x00FFFFFF};
    if (line.style != 1) {
        run.add(pen, x1, y1, x2, y2);
        return;
    }
    double length = std::hypot(double(x2 - x1), double(y2 - y1));
    // A pen of 20 twips gets dashes of 60 and gaps of 40; one of 40 gets 120 and 80.
    double dash = std::max(3.0 * pen.widthTwips, 60.0);
    double gap = std::max(2.0 * pen.widthTwips, 40.0);
    // Very long lines get longer dashes rather than an unbounded path.
    constexpr double kMostDashes = 2000;
    if (length / (dash + gap) > kMostDashes) {
        // At 400000 twips with 60 and 40 there would be 4000 dashes; the scale is then 2, giving
        // 120 and 80 and about 2000 dashes.
        double scale = length / (dash + gap) / kMostDashes;
        dash *= scale;
        gap *= scale;
    }
    // Each end is measured from the start of the line, so rounding does not add up along it. The
    // length is not 0 here, as lines with equal ends have returned already.
    auto at = [&](double distance, std::int64_t from, std::int64_t to) {
        return from + std::llround(distance / length * double(to - from));
    };
    for (double start = 0; start < length; start += dash + gap) {
        double end = std::min(start + dash, length);
        // Gaps of at least 40 twips exceed kJoinTwips on one axis at any slope, so addSegment
        // starts a new stroke for each dash.
        run.add(pen, at(start, x1, x2), at(start, y1, y2), at(end, x1, x2), at(end, y1, y2));
    }
}

TwipBox strokeBox(const LinePath& path) {
    std::int64_t pad = std::max<std::int64_t>(10, path.pen().widthTwips / 2);
    return {path.left() - pad, path.top() - pad, path.right() + pad, path.bottom() + pad};
}

}  // namespace quillmark::drawing
