#include "rtfwriter/rtf_document.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <utility>
#include <vector>

#include "records/png_encoder.h"
#include "drawing/picture_frame.h"
#include "drawing/text_box.h"
#include "rtfwriter/freeform_shape.h"
#include "faces/font_table.h"
#include "faces/line_fit.h"
#include "records/word_units.h"

namespace quillmark::rtf {

using drawing::shapeBox;
using drawing::strokeBox;
using drawing::withoutGapSpace;

namespace {

constexpr std::uint32_t kShapeLine = 20;
constexpr std::uint32_t kShapePictureFrame = 75;
constexpr std::uint32_t kShapeTextBox = 202;
constexpr std::uint32_t kShapeRoundRectangle = 2;

std::string number(std::int64_t value) { return std::to_string(value); }

// A face name as the font table can hold it: without the characters that end or open a group.
std::string rtfFontName(std::string_view name) {
    std::string family;
    for (char c : name) {
        if (c != ';' && c != '{' && c != '}' && c != '\\') family += c;
    }
    return family;
}

}  // namespace

void RtfDocument::collectColours(const WriterPage& page) {
    walk_.notePage(page);
    for (const WriterRecord& record : page.records) {
        if (const WriterTextDetail* detail = record.kind == kWriterTextDetail ? record.textDetail() : nullptr) {
            for (const WriterFace& face : detail->faces) {
                std::string family = rtfFontName(faces::fontTableFamilyOf(face));
                if (family.empty()) family = "Arial";
                if (!fonts_.contains(family)) fonts_.emplace(family, FontEntry{0, faces::fontTableEntryOf(faces_, face)});
            }
            for (const WriterTextLine& line : detail->lines) {
                for (const WriterTextSpan& span : line.spans) colours_.emplace(span.colour & 0x00FFFFFF, 0);
            }
            continue;
        }
        // What may rule a table of flowing text: straight strokes and small fills.
        if (const WriterShape* shape = record.kind == kWriterShape ? record.shape() : nullptr) {
            const bool straight = std::none_of(shape->verbs.begin(), shape->verbs.end(),
                                               [](ShapeVerb verb) { return verb == ShapeVerb::Curve; });
            if (straight && (shape->flags & kShapeStroked)) colours_.emplace(shape->strokeColour & 0x00FFFFFF, 0);
            if (straight && (shape->flags & kShapeFilled) && shape->verbs.size() <= 6) {
                colours_.emplace(shape->fillColour & 0x00FFFFFF, 0);
            }
        }
        if (const WriterLine* line = record.kind == kWriterLine ? record.line() : nullptr) {
            colours_.emplace(line->colour & 0x00FFFFFF, 0);
        }
        const WriterTextBlock* block = record.kind == kWriterTextBlock ? record.textBlock() : nullptr;
        if (!block) continue;
        std::uint32_t colour = block->colour & 0x00FFFFFF;
        if (colours_.count(colour) == 0) colours_.emplace(colour, 0);
    }
}

void RtfDocument::writeHead(const WriterPage& firstPage) {
    int index = 1;
    for (auto& entry : colours_) entry.second = index++;
    std::string head = "{\\rtf1\\ansi\\ansicpg" + number(text_.documentCodePage()) +
                       "\\deff0\\uc1\\deflang1033\n{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}";
    int fontNumber = 1;
    for (auto& [family, entry] : fonts_) {
        entry.index = fontNumber++;
        const FaceClass faceClass = entry.table.faceClass;
        const char* kind = faceClass == FaceClass::Serif       ? "\\froman"
                           : faceClass == FaceClass::Monospace ? "\\fmodern"
                           : faceClass == FaceClass::Symbol    ? "\\ftech"
                                                               : "\\fswiss";
        // The runs carry Unicode text, symbols included: a symbol character set would have the
        // office suite read their characters as symbol codes instead.
        head += "{\\f" + number(entry.index) + kind + "\\fcharset0\\fprq" + (entry.table.fixedPitch ? "1" : "2");
        // After the group the name follows at once: a blank there would begin it.
        head += entry.table.panose.empty() ? " " : "{\\*\\panose " + entry.table.panose + "}";
        text_.appendUtf8(family, head);
        if (const std::string alternative = rtfFontName(entry.table.altName); !alternative.empty()) {
            head += "{\\*\\falt ";
            text_.appendUtf8(alternative, head);
            head += "}";
        }
        head += ";}";
    }
    head += "}\n{\\colortbl;";
    for (const auto& entry : colours_) {
        std::uint32_t c = entry.first;
        head += "\\red" + number(c & 0xFF) + "\\green" + number((c >> 8) & 0xFF) + "\\blue" + number((c >> 16) & 0xFF) +
                ";";
    }
    head += "}\n" + styleSheet() + listTables() + "{\\*\\generator Quillmark rtf;}\n";
    head += "\\paperw" + number(companion::pageTwips(firstPage.width)) + "\\paperh" + number(companion::pageTwips(firstPage.height)) +
            "\\margl0\\margr0\\margt0\\margb0\\viewkind1\n";
    out_ << head;
    started_ = true;
}

void RtfDocument::property(const char* name, std::int64_t value) { appendShapeProperty(buffer_, name, value); }

// Opens a shape placed on the page. Shapes carry no stacking number: the word processors stack
// them in the order they come, which is the order of the records, and numbering them makes the
// office suite reorder its drawing layer once per shape (minutes for a few thousand shapes).
// Only what differs from a shape's defaults is written (in the main text rather than a header,
// in front of the text, both sides for wrapping): a long document holds tens of thousands of
// shapes, and every property written for nothing made its RTF larger by a tenth.
void RtfDocument::shapeStart(const char* keyword, std::int64_t left, std::int64_t top, std::int64_t right,
                             std::int64_t bottom, bool behindText) {
    buffer_ += "{\\";
    buffer_ += keyword;  // "shp", or "shpgrp" for a group
    buffer_ += "{\\*\\shpinst\\shpleft" + number(left) + "\\shptop" + number(top) + "\\shpright" + number(right) +
               "\\shpbottom" + number(bottom) + "\\shpbxpage\\shpbypage\\shpwr3";
    if (behindText) {
        buffer_ += "\\shpfblwtxt1";
        property("fBehindDocument", 1);
    }
}

std::string RtfDocument::characterFormat(const WriterTextBlock& block) const {
    std::string format = "\\f0\\fs" + number(drawing::blockHalfPoints(block));
    auto colour = colours_.find(block.colour & 0x00FFFFFF);
    if (colour != colours_.end()) format += "\\cf" + number(colour->second);
    if (block.flags & kTextBold) format += "\\b";
    if (block.flags & kTextItalic) format += "\\i";
    return format + " ";
}

// The last paragraph of a text box ends with the box, without \par: after a \par the office suite
// makes an empty paragraph and removes it again at the end of the box, and each removal walks
// every text box of the document so far (a quarter of its time on a long document of text boxes).
// Only a paragraph with no indent or line height of its own ends so: the office suite drops those
// from a paragraph that ends with the box. A turned box is a shape of another kind and keeps it.
// On a page with flowing text every box keeps its \par: there the paragraph that holds the boxes
// would take the formatting of the last box's text, and its height would push the flowing text
// down the page.
bool RtfDocument::endsParagraphWithBox(bool turned, std::int64_t indent, std::int64_t exactHeight) const {
    return !textFlowsOnPage_ && !turned && indent <= 0 && exactHeight <= 0;
}

void RtfDocument::textBox(const WriterTextBlock& block, const TwipBox& box) {
    shapeStart("shp", box.left, box.top, box.right, box.bottom, false);
    property("shapeType", kShapeTextBox);
    property("fFilled", 0);
    property("fLine", 0);
    property("dxTextLeft", 0);
    property("dyTextTop", 0);
    property("dxTextRight", 0);
    property("dyTextBottom", 0);
    buffer_ += "{\\shptxt\\pard\\plain" + characterFormat(block);
    text_.append(withoutGapSpace(block.text), buffer_);
    buffer_ += endsParagraphWithBox(false, 0, 0) ? "}}}\n" : "\\par}}}\n";
}

// The index of a family in the font table: 0 (Arial) for a run that names none.
int RtfDocument::fontIndex(const std::string& family) const {
    const std::string name = rtfFontName(family);
    auto found = fonts_.find(name.empty() ? "Arial" : name);
    return found == fonts_.end() ? 0 : found->second.index;
}

std::string RtfDocument::lookFormat(const companion::TextLook& look, const companion::LookDifference& say) const {
    std::string format;
    if (say.family) format += "\\f" + number(fontIndex(look.family));
    if (say.size) format += "\\fs" + number(look.halfPoints);
    if (say.colour) {
        auto colour = colours_.find(look.colour);
        if (colour != colours_.end()) format += "\\cf" + number(colour->second);
    }
    if (say.bold) format += look.bold ? "\\b" : "\\b0";
    if (say.italic) format += look.italic ? "\\i" : "\\i0";
    return format;
}

std::string RtfDocument::spanFormat(const WriterTextDetail& detail, const WriterTextSpan& span,
                                    const companion::TextLook* current) const {
    const companion::TextLook look = companion::runLookOf(detail, span);
    return lookFormat(look, current ? companion::differenceOf(*current, look)
                                    : companion::LookDifference{true, true, true, true, true});
}

std::string RtfDocument::runOpening(const std::string& fitting, const std::string& format) {
    return fitting.empty() && format.empty() ? "{" : "{" + fitting + format + " ";
}

void RtfDocument::appendLine(const WriterTextDetail& detail, const WriterTextLine& line, LineFitting fitting,
                             const companion::TextLook* current) {
    std::string spacing;
    if (fitting != LineFitting::None) {
        if (std::optional<faces::LineFit> fit = faces::fitLine(faces_, detail, line)) {
            if (fit->scalePercent != 100) spacing += "\\charscalex" + number(fit->scalePercent);
            if (fit->spacingTwips != 0 && fitting == LineFitting::Both) spacing += "\\expndtw" + number(fit->spacingTwips);
        }
    }
    if (anchors_) appendBookmarks(anchors_->bookmarksAt(line));
    const companion::LinkTarget* link = nullptr;
    for (const WriterTextSpan& span : line.spans) {
        switchLink(link, &span);
        buffer_ += runOpening(spacing, spanFormat(detail, span, current));
        text_.appendUtf8(span.text, buffer_);
        buffer_ += "}";
    }
    switchLink(link, nullptr);
}

// Point bookmarks: each ends where it starts. Their names and the links' addresses hold no
// character RTF gives a meaning (companion/document_anchors.h).
void RtfDocument::appendBookmarks(const std::vector<std::string>& names) {
    for (const std::string& name : names) buffer_ += "{\\*\\bkmkstart " + name + "}{\\*\\bkmkend " + name + "}";
}

void RtfDocument::switchLink(const companion::LinkTarget*& open, const WriterTextSpan* span) {
    const companion::LinkTarget* link = span && anchors_ ? anchors_->linkOf(*span) : nullptr;
    if (link == open) return;
    if (open) buffer_ += "}}";
    open = link;
    if (!link) return;
    buffer_ += link->bookmark.empty() ? "{\\field{\\*\\fldinst HYPERLINK \"" + link->uri + "\"}{\\fldrslt "
                                      : "{\\field{\\*\\fldinst HYPERLINK \\\\l \"" + link->bookmark + "\"}{\\fldrslt ";
}

// A block with its detail: every line is a paragraph at its own baseline, indented to its own
// origin, in the faces and sizes of its runs (drawing/text_box.h).
void RtfDocument::detailedTextBox(const WriterTextDetail& detail, const drawing::DetailedTextBox& placed) {
    const bool rotated = placed.turned;
    TwipBox box = placed.box;
    if (rotated) {
        // The office suite turns a shape about its top-left corner, so the corner goes where
        // turning about the centre would leave the text.
        const double radians = detail.angle * 3.14159265358979323846 / 180.0;
        const double c = std::cos(radians);
        const double s = std::sin(radians);
        const double cornerX = placed.centreX - (placed.halfWidth * c + placed.halfHeight * s);
        const double cornerY = placed.centreY - (-placed.halfWidth * s + placed.halfHeight * c);
        box = {std::llround(cornerX), std::llround(cornerY), std::llround(cornerX + 2 * placed.halfWidth),
               std::llround(cornerY + 2 * placed.halfHeight)};
    }
    const std::int64_t innerLeft = placed.innerLeft;

    shapeStart("shp", box.left, box.top, box.right, box.bottom, false);
    if (rotated) {
        // The office suite turns neither text boxes nor rectangles (it makes them text frames), but
        // it turns every other shape with its text: a rectangle with square corners. Rotation is
        // clockwise in 1/65536 degree; the office suite multiplies it by 100 in 32 bits, so the
        // angle is kept within half a turn either way.
        property("shapeType", kShapeRoundRectangle);
        property("adjustValue", 0);
        property("anchorText", 0);
        property("rotation", std::llround(placed.clockwise * 65536.0));
    } else {
        property("shapeType", kShapeTextBox);
    }
    property("fFilled", 0);
    property("fLine", 0);
    property("dxTextLeft", rotated ? 0 : innerLeft * kEmuPerTwip);
    property("dyTextTop", 0);
    property("dxTextRight", 0);
    property("dyTextBottom", 0);
    buffer_ += "{\\shptxt";
    // The box's text is in Normal's format; each run says how it differs.
    const companion::TextLook& normal = walk_.styles().normal;
    const std::string normalFormat = lookFormat(normal, {true, true, true, normal.bold, normal.italic}) + " ";
    if (detail.flags & kDetailLinesJoined) {
        // The lines run on as one paragraph, wrapped by the word processor.
        buffer_ += "\\pard\\plain" + normalFormat;
        for (std::size_t i = 0; i < detail.lines.size(); ++i) {
            if (i > 0) buffer_ += " ";
            appendLine(detail, detail.lines[i], LineFitting::None, &normal);
        }
        buffer_ += endsParagraphWithBox(rotated, 0, 0) ? "}}}\n" : "\\par}}}\n";
        return;
    }
    // A paragraph keeps the formatting of the one before it unless it starts with \pard, so only a
    // line whose indent or height differs says anything; the runs are groups of their own and leave
    // the paragraphs' character format Normal's. A negative \sl is an exact height by itself.
    // A row's further pieces (drawing/text_box.h) follow tabs to their own starts: their stops are
    // part of the row's paragraph format.
    auto rowEndOf = [&](std::size_t i) {
        std::size_t end = i + 1;
        while (end < detail.lines.size() && placed.lines[end].continuesRow) ++end;
        return end;
    };
    auto tabStops = [&](std::size_t i) {
        std::vector<std::int64_t> stops;
        for (std::size_t piece = i + 1; piece < rowEndOf(i); ++piece) stops.push_back(placed.lines[piece].indent);
        return stops;
    };
    std::size_t previous = 0;
    for (std::size_t i = 0; i < detail.lines.size(); ++i) {
        const drawing::TextBoxLine& line = placed.lines[i];
        const std::size_t rowEnd = rowEndOf(i);
        // What the paragraph format says of a line: no indent or height below zero, its tab stops.
        auto format = [&](std::size_t at) {
            const drawing::TextBoxLine& l = placed.lines[at];
            return std::tuple{std::max<std::int64_t>(l.indent, 0), std::max<std::int64_t>(l.exactHeight, 0),
                              tabStops(at)};
        };
        if (i == 0 || format(i) != format(previous)) {
            buffer_ += i == 0 ? "\\pard\\plain" : "\\pard";
            if (line.indent > 0) buffer_ += "\\li" + number(line.indent);
            if (line.exactHeight > 0) buffer_ += "\\sl-" + number(line.exactHeight);
            for (std::int64_t stop : tabStops(i)) buffer_ += "\\tx" + number(stop);
            if (i == 0) buffer_ += normalFormat;
        }
        appendLine(detail, detail.lines[i], LineFitting::Both, &normal);
        for (std::size_t piece = i + 1; piece < rowEnd; ++piece) {
            buffer_ += "\\tab";
            appendLine(detail, detail.lines[piece], LineFitting::Both, &normal);
        }
        const bool last = rowEnd == detail.lines.size();
        if (!last || !endsParagraphWithBox(rotated, line.indent, line.exactHeight) || rowEnd > i + 1) {
            buffer_ += "\\par";
        }
        previous = i;
        i = rowEnd - 1;
    }
    buffer_ += "}}}\n";
}

std::string RtfDocument::picture(const BitmapView& bitmap, const drawing::PictureFrame& frame) {
    // The PNG goes out whole: its length must come before it.
    std::string png;
    encodeBitmapAsPng(bitmap, [&](std::string_view bytes) { png.append(bytes); });
    writePictureShape("\\pngblip", bitmap.width, bitmap.height, frame, png);
    return {};
}

std::string RtfDocument::encodedPicture(const WriterEncodedPicture& picture, const drawing::PictureFrame& frame) {
    const std::string_view bytes(reinterpret_cast<const char*>(picture.bytes.data()), picture.bytes.size());
    writePictureShape(picture.encoding == PictureEncoding::Jpeg ? "\\jpegblip" : "\\pngblip", picture.pixelWidth,
                      picture.pixelHeight, frame, bytes);
    return {};
}

void RtfDocument::writePictureShape(const char* blip, std::uint32_t pixelWidth, std::uint32_t pixelHeight,
                                    const drawing::PictureFrame& frame, std::string_view bytes) {
    shapeStart("shp", frame.left, frame.top, frame.right, frame.bottom, textFlowsOnPage_);
    property("shapeType", kShapePictureFrame);
    property("fLine", 0);
    buffer_ += "{\\sp{\\sn pib}{\\sv {\\pict";
    buffer_ += blip;
    buffer_ += "\\picw" + number(pixelWidth) + "\\pich" + number(pixelHeight) + "\\picwgoal" +
               number(frame.goalWidth) + "\\pichgoal" + number(frame.goalHeight);
    if (frame.cropLeft != 0) buffer_ += "\\piccropl" + number(frame.cropLeft);
    if (frame.cropTop != 0) buffer_ += "\\piccropt" + number(frame.cropTop);
    if (frame.cropRight != 0) buffer_ += "\\piccropr" + number(frame.cropRight);
    if (frame.cropBottom != 0) buffer_ += "\\piccropb" + number(frame.cropBottom);
    // The picture goes out as binary data (\binN and N bytes): half the size of hexadecimal
    // digits, and the office suite reads it faster.
    buffer_ += "\\bin" + number(static_cast<std::int64_t>(bytes.size())) + " ";
    out_ << buffer_;
    buffer_.clear();
    out_ << bytes;
    buffer_ += "}}}}}\n";
}

void RtfDocument::straightLine(const drawing::PathPoint& from, const drawing::PathPoint& to, const LinePen& pen) {
    writeStraightLine(from.x, from.y, to.x, to.y, pen);
}

void RtfDocument::linePath(const LinePath& path, const TwipBox& box) {
    shapeStart("shp", box.left, box.top, box.right, box.bottom, false);
    writeFreeformBody(path, box);
    buffer_ += "}}\n";
}

void RtfDocument::lineGroup(const std::vector<LinePath>& paths, const TwipBox& group) {
    startGroup(group, false);
    for (const LinePath& path : paths) {
        const TwipBox box = strokeBox(path);
        startGroupMember(box);
        writeFreeformBody(path, box);
        buffer_ += "}}\n";
        flushBufferIfLarge();
    }
    buffer_ += "}}\n";
}

// The group's own coordinates are page twips, so each member is placed exactly as it would be on
// its own.
void RtfDocument::startGroup(const TwipBox& group, bool behindText) {
    shapeStart("shpgrp", group.left, group.top, group.right, group.bottom, behindText);
    property("groupLeft", group.left);
    property("groupTop", group.top);
    property("groupRight", group.right);
    property("groupBottom", group.bottom);
    buffer_ += "\n";
}

void RtfDocument::startGroupMember(const TwipBox& box) {
    buffer_ += "{\\shp{\\*\\shpinst";
    property("relLeft", box.left);
    property("relTop", box.top);
    property("relRight", box.right);
    property("relBottom", box.bottom);
}

void RtfDocument::writeStraightLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                                    const LinePen& pen) {
    shapeStart("shp", std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), false);
    property("shapeType", kShapeLine);
    // A line shape runs from the top-left to the bottom-right corner of its box unless flipped.
    if ((x2 < x1) != (y2 < y1) && x1 != x2 && y1 != y2) property("fFlipH", 1);
    property("lineColor", pen.colour);
    property("lineWidth", pen.widthTwips * kEmuPerTwip);
    property("fFilled", 0);
    buffer_ += "}}\n";
}

void RtfDocument::writeFreeformBody(const LinePath& path, const TwipBox& box) {
    property("shapeType", 0);
    property("geoLeft", 0);
    property("geoTop", 0);
    property("geoRight", box.right - box.left);
    property("geoBottom", box.bottom - box.top);

    const std::vector<PathPoint>& points = path.points();
    buffer_ += "{\\sp{\\sn pVerticies}{\\sv 8;" + number(static_cast<std::int64_t>(points.size()));
    for (const PathPoint& point : points) {
        buffer_ += ";(" + number(point.x - box.left) + "," + number(point.y - box.top) + ")";
    }
    buffer_ += "}}";
    SegmentList segments;
    for (const PathPoint& point : points) segments.add(point.startsStroke ? SegmentList::kMove : SegmentList::kLine);
    segments.add(SegmentList::kNoFill);
    segments.add(SegmentList::kEnd);
    segments.appendProperty(buffer_);
    property("fFilled", 0);
    property("fLine", 1);
    property("lineColor", path.pen().colour);
    property("lineWidth", path.pen().widthTwips * kEmuPerTwip);
}

// Shapes lie with the pictures, under flowing text, in the order the page paints them.
void RtfDocument::shape(const WriterShape& shape, const TwipBox& box) {
    shapeStart("shp", box.left, box.top, box.right, box.bottom, textFlowsOnPage_);
    appendFreeformProperties(shape, box, buffer_);
    buffer_ += "}}\n";
}

void RtfDocument::shapeGroup(const WriterShape* const* shapes, std::size_t count, const TwipBox& group) {
    startGroup(group, textFlowsOnPage_);
    for (std::size_t i = 0; i < count; ++i) {
        const TwipBox box = shapeBox(*shapes[i]);
        startGroupMember(box);
        appendFreeformProperties(*shapes[i], box, buffer_);
        buffer_ += "}}\n";
        flushBufferIfLarge();
    }
    buffer_ += "}}\n";
}

void RtfDocument::flushBufferIfLarge() {
    if (buffer_.size() >= 1 << 16 && !runningPart_) {
        out_ << buffer_;
        buffer_.clear();
    }
}

void RtfDocument::flowingBlock(const WriterTextBlock& block, const WriterTextDetail* detail,
                               const companion::BlockPlacement& placed) {
    const std::string spacing = "\\sl-" + number(placed.lineHeight) + "\\slmult0";
    for (std::size_t i = 0; i < placed.emptyLinesBefore; ++i) {
        buffer_ += "\\pard\\plain" + spacing + characterFormat(block) + "\\par\n";
    }
    buffer_ += "\\pard\\plain\\ql\\nowidctlpar" + spacing;
    if (placed.indent > 0) buffer_ += "\\li" + number(placed.indent);
    if (placed.before > 0) buffer_ += "\\sb" + number(placed.before);
    buffer_ += characterFormat(block);
    if (detail) {
        // The lines of the block, each in the faces and sizes of its runs, and no longer than in
        // the PDF, so that a face wider than the PDF's does not wrap a line the PDF did not wrap.
        // A flowing line is never spread: it may join blocks far apart on one line of the page.
        for (std::size_t i = 0; i < detail->lines.size(); ++i) {
            if (i > 0) buffer_ += "\\line ";
            appendLine(*detail, detail->lines[i], LineFitting::NarrowerOnly, nullptr);
        }
    } else {
        text_.append(withoutGapSpace(std::string_view(block.text).substr(placed.emptyLinesBefore)), buffer_);
    }
    buffer_ += "\\par\n";
}

void RtfDocument::writePage(const WriterPage& page) {
    if (!started_) writeHead(page);
    buffer_.clear();
    walk_.writePage(page, *this);
    out_ << buffer_;
    buffer_.clear();
}

// Every page is a section of its size. Graphics lie behind flowing text; on a page whose text is
// all in text boxes they share the layer of the boxes, which come after them. Saved as .doc and
// read back, the office suite keeps the order of that layer on every page, where beyond the first
// page it stacks the pictures behind the text beneath every shape there.
void RtfDocument::beginPage(const companion::PageSurvey& page, const companion::SectionLayout& section) {
    if (page.number > 1) buffer_ += "\\sect\n";
    buffer_ += sectionHead(section) + "\\sbkpage" + runningGroups(section) + "\n";
    textFlowsOnPage_ = page.textFlows;
    anchors_ = page.anchors;
    if (anchors_) appendBookmarks(anchors_->pageStartBookmarks);
}

void RtfDocument::beginDrawings() {
    buffer_ += "\\pard\\plain\\sl-" + number(companion::kLeastLineTwips) + "\\slmult0\\f0\\fs2 ";
}

void RtfDocument::endDrawings() { buffer_ += "\\par\n"; }

void RtfDocument::finish() {
    if (!started_) writePage(WriterPage{});
    out_ << "}\n";
}

}  // namespace quillmark::rtf
