#pragma once
// A shape record as the drawing properties of a freeform drawing object: its outline (moves,
// lines, cubic curves and closes), its fill and its stroke.

#include <cstdint>
#include <string>

#include "drawing/twip_box.h"
#include "output/writer_model.h"

namespace quillmark::rtf {

using drawing::TwipBox;

// Appends one drawing property, "{\sp{\sn NAME}{\sv VALUE}}".
void appendShapeProperty(std::string& out, const char* name, std::int64_t value);

// Appends the properties of the object whose box is `box`: the geometry relative to that box and
// the fill and line properties. Each property is "{\sp{\sn NAME}{\sv VALUE}}".
void appendFreeformProperties(const WriterShape& shape, const TwipBox& box, std::string& out);

}  // namespace quillmark::rtf
