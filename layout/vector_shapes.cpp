/*
 * Turns one page path into writer shapes, scaled by the zoom and limited to the clip box.
 * shapesOfPath() takes the shapes from shapesAsDrawn() and then lets thinRectangleAsRule() rewrite
 * those that are really rules. A path without a clip, or wholly inside it, stays one shape with
 * its own verbs, fill and stroke together. One that crosses the clip is flattened, and its fill
 * and stroke are cut separately into up to two shapes, because cutting a polygon adds edges along
 * the box that a stroke must not draw.
 */
#include "layout/vector_shapes.h"

#include <algorithm>
#include <cmath>

#include "records/shape_geometry.h"

namespace quillmark {
namespace {

using Box = OutlineBox;

// Sets the paint only; the caller adds verbs and points. The flags name just the halves asked for,
// which thinRectangleAsRule() relies on to tell a plain fill from anything stroked.
std::unique_ptr<WriterShape> styledShape(const VectorPath& path, float zoomScale, bool fill, bool stroke) {
    auto shape = std::make_unique<WriterShape>();
    if (fill) {
        shape->flags |= kShapeFilled | (path.evenOdd ? kShapeEvenOdd : 0);
        shape->fillColour = path.fillColour;
        shape->fillOpacity = path.fillOpacity;
    }
    if (stroke) {
        shape->flags |= kShapeStroked;
        shape->strokeColour = path.strokeColour;
        shape->strokeOpacity = path.strokeOpacity;
        // Width and dashes are lengths on the page, so they scale like the points: at zoom 2 a
        // width of 0.5 becomes 1.
        shape->lineWidth = path.lineWidth * zoomScale;
        shape->cap = static_cast<std::uint8_t>(path.cap);
        shape->join = static_cast<std::uint8_t>(path.join);
        for (float length : path.dash) shape->dash.push_back(length * zoomScale);
        shape->dashPhase = path.dashPhase * zoomScale;
    }
    return shape;
}

// Sutherland-Hodgman: the part of a closed polygon inside the box, against one edge at a time.
std::vector<ShapePoint> clipPolygon(std::vector<ShapePoint> polygon, const Box& box) {
    // One pass keeps what lies on the inner side of one edge and replaces the polygon, so the next
    // pass cuts the result. Each corner is compared with the one before it, the first with the
    // last. A square from 0 to 10 cut at left 4 drops its two corners at x 0 and gains (4,0) and
    // (4,10).
    auto cut = [&polygon](auto inside, auto crossing) {
        std::vector<ShapePoint> out;
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const ShapePoint& current = polygon[i];
            const ShapePoint& previous = polygon[(i + polygon.size() - 1) % polygon.size()];
            if (inside(current)) {
                if (!inside(previous)) out.push_back(crossing(previous, current));
                out.push_back(current);
            } else if (inside(previous)) {
                out.push_back(crossing(previous, current));
            }
        }
        polygon = std::move(out);
    };
    auto atX = [](float x) {
        return [x](ShapePoint a, ShapePoint b) {
            // A crossing is asked for only when the two ends lie on different sides, so their x
            // differ and the division holds. The edge's own x is returned unrounded, which keeps
            // the new corner exactly on the edge.
            const float t = (x - a.x) / (b.x - a.x);
            return ShapePoint{x, a.y + t * (b.y - a.y)};
        };
    };
    auto atY = [](float y) {
        return [y](ShapePoint a, ShapePoint b) {
            const float t = (y - a.y) / (b.y - a.y);
            return ShapePoint{a.x + t * (b.x - a.x), y};
        };
    };
    cut([&](ShapePoint p) { return p.x >= box.left; }, atX(box.left));
    cut([&](ShapePoint p) { return p.x <= box.right; }, atX(box.right));
    cut([&](ShapePoint p) { return p.y >= box.top; }, atY(box.top));
    cut([&](ShapePoint p) { return p.y <= box.bottom; }, atY(box.bottom));
    return polygon;
}

// Liang-Barsky: the part of a segment inside the box, if any.
bool clipSegment(ShapePoint& a, ShapePoint& b, const Box& box) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    // The visible part runs from enter to leave, as fractions of the segment. From (0,5) to (20,5)
    // in a box 5 to 15 wide and 0 to 10 high, the left edge gives enter 0.25 and the right edge
    // leave 0.75, so the ends become (5,5) and (15,5). When nothing is visible, a and b stay as
    // they were.
    double enter = 0, leave = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.left, box.right - a.x, a.y - box.top, box.bottom - a.y};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so it has no crossing: it is either outside for
        // its whole length or not limited by this edge. Lying on the edge counts as inside.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) enter = std::max(enter, t);
        else leave = std::min(leave, t);
        if (enter > leave) return false;
    }
    // Both new ends are measured from the old start, which the next line overwrites.
    const ShapePoint from = a;
    a = {static_cast<float>(from.x + enter * dx), static_cast<float>(from.y + enter * dy)};
    b = {static_cast<float>(from.x + leave * dx), static_cast<float>(from.y + leave * dy)};
    return true;
}

void addPolygon(WriterShape& shape, const std::vector<ShapePoint>& polygon) {
    // Fewer than three corners enclose no area; this also drops an outline that the clipping left
    // empty.
    if (polygon.size() < 3) return;
    shape.verbs.push_back(ShapeVerb::Move);
    shape.points.push_back(polygon.front());
    for (std::size_t i = 1; i < polygon.size(); ++i) {
        shape.verbs.push_back(ShapeVerb::Line);
        shape.points.push_back(polygon[i]);
    }
    shape.verbs.push_back(ShapeVerb::Close);
}

void addClippedPolyline(WriterShape& shape, const Polyline& line, const Box& box) {
    std::vector<ShapePoint> points = line.points;
    // The closing side becomes an ordinary segment and is clipped like the others. No Close verb
    // is written, as the pieces left may not join up.
    if (line.closed && points.size() > 1) points.push_back(points.front());
    bool open = false;  // whether the last visible piece ends where the next one may continue
    for (std::size_t i = 1; i < points.size(); ++i) {
        ShapePoint a = points[i - 1], b = points[i];
        if (!clipSegment(a, b, box)) {
            open = false;
            continue;
        }
        // A piece continues the last one only if that one reached its own end uncut and this one
        // starts there. Otherwise a Move starts a new piece, so no line is drawn across the part
        // outside the box.
        if (!open || !(shape.points.back() == a)) {
            shape.verbs.push_back(ShapeVerb::Move);
            shape.points.push_back(a);
        }
        shape.verbs.push_back(ShapeVerb::Line);
        shape.points.push_back(b);
        open = b == points[i];
    }
}

}  // namespace

namespace {

// A rule drawn as a thin filled rectangle becomes a line as thick as the rectangle: the word
// processors draw a line at least one screen pixel wide at any zoom, where a fill that thin
// fades to a faint grey.
void thinRectangleAsRule(WriterShape& shape, float thinnest) {
    // The flags must be the plain fill alone: a shape that also has a stroke or the even-odd rule
    // stays as it is.
    if (shape.flags != kShapeFilled || shape.points.size() < 4 || shape.points.size() > 5) return;
    const std::vector<ShapeVerb> four{ShapeVerb::Move, ShapeVerb::Line, ShapeVerb::Line, ShapeVerb::Line,
                                      ShapeVerb::Close};
    const std::vector<ShapeVerb> five{ShapeVerb::Move, ShapeVerb::Line, ShapeVerb::Line, ShapeVerb::Line,
                                      ShapeVerb::Line, ShapeVerb::Close};
    if (shape.verbs != four && shape.verbs != five) return;
    // A fifth point is accepted only when it returns to the first, leaving four real corners.
    if (shape.points.size() == 5 && !(shape.points[4].x == shape.points[0].x && shape.points[4].y == shape.points[0].y)) {
        return;
    }
    const ShapePoint* p = shape.points.data();
    // Axis-aligned: each side keeps x or y.
    for (int i = 0; i < 4; ++i) {
        const ShapePoint& a = p[i];
        const ShapePoint& b = p[(i + 1) % 4];
        if (a.x != b.x && a.y != b.y) return;
    }
    const Box box = outlineBounds(std::vector<ShapePoint>(p, p + 4));
    const float width = box.right - box.left, height = box.bottom - box.top;
    const float thickness = std::min(width, height);
    // At zoom 2 the limit is 3: a rectangle of 100 by 2 becomes a rule, while one of 6 by 2 stays
    // a fill, being less than four times as long as thick. A rectangle of no thickness stays a
    // fill too.
    if (!(thickness > 0) || thickness > thinnest || std::max(width, height) < 4 * thickness) return;
    shape.flags = kShapeStroked;
    shape.strokeColour = shape.fillColour;
    shape.strokeOpacity = shape.fillOpacity;
    shape.lineWidth = thickness;
    shape.cap = 0;  // butt: the line ends where the rectangle does
    shape.join = 0;
    shape.verbs = {ShapeVerb::Move, ShapeVerb::Line};
    // The line runs through the middle of the longer direction, so with its width it covers the
    // same area: x 0 to 100 and y 10 to 12 become (0,11) to (100,11), 2 wide.
    if (width >= height) {
        const float middle = (box.top + box.bottom) / 2;
        shape.points = {{box.left, middle}, {box.right, middle}};
    } else {
        const float middle = (box.left + box.right) / 2;
        shape.points = {{middle, box.top}, {middle, box.bottom}};
    }
}

std::vector<std::unique_ptr<WriterShape>> shapesAsDrawn(const VectorPath& path, const std::optional<ClipBox>& clip,
                                                        float zoomScale) {
    std::vector<std::unique_ptr<WriterShape>> shapes;
    if ((!path.filled && !path.stroked) || path.points.empty()) return shapes;

    std::vector<ShapeVerb> verbs;
    verbs.reserve(path.verbs.size());
    for (PathVerb verb : path.verbs) verbs.push_back(static_cast<ShapeVerb>(verb));
    std::vector<ShapePoint> points;
    points.reserve(path.points.size());
    for (const PathPoint& point : path.points) points.push_back({point.x * zoomScale, point.y * zoomScale});
    // The verbs must use up exactly the points there are, since each verb takes its points by
    // position; a path where they disagree gives no shape.
    if (shapePointsNeeded(verbs) != static_cast<long long>(points.size())) return shapes;

    Box ink = outlineBounds(points);
    if (path.stroked) {
        // A stroke reaches half its width beyond the outline, so a line along the outside of the
        // clip can still show, and one just inside it may need cutting.
        const float half = path.lineWidth * zoomScale / 2;
        ink = {ink.left - half, ink.top - half, ink.right + half, ink.bottom + half};
    }
    if (!clip) {
        auto shape = styledShape(path, zoomScale, path.filled, path.stroked);
        shape->verbs = std::move(verbs);
        shape->points = std::move(points);
        shapes.push_back(std::move(shape));
        return shapes;
    }
    const Box box{clip->left * zoomScale, clip->top * zoomScale, clip->right * zoomScale, clip->bottom * zoomScale};
    if (box.empty() || ink.right < box.left || ink.left > box.right || ink.bottom < box.top || ink.top > box.bottom) {
        return shapes;
    }
    if (ink.left >= box.left && ink.right <= box.right && ink.top >= box.top && ink.bottom <= box.bottom) {
        auto shape = styledShape(path, zoomScale, path.filled, path.stroked);
        shape->verbs = std::move(verbs);
        shape->points = std::move(points);
        shapes.push_back(std::move(shape));
        return shapes;
    }

    const std::vector<Polyline> lines = flattenOutline(verbs, points);
    if (path.filled) {
        auto fill = styledShape(path, zoomScale, true, false);
        // Each outline is cut on its own but goes into the same shape, so the fill rule still sees
        // them together and an inner outline can remain a hole.
        for (const Polyline& line : lines) addPolygon(*fill, clipPolygon(line.points, box));
        if (!fill->points.empty()) shapes.push_back(std::move(fill));
    }
    if (path.stroked) {
        auto stroke = styledShape(path, zoomScale, false, true);
        for (const Polyline& line : lines) addClippedPolyline(*stroke, line, box);
        if (!stroke->points.empty()) shapes.push_back(std::move(stroke));
    }
    return shapes;
}

}  // namespace

std::vector<std::unique_ptr<WriterShape>> shapesOfPath(const VectorPath& path, const std::optional<ClipBox>& clip,
                                                       float zoomScale) {
    // Thin: a point and a half, as thick as the heavy rules of a table.
    constexpr float kThickestRule = 1.5f;
    std::vector<std::unique_ptr<WriterShape>> shapes = shapesAsDrawn(path, clip, zoomScale);
    // The shapes are already in writer units, so the limit is scaled to match. Clipping has come
    // first: a rectangle is judged by the part that shows.
    for (auto& shape : shapes) thinRectangleAsRule(*shape, kThickestRule * zoomScale);
    return shapes;
}

}  // namespace quillmark
