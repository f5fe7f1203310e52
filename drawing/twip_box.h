#pragma once
// Boxes on the page in twips: where a drawing object lies, and the box a shape record needs.

#include <cstdint>

#include "records/writer_model.h"

namespace quillmark::drawing {

// A box on the page in twips.
struct TwipBox {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
};

// The smallest box around both; whether two boxes share some area (touching edges share none).
TwipBox unitedBoxes(const TwipBox& a, const TwipBox& b);
bool boxesOverlap(const TwipBox& a, const TwipBox& b);

// The box the object of a shape needs: around every point of the outline (curve control points
// included), widened by half the stroke, and never without extent.
TwipBox shapeBox(const WriterShape& shape);

}  // namespace quillmark::drawing
