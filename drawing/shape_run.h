#pragma once
// The shapes of a page between two objects of other kinds, made into as few drawing objects as
// the look allows. The office suite's time grows fast with the number of drawing objects, and a
// table drawn as hundreds of stroked cells would take seconds a page; so consecutive shapes that
// paint alike become one object of several subpaths:
//   - strokes with the same solid, opaque pen (colour, width, caps, joins): a stroke of several
//     subpaths draws each of them as alone;
//   - opaque fills of the same colour and rule (and the same pen when stroked too) whose outlines
//     do not overlap: where two fills overlapped, one object's fill rule could open a hole.
// Only neighbours in painting order join, so the stacking order stays the PDF's. A dashed stroke
// is added as its dashes, as a stroke of its own after the fill.

#include <cstddef>
#include <deque>
#include <vector>

#include "records/writer_model.h"
#include "drawing/twip_box.h"

namespace quillmark::drawing {

class ShapeRun {
public:
    // withoutFill: only the shape's stroke is drawn (nothing when it has none).
    void add(const WriterShape& shape, bool withoutFill = false);
    // The objects of the run, in painting order; each lives until clear().
    const std::vector<const WriterShape*>& shapes() const { return shapes_; }
    bool empty() const { return shapes_.empty(); }
    void clear();

private:
    void append(const WriterShape& shape);
    bool joins(const WriterShape& shape, const TwipBox& outline) const;

    std::vector<const WriterShape*> shapes_;
    std::deque<WriterShape> made_;        // shapes made here: joined outlines, dashes drawn out
    WriterShape* growing_ = nullptr;      // shapes_.back() when it is a joined outline in made_
    std::vector<TwipBox> lastOutlines_;   // the outlines joined into shapes_.back(), for fills
    std::size_t lastPoints_ = 0;
};

}  // namespace quillmark::drawing
