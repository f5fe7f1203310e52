/*
 * Collects shapes in drawing order and merges neighbours of the same paint into one object. add
 * first removes an unwanted fill and splits dashed shapes into fill and stroke, then append either
 * starts a new object or extends the last one, as joins decides. shapes_ holds pointers, either to
 * the caller's records or to shapes in made_, so the records must outlive their use here and
 * elements of made_ must not move as it grows.
 */
#include "drawing/shape_run.h"

#include "records/shape_geometry.h"
#include "records/writer_units.h"
#include "records/word_units.h"

namespace quillmark::drawing {
namespace {

// A joined object keeps to this many points, which the office suite still draws quickly.
constexpr std::size_t kMostJoinedPoints = 4000;

// Translucent shapes are kept apart because separate objects darken where they overlap, while a
// joined one is painted once. Colours and widths are compared just for the paint the flags turn
// on.
bool samePaint(const WriterShape& a, const WriterShape& b) {
    if (a.flags != b.flags || !a.dash.empty() || !b.dash.empty()) return false;
    if (a.flags & kShapeFilled) {
        if (a.fillColour != b.fillColour || a.fillOpacity < 1 || b.fillOpacity < 1) return false;
    }
    if (a.flags & kShapeStroked) {
        if (a.strokeColour != b.strokeColour || a.strokeOpacity < 1 || b.strokeOpacity < 1 ||
            a.lineWidth != b.lineWidth || a.cap != b.cap || a.join != b.join) {
            return false;
        }
    }
    return true;
}

// The box of the outline's points, without the stroke's reach.
TwipBox outlineBox(const WriterShape& shape) {
    const OutlineBox box = outlineBounds(shape.points);
    return {unitsToTwips(box.left), unitsToTwips(box.top), unitsToTwips(box.right), unitsToTwips(box.bottom)};
}

}  // namespace

void ShapeRun::add(const WriterShape& shape, bool withoutFill) {
    if (withoutFill && (shape.flags & kShapeFilled)) {
        if (!(shape.flags & kShapeStroked)) return;
        WriterShape stroke = shape;
        // The even-odd flag goes with the fill; left set, it would make samePaint tell this stroke
        // from others that look the same.
        stroke.flags &= ~(kShapeFilled | kShapeEvenOdd);
        // The second pass skips this branch, as the fill flag is gone, and still handles a dashed
        // stroke below.
        add(made_.emplace_back(std::move(stroke)));
        return;
    }
    if (!(shape.flags & kShapeStroked) || shape.dash.empty()) {
        append(shape);
        return;
    }
    // The fill goes first so that the dashes lie on top of it.
    if (shape.flags & kShapeFilled) {
        WriterShape fill = shape;
        fill.flags &= ~kShapeStroked;
        fill.dash.clear();
        append(made_.emplace_back(std::move(fill)));
    }
    append(made_.emplace_back(dashedStroke(shape)));
}

bool ShapeRun::joins(const WriterShape& shape, const TwipBox& outline) const {
    if (shapes_.empty() || !samePaint(*shapes_.back(), shape)) return false;
    // Exactly 4000 points may still join. A single shape with more is not refused; it gets an
    // object of its own.
    if (lastPoints_ + shape.points.size() > kMostJoinedPoints) return false;
    // Within one object, overlapping fills can cancel out and leave a hole, so filled outlines
    // must stay clear of each other. Opaque strokes of one colour may cross freely.
    if (shape.flags & kShapeFilled) {
        for (const TwipBox& other : lastOutlines_)
            if (boxesOverlap(other, outline)) return false;
    }
    return true;
}

void ShapeRun::append(const WriterShape& shape) {
    if (shape.points.empty()) return;
    const TwipBox outline = outlineBox(shape);
    if (!joins(shape, outline)) {
        shapes_.push_back(&shape);
        growing_ = nullptr;
        lastOutlines_.assign(1, outline);
        lastPoints_ = shape.points.size();
        return;
    }
    // The copy is made at the first join; later joins extend it in place until append starts
    // another object and resets growing_.
    if (!growing_) {
        // The run's last object grows as a copy of its own (the record stays as it is).
        growing_ = &made_.emplace_back(*shapes_.back());
        shapes_.back() = growing_;
    }
    growing_->verbs.insert(growing_->verbs.end(), shape.verbs.begin(), shape.verbs.end());
    growing_->points.insert(growing_->points.end(), shape.points.begin(), shape.points.end());
    // The outlines are kept one by one, not as a single box around them, so a shape lying in a gap
    // between them can still join.
    lastOutlines_.push_back(outline);
    lastPoints_ += shape.points.size();
}

void ShapeRun::clear() {
    shapes_.clear();
    made_.clear();
    growing_ = nullptr;
    lastOutlines_.clear();
    lastPoints_ = 0;
}

}  // namespace quillmark::drawing
