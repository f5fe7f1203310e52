/*
 * Turns shape outlines, stored as verbs and a list of points, into bounds, straight pieces and
 * separate dashes. Dashing builds on flattening: the outline becomes one polyline per subpath,
 * their summed lengths decide how far the pattern is stretched, and each polyline is then walked
 * while the pattern is used up alongside it. Points are taken by position, so verbs and points
 * must agree before the call. No state is kept between calls.
 */
#include "records/shape_geometry.h"

#include <algorithm>
#include <cmath>

namespace quillmark {
namespace {

// Leaves out the start, which the polyline already holds. At i == pieces t is exactly 1, so the
// last point is the curve's own end and the next verb goes on from there. `from` is a copy because
// the caller passes an element of `out`, which push_back may reallocate.
void flattenCurve(ShapePoint from, const ShapePoint* control, std::vector<ShapePoint>& out) {
    const ShapePoint& c1 = control[0];
    const ShapePoint& c2 = control[1];
    const ShapePoint& to = control[2];
    const double reach = std::hypot(c1.x - from.x, c1.y - from.y) + std::hypot(c2.x - c1.x, c2.y - c1.y) +
                         std::hypot(to.x - c2.x, to.y - c2.y);
    // A control polygon of 30 units gives 7.5, rounded up to 8 pieces; one of no length still
    // gives 1, and above 124 the count stays at 32.
    const int pieces = static_cast<int>(std::clamp(std::ceil(reach / 4.0), 1.0, 32.0));
    for (int i = 1; i <= pieces; ++i) {
        const double t = static_cast<double>(i) / pieces;
        const double u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        out.push_back({static_cast<float>(a * from.x + b * c1.x + c * c2.x + d * to.x),
                       static_cast<float>(a * from.y + b * c1.y + c * c2.y + d * to.y)});
    }
}

double lengthOf(const Polyline& line) {
    double length = 0;
    for (std::size_t i = 1; i < line.points.size(); ++i)
        length += std::hypot(line.points[i].x - line.points[i - 1].x, line.points[i].y - line.points[i - 1].y);
    // The closing edge has no point of its own, yet dashedStroke walks it too, so it must count.
    if (line.closed && line.points.size() > 1)
        length += std::hypot(line.points.front().x - line.points.back().x, line.points.front().y - line.points.back().y);
    return length;
}

}  // namespace

// The first verb must be a Move, because the others work on the last polyline.
std::vector<Polyline> flattenOutline(const std::vector<ShapeVerb>& verbs, const std::vector<ShapePoint>& points) {
    std::vector<Polyline> lines;
    std::size_t at = 0;
    for (ShapeVerb verb : verbs) {
        switch (verb) {
        case ShapeVerb::Move:
            lines.push_back({{points[at++]}, false});
            break;
        case ShapeVerb::Line:
            lines.back().points.push_back(points[at++]);
            break;
        case ShapeVerb::Curve:
            flattenCurve(lines.back().points.back(), &points[at], lines.back().points);
            at += 3;
            break;
        case ShapeVerb::Close:
            lines.back().closed = true;
            break;
        }
    }
    return lines;
}

OutlineBox outlineBounds(const std::vector<ShapePoint>& points) {
    // Starting from the first point, not from zeros, keeps the origin out of the box.
    OutlineBox box{points.front().x, points.front().y, points.front().x, points.front().y};
    for (const ShapePoint& point : points) {
        box.left = std::min(box.left, point.x);
        box.top = std::min(box.top, point.y);
        box.right = std::max(box.right, point.x);
        box.bottom = std::max(box.bottom, point.y);
    }
    return box;
}

WriterShape dashedStroke(const WriterShape& shape) {
    WriterShape out = shape;
    out.flags = kShapeStroked;
    out.dash.clear();
    out.dashPhase = 0;
    double pattern = 0;
    for (float length : shape.dash) pattern += std::max(0.0f, length);
    // With no positive length the walk below would never advance, so the outline goes back with
    // its curves intact.
    if (shape.dash.empty() || !(pattern > 0)) return out;
    out.verbs.clear();
    out.points.clear();

    const std::vector<Polyline> lines = flattenOutline(shape.verbs, shape.points);
    double total = 0;
    for (const Polyline& line : lines) total += lengthOf(line);
    constexpr double kMostPatterns = 2000;
    // A total of 1,000,000 units with a pattern of 10 would repeat 100,000 times; a stretch of 50
    // brings that down to 2000.
    const double stretch = total / pattern > kMostPatterns ? total / pattern / kMostPatterns : 1.0;

    const double sliver = std::max(0.01, 0.05 * static_cast<double>(shape.lineWidth));
    for (const Polyline& line : lines) {
        std::vector<ShapePoint> points = line.points;
        if (line.closed && points.size() > 1) points.push_back(points.front());
        // Where in the pattern the subpath starts: every subpath starts at the dash phase.
        std::size_t index = 0;
        double left = std::max(0.0f, shape.dash[0]) * stretch;
        double phase = std::fmod(std::max(0.0, static_cast<double>(shape.dashPhase) * stretch), pattern * stretch);
        bool on = true;
        // Dashes {4, 2} with phase 5, unstretched: the 4 is used up, the remaining 1 falls in the
        // gap, and the subpath starts with 1 unit of gap left.
        while (phase > 0) {
            if (phase < left) {
                left -= phase;
                break;
            }
            phase -= left;
            index = (index + 1) % shape.dash.size();
            left = std::max(0.0f, shape.dash[index]) * stretch;
            on = !on;
        }
        // Stays true across corners, so a dash that bends remains one subpath.
        bool drawing = false;
        for (std::size_t i = 1; i < points.size(); ++i) {
            ShapePoint from = points[i - 1];
            const ShapePoint to = points[i];
            double segment = std::hypot(to.x - from.x, to.y - from.y);
            // Each turn uses up the segment or the current pattern entry. Entries of 0 take no
            // distance, but a positive one always follows, so the loop ends.
            while (segment > 0) {
                const double step = std::min(left, segment);
                const double t = step / segment;
                const ShapePoint next{static_cast<float>(from.x + t * (to.x - from.x)),
                                      static_cast<float>(from.y + t * (to.y - from.y))};
                if (on) {
                    if (!drawing) {
                        out.verbs.push_back(ShapeVerb::Move);
                        out.points.push_back(from);
                        drawing = true;
                    }
                    // A dash of no length draws a dot where its caps are round or square; the word
                    // processors draw no caps on a segment of no length, so it gets a sliver.
                    ShapePoint end = next;
                    if (step < sliver && shape.cap != 0 && out.points.back().x == next.x && out.points.back().y == next.y) {
                        const double along = sliver / std::hypot(to.x - from.x, to.y - from.y);
                        end = {static_cast<float>(next.x + along * (to.x - from.x)),
                               static_cast<float>(next.y + along * (to.y - from.y))};
                    }
                    out.verbs.push_back(ShapeVerb::Line);
                    out.points.push_back(end);
                }
                // Goes on from `next`, not from `end`, so a sliver doesn't shift the dashes after
                // it.
                from = next;
                segment -= step;
                left -= step;
                if (left <= 0) {
                    index = (index + 1) % shape.dash.size();
                    left = std::max(0.0f, shape.dash[index]) * stretch;
                    on = !on;
                    drawing = false;
                }
            }
        }
    }
    return out;
}

}  // namespace quillmark
