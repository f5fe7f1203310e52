/*
 * Turns shape outlines into twip boxes, and unites or compares such boxes by their edges alone.
 */
#include "drawing/twip_box.h"

#include <algorithm>

#include "records/word_units.h"

namespace quillmark::drawing {

// An all-zero box, as shapeBox gives for no points, is not neutral: it stretches the result to 0,
// 0.
TwipBox unitedBoxes(const TwipBox& a, const TwipBox& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

bool boxesOverlap(const TwipBox& a, const TwipBox& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TwipBox shapeBox(const WriterShape& shape) {
    if (shape.points.empty()) return {};
    TwipBox box{unitsToTwips(shape.points.front().x), unitsToTwips(shape.points.front().y), 0, 0};
    box.right = box.left;
    box.bottom = box.top;
    for (const ShapePoint& point : shape.points) {
        const std::int64_t x = unitsToTwips(point.x);
        const std::int64_t y = unitsToTwips(point.y);
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
    }
    // A stroke reaches half its width beyond the outline; a box needs an extent in both directions.
    const bool stroked = (shape.flags & kShapeStroked) != 0;
    // At least 1 twip, so a flat unstroked line gets a height of 2. Fills meeting at x = 100 thus
    // get boxes ending at 101 and starting at 99, which boxesOverlap can count as overlapping.
    const std::int64_t pad = std::max<std::int64_t>(stroked ? unitsToTwips(shape.lineWidth / 2.0) : 0, 1);
    return {box.left - pad, box.top - pad, box.right + pad, box.bottom + pad};
}

}  // namespace quillmark::drawing
