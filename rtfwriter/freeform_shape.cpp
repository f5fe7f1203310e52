#include "rtfwriter/freeform_shape.h"

#include <algorithm>
#include <cmath>

#include "records/word_units.h"

namespace quillmark::rtf {
namespace {

// Line property values of the drawing format.
constexpr int kCapRound = 0, kCapSquare = 1, kCapFlat = 2;
constexpr int kJoinBevel = 0, kJoinMiter = 1, kJoinRound = 2;

std::string number(std::int64_t value) { return std::to_string(value); }

void property(std::string& out, const char* name, std::int64_t value) { appendShapeProperty(out, name, value); }

std::int64_t fixed16(float fraction) {
    return std::llround(std::clamp(static_cast<double>(fraction), 0.0, 1.0) * 65536.0);
}

struct TwipPoint {
    std::int64_t x = 0, y = 0;
};

// Whether a cubic curve from a to b through the control points c1 and c2 draws the straight line
// from a to b, as far as twips tell: both control points on that line (within a twip) and between
// its ends. Drawing programs write many straight sides as such curves.
bool drawsStraightLine(TwipPoint a, TwipPoint c1, TwipPoint c2, TwipPoint b) {
    const double dx = static_cast<double>(b.x - a.x), dy = static_cast<double>(b.y - a.y);
    const double lengthSquared = dx * dx + dy * dy;
    auto onTheLine = [&](TwipPoint c) {
        const double cx = static_cast<double>(c.x - a.x), cy = static_cast<double>(c.y - a.y);
        if (lengthSquared == 0) return cx == 0 && cy == 0;
        const double across = cx * dy - cy * dx;  // the distance from the line times its length
        const double along = cx * dx + cy * dy;   // the place along it, times its length squared
        return across * across <= lengthSquared && along >= 0 && along <= lengthSquared;
    };
    return onTheLine(c1) && onTheLine(c2);
}

bool stroked(const WriterShape& shape) { return (shape.flags & kShapeStroked) != 0; }
bool filled(const WriterShape& shape) { return (shape.flags & kShapeFilled) != 0; }

}  // namespace

void SegmentList::add(int code) {
    // A number of lines is held in the low 13 bits.
    constexpr int kMostLines = 0x1FFF;
    if (code == kLine && !codes_.empty() && codes_.back() >= kLine && codes_.back() < kMostLines) {
        ++codes_.back();
        return;
    }
    codes_.push_back(code);
}

void SegmentList::appendProperty(std::string& out) const {
    out += "{\\sp{\\sn pSegmentInfo}{\\sv 2;" + std::to_string(codes_.size());
    for (int code : codes_) out += ";" + std::to_string(code);
    out += "}}";
}

void appendShapeProperty(std::string& out, const char* name, std::int64_t value) {
    out += "{\\sp{\\sn ";
    out += name;
    out += "}{\\sv " + std::to_string(value) + "}}";
}

void appendFreeformProperties(const WriterShape& shape, const TwipBox& box, std::string& out) {
    property(out, "shapeType", 0);
    property(out, "geoLeft", 0);
    property(out, "geoTop", 0);
    property(out, "geoRight", box.right - box.left);
    property(out, "geoBottom", box.bottom - box.top);

    // The office suite fills a closed subpath but does not stroke its closing side: a stroked
    // subpath that ends away from its start gets that side as a line of its own.
    std::string vertices;
    SegmentList segments;
    std::int64_t vertexCount = 0;
    auto twips = [&](const ShapePoint& point) {
        return TwipPoint{unitsToTwips(point.x) - box.left, unitsToTwips(point.y) - box.top};
    };
    auto vertex = [&](const ShapePoint& point) {
        const TwipPoint at = twips(point);
        vertices += ";(" + number(at.x) + "," + number(at.y) + ")";
        ++vertexCount;
    };
    auto segment = [&](int code) { segments.add(code); };
    std::size_t at = 0;
    ShapePoint start, last;
    for (ShapeVerb verb : shape.verbs) {
        switch (verb) {
        case ShapeVerb::Move:
            start = last = shape.points[at++];
            vertex(start);
            segment(SegmentList::kMove);
            break;
        case ShapeVerb::Line:
            last = shape.points[at++];
            vertex(last);
            segment(SegmentList::kLine);
            break;
        case ShapeVerb::Curve:
            if (drawsStraightLine(twips(last), twips(shape.points[at]), twips(shape.points[at + 1]),
                                  twips(shape.points[at + 2]))) {
                vertex(shape.points[at + 2]);
                segment(SegmentList::kLine);
            } else {
                for (int k = 0; k < 3; ++k) vertex(shape.points[at + k]);
                segment(SegmentList::kCurve);
            }
            last = shape.points[at + 2];
            at += 3;
            break;
        case ShapeVerb::Close:
            if (stroked(shape) && !(last == start)) {
                vertex(start);
                segment(SegmentList::kLine);
                last = start;
            }
            segment(SegmentList::kClose);
            break;
        }
    }
    if (!filled(shape)) segment(SegmentList::kNoFill);
    if (!stroked(shape)) segment(SegmentList::kNoLine);
    segment(SegmentList::kEnd);
    out += "{\\sp{\\sn pVerticies}{\\sv 8;" + number(vertexCount) + vertices + "}}";
    segments.appendProperty(out);

    property(out, "fFilled", filled(shape) ? 1 : 0);
    if (filled(shape)) {
        property(out, "fillColor", shape.fillColour & 0x00FFFFFF);
        if (shape.fillOpacity < 1) property(out, "fillOpacity", fixed16(shape.fillOpacity));
    }
    property(out, "fLine", stroked(shape) ? 1 : 0);
    if (!stroked(shape)) return;
    property(out, "lineColor", shape.strokeColour & 0x00FFFFFF);
    if (shape.strokeOpacity < 1) property(out, "lineOpacity", fixed16(shape.strokeOpacity));
    property(out, "lineWidth", unitsToTwips(shape.lineWidth) * kEmuPerTwip);
    static const int caps[] = {kCapFlat, kCapRound, kCapSquare};
    static const int joins[] = {kJoinMiter, kJoinRound, kJoinBevel};
    property(out, "lineEndCapStyle", caps[std::min<int>(shape.cap, 2)]);
    property(out, "lineJoinStyle", joins[std::min<int>(shape.join, 2)]);
}

}  // namespace quillmark::rtf
