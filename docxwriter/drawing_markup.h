#pragma once
// Drawing objects as DrawingML in the body of a Word document: every object is anchored to the
// page at its place in twips (as EMUs), in front of the text or behind it, stacked in the order it
// comes (its relative height). Shapes are custom geometry: the outline's moves, lines, cubic curves
// and closes in twips of the object's own box, with a fill and a stroke; lines are the paths of
// drawing/line_path.h; a run of several objects is one group whose members keep their own places.

#include <cstdint>
#include <string>

#include "drawing/line_path.h"
#include "drawing/twip_box.h"
#include "records/writer_model.h"

namespace quillmark::docx {

using drawing::TwipBox;

constexpr std::int64_t emu(std::int64_t twips) { return twips * 635; }

// The uris of the graphic data an anchor holds.
constexpr const char* kShapeGraphic = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
constexpr const char* kGroupGraphic = "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup";
constexpr const char* kPictureGraphic = "http://schemas.openxmlformats.org/drawingml/2006/picture";

// Where an anchored object goes.
struct Anchor {
    TwipBox box;                  // on the page, before any rotation (which turns it about its centre)
    bool behindText = false;
    std::uint32_t id = 0;         // the document's drawing object id, unique
    std::uint32_t stacking = 0;   // relative height: later objects lie above earlier ones
    const char* name = "Shape";   // its name, followed by the id
};

// Opens a run holding the anchored object, up to the start of its graphic data; closeAnchor ends
// it.
void openAnchor(std::string& out, const Anchor& anchor, const char* graphicUri);
void closeAnchor(std::string& out);

// A text box as Word writes it, so that readers that know no DrawingML shapes (older word
// processors, text extractors) still find its text: the DrawingML shape for those that know it,
// and a VML text box of the same place and text as the fallback of the others. openTextBoxAnchor
// opens the run up to the shape; closeTextBoxAnchor ends the shape's anchor and writes the
// fallback around `paragraphs` (the box's content, the same as the shape's).
struct TextBoxFallback {
    TwipBox box;                 // on the page, before any rotation
    double clockwise = 0;        // degrees the box is turned about its centre
    const char* flow = "horz";   // the direction of its text: horz, vert (downward) or vert270 (upward)
    std::int64_t insets[4] = {0, 0, 0, 0};  // left, top, right, bottom, twips
};
void openTextBoxAnchor(std::string& out, const Anchor& anchor);
void closeTextBoxAnchor(std::string& out, const Anchor& anchor, const TextBoxFallback& fallback,
                        const std::string& paragraphs);

// A shape record as one shape: its box on the page in page twips (a lone shape) or as a member of
// a group (`group` the group's box, `id` the member's own id); the outline relative to its box.
void appendShape(std::string& out, const WriterShape& shape, const TwipBox& box);
void appendGroupMemberShape(std::string& out, const WriterShape& shape, const TwipBox& box, const TwipBox& group,
                            std::uint32_t id);

// A path of lines as one shape (or a group member): its strokes in its pen.
void appendLinePath(std::string& out, const drawing::LinePath& path, const TwipBox& box);
void appendGroupMemberLinePath(std::string& out, const drawing::LinePath& path, const TwipBox& box,
                               const TwipBox& group, std::uint32_t id);

// A straight line from (x1, y1) to (x2, y2), twips; its anchor's box is the one the two ends span.
void appendStraightLine(std::string& out, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                        const drawing::LinePen& pen);

// Opens and closes a group whose members are placed in twips of the page relative to its box.
void openGroup(std::string& out, const TwipBox& group);
void closeGroup(std::string& out);

// Appends a colour 0x00BBGGRR as the RRGGBB hex digits DrawingML and WordprocessingML want.
void appendHexColour(std::string& out, std::uint32_t colour);

}  // namespace quillmark::docx
