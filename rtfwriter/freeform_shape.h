#pragma once
// A shape record as the drawing properties of a freeform drawing object: its outline (moves,
// lines, cubic curves and closes), its fill and its stroke.

#include <cstdint>
#include <string>
#include <vector>

#include "drawing/twip_box.h"
#include "records/writer_model.h"

namespace quillmark::rtf {

using drawing::TwipBox;

// Appends one drawing property, "{\sp{\sn NAME}{\sv VALUE}}".
void appendShapeProperty(std::string& out, const char* name, std::int64_t value);

// The segments of a freeform path, written as its "pSegmentInfo" property. Lines that follow one
// another are one entry holding their number, as the drawing format allows: a stroke of many
// segments costs a few bytes instead of two per segment. Other segments are one entry each (the
// office suite reads a number only for lines).
class SegmentList {
public:
    static constexpr int kMove = 0x4000;
    static constexpr int kLine = 0x0001;
    static constexpr int kCurve = 0x2001;
    static constexpr int kClose = 0x6001;
    static constexpr int kEnd = 0x8000;
    static constexpr int kNoFill = 0xAA00;
    static constexpr int kNoLine = 0xAB00;

    void add(int code);
    // Appends "{\sp{\sn pSegmentInfo}{\sv 2;COUNT;CODE;...}}".
    void appendProperty(std::string& out) const;

private:
    std::vector<int> codes_;
};

// Appends the properties of the object whose box is `box`: the geometry relative to that box and
// the fill and line properties. Each property is "{\sp{\sn NAME}{\sv VALUE}}".
void appendFreeformProperties(const WriterShape& shape, const TwipBox& box, std::string& out);

}  // namespace quillmark::rtf
