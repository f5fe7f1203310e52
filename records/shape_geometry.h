#pragma once
// Geometry of shape outlines that both the layout and the companion writer need: their bounds,
// curves flattened into polylines, and a dashed stroke turned into its dashes.

#include <vector>

#include "records/writer_model.h"

namespace quillmark {

// A box in writer units: around an outline's points (curve control points included), or any
// other area of the page.
struct OutlineBox {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return !(right > left && bottom > top); }
    // Whether the two share some area (touching edges share none).
    bool overlaps(const OutlineBox& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};
// The box around the points; they must not be empty.
OutlineBox outlineBounds(const std::vector<ShapePoint>& points);

// One subpath of an outline as straight pieces.
struct Polyline {
    std::vector<ShapePoint> points;
    bool closed = false;
};

// The subpaths of an outline with each cubic curve cut into straight pieces, more the longer its
// control polygon (at most 32). The verbs must take exactly the points given (shapePointsNeeded).
std::vector<Polyline> flattenOutline(const std::vector<ShapeVerb>& verbs, const std::vector<ShapePoint>& points);

// The stroke of a dashed shape as a solid stroke of its dashes: a stroke-only shape of moves and
// lines with the shape's pen. A pattern that would make more than a few thousand dashes is
// stretched, so the outline stays bounded. A shape without a dash pattern comes back unchanged as
// a stroke.
WriterShape dashedStroke(const WriterShape& shape);

}  // namespace quillmark
