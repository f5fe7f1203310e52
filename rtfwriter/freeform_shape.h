#pragma once
// A shape record as the drawing properties of a freeform drawing object: its outline (moves,
// lines, cubic curves and closes), its fill and its stroke.

#include <cstdint>
#include <string>

#include "output/writer_model.h"

namespace quillmark::rtf {

// A box on the page in twips.
struct TwipBox {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
};

// The smallest box around both; whether two boxes share some area (touching edges share none).
TwipBox unitedBoxes(const TwipBox& a, const TwipBox& b);
bool boxesOverlap(const TwipBox& a, const TwipBox& b);

// Appends one drawing property, "{\sp{\sn NAME}{\sv VALUE}}".
void appendShapeProperty(std::string& out, const char* name, std::int64_t value);

// The box the object needs: around every point of the outline (curve control points included),
// widened by half the stroke, and never without extent.
TwipBox shapeBox(const WriterShape& shape);

// Appends the properties of the object whose box is `box`: the geometry relative to that box and
// the fill and line properties. Each property is "{\sp{\sn NAME}{\sv VALUE}}".
void appendFreeformProperties(const WriterShape& shape, const TwipBox& box, std::string& out);

}  // namespace quillmark::rtf
