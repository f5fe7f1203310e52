/*
 * Appends the DrawingML of shapes, line paths, straight lines, groups and text boxes to a string
 * of the caller's. An anchor is opened, one object or a group with its members is appended, and
 * the anchor is closed; nothing is remembered between calls, so the caller pairs them and supplies
 * ids and stacking. Text boxes have their own pair of calls, which adds a VML copy for readers
 * that do not know the shape markup. Places and sizes come in as twips and go out as EMUs, but the
 * points of an outline stay in twips, within a path space as large as their box.
 */
#include "docxwriter/drawing_markup.h"

#include <algorithm>
#include <cmath>

#include "records/word_units.h"

namespace quillmark::docx {
namespace {

using drawing::LinePath;
using drawing::LinePen;
using drawing::PathPoint;

std::string number(std::int64_t value) { return std::to_string(value); }

// The offset is separate from the box because it depends on the parent: 0 for an object alone in
// its anchor, the distance from the group's corner for a member. Extra attributes have to bring
// their own leading space.
void appendTransform(std::string& out, const TwipBox& box, std::int64_t offsetX, std::int64_t offsetY,
                     const char* extra = "") {
    out += "<a:xfrm";
    out += extra;
    out += "><a:off x=\"" + number(emu(offsetX)) + "\" y=\"" + number(emu(offsetY)) + "\"/><a:ext cx=\"" +
           number(emu(box.right - box.left)) + "\" cy=\"" + number(emu(box.bottom - box.top)) + "\"/></a:xfrm>";
}

void appendSolidFill(std::string& out, std::uint32_t colour, float opacity) {
    out += "<a:solidFill><a:srgbClr val=\"";
    appendHexColour(out, colour);
    // Full opacity is the default and needs no alpha. Otherwise alpha counts in thousandths of a
    // percent, so 0.5 becomes 50000, and a negative opacity is held at 0.
    if (opacity < 1) {
        const std::int64_t alpha = std::llround(std::clamp(static_cast<double>(opacity), 0.0, 1.0) * 100000.0);
        out += "\"><a:alpha val=\"" + number(alpha) + "\"/></a:srgbClr></a:solidFill>";
    } else {
        out += "\"/></a:solidFill>";
    }
}

// The caps and joins of shape records; line records are drawn with flat ends and round joins, the
// drawing objects' own defaults.
constexpr int kFlatCap = 0;
constexpr int kRoundJoin = 1;

// The pen of a stroke: width in EMUs (0 the thinnest line), caps and joins of the PDF.
void appendStroke(std::string& out, std::int64_t widthTwips, std::uint32_t colour, float opacity, int cap, int join) {
    // Cap and join serve as indexes into the tables, so values outside 0 to 2 are held at the
    // nearest end: a cap of 7 is drawn as sq and one of -1 as flat.
    static const char* const caps[] = {"flat", "rnd", "sq"};
    out += "<a:ln w=\"" + number(emu(widthTwips)) + "\" cap=\"" + caps[std::clamp(cap, 0, 2)] + "\">";
    appendSolidFill(out, colour, opacity);
    out += "<a:prstDash val=\"solid\"/>";
    static const char* const joins[] = {"<a:miter lim=\"800000\"/>", "<a:round/>", "<a:bevel/>"};
    out += joins[std::clamp(join, 0, 2)];
    out += "</a:ln>";
}

void appendPoint(std::string& out, std::int64_t x, std::int64_t y) {
    out += "<a:pt x=\"" + number(x) + "\" y=\"" + number(y) + "\"/>";
}

void appendGeometryStart(std::string& out, const TwipBox& box, bool filled, bool stroked) {
    const std::int64_t width = box.right - box.left, height = box.bottom - box.top;
    // The path's width and height set its own coordinate space, which is stretched to the extent
    // given in the transform. Points can therefore be written in twips without conversion to EMUs.
    out += "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/>"
           "<a:rect l=\"0\" t=\"0\" r=\"" + number(width) + "\" b=\"" + number(height) + "\"/>"
           "<a:pathLst><a:path w=\"" + number(width) + "\" h=\"" + number(height) + "\"";
    // A path is filled and stroked by default, so these attributes are written only to turn one of
    // them off.
    if (!filled) out += " fill=\"none\"";
    if (!stroked) out += " stroke=\"0\"";
    out += ">";
}

void appendGeometryEnd(std::string& out) { out += "</a:path></a:pathLst></a:custGeom>"; }

// The outline of a shape in twips of its box. A stroked subpath that ends away from its start is
// drawn back to it before it is closed, as the other companion writer does.
void appendOutline(std::string& out, const WriterShape& shape, const TwipBox& box) {
    const bool stroked = (shape.flags & kShapeStroked) != 0;
    auto point = [&](const ShapePoint& p) { appendPoint(out, unitsToTwips(p.x) - box.left, unitsToTwips(p.y) - box.top); };
    // Index of the next point to use: a move or a line takes one, a curve three, a close none. The
    // shape must hold as many points as its verbs ask for.
    std::size_t at = 0;
    ShapePoint start, last;
    for (ShapeVerb verb : shape.verbs) {
        switch (verb) {
        case ShapeVerb::Move:
            start = last = shape.points[at++];
            out += "<a:moveTo>";
            point(start);
            out += "</a:moveTo>";
            break;
        case ShapeVerb::Line:
            last = shape.points[at++];
            out += "<a:lnTo>";
            point(last);
            out += "</a:lnTo>";
            break;
        case ShapeVerb::Curve:
            out += "<a:cubicBezTo>";
            for (int k = 0; k < 3; ++k) point(shape.points[at + k]);
            out += "</a:cubicBezTo>";
            // The first two points of a curve are its control points; the pen comes to rest at the
            // third.
            last = shape.points[at + 2];
            at += 3;
            break;
        case ShapeVerb::Close:
            // A stroked path from (0,0) over (100,0) to (100,50) gets a line back to (0,0) before
            // it is closed. If it already ends at its start, or is only filled, the close alone is
            // enough.
            if (stroked && !(last == start)) {
                out += "<a:lnTo>";
                point(start);
                out += "</a:lnTo>";
                last = start;
            }
            out += "<a:close/>";
            break;
        }
    }
}

void appendShapeProperties(std::string& out, const WriterShape& shape, const TwipBox& box, std::int64_t offsetX,
                           std::int64_t offsetY) {
    const bool filled = (shape.flags & kShapeFilled) != 0;
    const bool stroked = (shape.flags & kShapeStroked) != 0;
    // The schema fixes the order inside: transform, geometry, fill, line.
    out += "<wps:spPr>";
    appendTransform(out, box, offsetX, offsetY);
    appendGeometryStart(out, box, filled, stroked);
    appendOutline(out, shape, box);
    appendGeometryEnd(out);
    if (filled) {
        appendSolidFill(out, shape.fillColour & 0x00FFFFFF, shape.fillOpacity);
    } else {
        // A missing fill, like a missing line below, is spelled out instead of being left to a
        // reader's defaults.
        out += "<a:noFill/>";
    }
    if (stroked) {
        appendStroke(out, unitsToTwips(shape.lineWidth), shape.strokeColour & 0x00FFFFFF, shape.strokeOpacity, shape.cap,
                     shape.join);
    } else {
        out += "<a:ln><a:noFill/></a:ln>";
    }
    // The empty body properties are required in a shape, even in one without text.
    out += "</wps:spPr><wps:bodyPr/>";
}

void appendLinePathProperties(std::string& out, const LinePath& path, const TwipBox& box, std::int64_t offsetX,
                              std::int64_t offsetY) {
    out += "<wps:spPr>";
    appendTransform(out, box, offsetX, offsetY);
    appendGeometryStart(out, box, false, true);
    for (const PathPoint& point : path.points()) {
        // A point that starts a stroke lifts the pen, so several separate strokes can share one
        // path. They are left open: no close is written.
        out += point.startsStroke ? "<a:moveTo>" : "<a:lnTo>";
        appendPoint(out, point.x - box.left, point.y - box.top);
        out += point.startsStroke ? "</a:moveTo>" : "</a:lnTo>";
    }
    appendGeometryEnd(out);
    out += "<a:noFill/>";
    appendStroke(out, path.pen().widthTwips, path.pen().colour, 1, kFlatCap, kRoundJoin);
    out += "</wps:spPr><wps:bodyPr/>";
}

void appendMemberStart(std::string& out, std::uint32_t id) {
    // A group member carries its own id and name, whereas a shape alone in its anchor is
    // identified by the anchor's docPr.
    out += "<wps:wsp><wps:cNvPr id=\"" + number(id) + "\" name=\"Shape " + number(id) + "\"/><wps:cNvSpPr/>";
}

}  // namespace

void appendHexColour(std::string& out, std::uint32_t colour) {
    static const char digits[] = "0123456789ABCDEF";
    // Red is in the lowest byte, so 0x0080FF gives the bytes FF, 80 and 00 and is written as
    // FF8000. Bits above the lowest 24 are ignored.
    const std::uint32_t rgb[] = {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
    for (std::uint32_t channel : rgb) {
        out += digits[channel >> 4];
        out += digits[channel & 0xF];
    }
}

namespace {

// Font sizes count in half points, so the run that holds a drawing is one point high and adds
// hardly any height to its paragraph.
constexpr const char* kAnchorRunStart = "<w:r><w:rPr><w:noProof/><w:sz w:val=\"2\"/><w:szCs w:val=\"2\"/></w:rPr>";

void appendDrawingAnchorStart(std::string& out, const Anchor& anchor, const char* graphicUri) {
    const TwipBox& box = anchor.box;
    // The simplePos element is required but switched off by its attribute; the place comes from
    // the offsets relative to the page. A higher relativeHeight lies in front. The name is written
    // as it stands, so it must not contain characters that XML escapes.
    out += "<w:drawing>"
           "<wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"" +
           number(anchor.stacking) + "\" behindDoc=\"" + (anchor.behindText ? "1" : "0") +
           "\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>"
           "<wp:positionH relativeFrom=\"page\"><wp:posOffset>" + number(emu(box.left)) +
           "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"page\"><wp:posOffset>" + number(emu(box.top)) +
           "</wp:posOffset></wp:positionV><wp:extent cx=\"" + number(emu(box.right - box.left)) + "\" cy=\"" +
           number(emu(box.bottom - box.top)) + "\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:wrapNone/>"
           "<wp:docPr id=\"" + number(anchor.id) + "\" name=\"" + anchor.name + " " + number(anchor.id) +
           "\"/><wp:cNvGraphicFramePr/><a:graphic><a:graphicData uri=\"" + graphicUri + "\">";
}

constexpr const char* kDrawingAnchorEnd = "</a:graphicData></a:graphic></wp:anchor></w:drawing>";

// Twips as VML's points, to the twip.
std::string points(std::int64_t twips) {
    // 250 twips are 12 points and a rest of 10, which gives 12.50pt; 21 twips give 1.05pt, where
    // the zero has to be put in.
    std::string text = number(twips / 20);
    const std::int64_t rest = std::abs(twips % 20) * 5;  // hundredths of a point
    // Division drops the sign when the whole part is 0: -10 twips give "0" here, and the minus is
    // put back to make -0.50pt.
    if (twips < 0 && text[0] != '-') text = "-" + text;
    if (rest != 0) text += (rest < 10 ? ".0" : ".") + number(rest);
    return text + "pt";
}

}  // namespace

void openAnchor(std::string& out, const Anchor& anchor, const char* graphicUri) {
    // The run, the drawing and its graphic are left open. The caller appends one object or group
    // that suits the graphic's URI and then calls closeAnchor.
    out += kAnchorRunStart;
    appendDrawingAnchorStart(out, anchor, graphicUri);
}

void closeAnchor(std::string& out) {
    out += kDrawingAnchorEnd;
    out += "</w:r>";
}

void openTextBoxAnchor(std::string& out, const Anchor& anchor) {
    out += kAnchorRunStart;
    // A reader that knows the wps namespace takes the drawing; others take the fallback that
    // closeTextBoxAnchor adds. Both stand in the same run, which that method closes as well.
    out += "<mc:AlternateContent><mc:Choice Requires=\"wps\">";
    appendDrawingAnchorStart(out, anchor, kShapeGraphic);
}

namespace {

// The paragraphs of a text box as its fallback holds them: without their bookmarks, which the
// shape's own copy holds (a name twice in a document is one Word refuses).
std::string withoutBookmarks(const std::string& paragraphs) {
    std::string out;
    out.reserve(paragraphs.size());
    std::size_t at = 0;
    for (;;) {
        // A failed search gives npos, the largest value, so the minimum is the nearer of the two
        // tags, and npos only when neither is left.
        const std::size_t start = std::min(paragraphs.find("<w:bookmarkStart ", at), paragraphs.find("<w:bookmarkEnd ", at));
        if (start == std::string::npos) break;
        const std::size_t end = paragraphs.find("/>", start);
        if (end == std::string::npos) break;
        out.append(paragraphs, at, start - at);
        // Both bookmark elements are empty ones, so skipping the two characters of "/>" removes
        // the whole tag and leaves the text around it untouched.
        at = end + 2;
    }
    // Copies what follows the last tag removed, or the whole text if there was none.
    out.append(paragraphs, at, std::string::npos);
    return out;
}

}  // namespace

void closeTextBoxAnchor(std::string& out, const Anchor& anchor, const TextBoxFallback& fallback,
                        const std::string& paragraphs) {
    const TwipBox& box = fallback.box;
    // The anchor must be the one the box was opened with, as the fallback repeats its stacking and
    // its place before or behind the text. The paragraphs are the markup the shape already holds,
    // written here a second time.
    out += kDrawingAnchorEnd;
    // VML puts a shape behind the text when its z-index is negative, so a stacking of 5 becomes -5
    // there.
    out += "</mc:Choice><mc:Fallback><w:pict><v:rect style=\"position:absolute;margin-left:" + points(box.left) +
           ";margin-top:" + points(box.top) + ";width:" + points(box.right - box.left) +
           ";height:" + points(box.bottom - box.top) + ";z-index:" + (anchor.behindText ? "-" : "") + number(anchor.stacking);
    // The fallback turns in whole degrees: an angle of 0.4 is rounded to 0 and left out.
    const std::int64_t degrees = std::llround(fallback.clockwise);
    if (degrees != 0) out += ";rotation:" + number(degrees);
    out += ";mso-position-horizontal-relative:page;mso-position-vertical-relative:page\" filled=\"f\" "
           "stroked=\"f\"><v:textbox inset=\"" + points(fallback.insets[0]) + "," + points(fallback.insets[1]) + "," +
           points(fallback.insets[2]) + "," + points(fallback.insets[3]) + "\"";
    // The direction is compared by its characters, not by address. Anything but these two values
    // leaves the text horizontal.
    if (std::string(fallback.flow) == "vert") {
        out += " style=\"layout-flow:vertical\"";
    } else if (std::string(fallback.flow) == "vert270") {
        out += " style=\"layout-flow:vertical;mso-layout-flow-alt:bottom-to-top\"";
    }
    out += "><w:txbxContent>" + withoutBookmarks(paragraphs) +
           "</w:txbxContent></v:textbox></v:rect></w:pict></mc:Fallback></mc:AlternateContent></w:r>";
}

void appendShape(std::string& out, const WriterShape& shape, const TwipBox& box) {
    out += "<wps:wsp><wps:cNvSpPr/>";
    // The offset is 0 because the anchor already puts the shape in its place on the page.
    appendShapeProperties(out, shape, box, 0, 0);
    out += "</wps:wsp>";
}

void appendGroupMemberShape(std::string& out, const WriterShape& shape, const TwipBox& box, const TwipBox& group,
                            std::uint32_t id) {
    appendMemberStart(out, id);
    // Members are placed from the group's corner: a box at 1500 in a group at 1000 gets an offset
    // of 500 twips.
    appendShapeProperties(out, shape, box, box.left - group.left, box.top - group.top);
    out += "</wps:wsp>";
}

void appendLinePath(std::string& out, const LinePath& path, const TwipBox& box) {
    out += "<wps:wsp><wps:cNvSpPr/>";
    appendLinePathProperties(out, path, box, 0, 0);
    out += "</wps:wsp>";
}

void appendGroupMemberLinePath(std::string& out, const LinePath& path, const TwipBox& box, const TwipBox& group,
                               std::uint32_t id) {
    appendMemberStart(out, id);
    appendLinePathProperties(out, path, box, box.left - group.left, box.top - group.top);
    out += "</wps:wsp>";
}

void appendStraightLine(std::string& out, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                        const LinePen& pen) {
    // The ends are sorted because an extent cannot be negative.
    const TwipBox box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    // A line runs from the top-left to the bottom-right corner of its box unless flipped.
    const bool flipped = (x2 < x1) != (y2 < y1) && x1 != x2 && y1 != y2;
    out += "<wps:wsp><wps:cNvSpPr/><wps:spPr>";
    // A line from (100,50) to (20,90) runs left and down and needs the flip. With both directions
    // reversed it covers the same diagonal and needs none; a level or upright line has no diagonal
    // to flip.
    appendTransform(out, box, 0, 0, flipped ? " flipH=\"1\"" : "");
    out += "<a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom><a:noFill/>";
    appendStroke(out, pen.widthTwips, pen.colour, 1, kFlatCap, kRoundJoin);
    out += "</wps:spPr><wps:bodyPr/></wps:wsp>";
}

void openGroup(std::string& out, const TwipBox& group) {
    const std::string width = number(emu(group.right - group.left));
    const std::string height = number(emu(group.bottom - group.top));
    // The children's space starts at 0 and is as large as the group itself, so members are neither
    // moved nor scaled. This is what lets them give plain offsets from the group's corner.
    out += "<wpg:wgp><wpg:cNvGrpSpPr/><wpg:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + width +
           "\" cy=\"" + height + "\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"" + width + "\" cy=\"" + height +
           "\"/></a:xfrm></wpg:grpSpPr>";
}

void closeGroup(std::string& out) { out += "</wpg:wgp>"; }

}  // namespace quillmark::docx
