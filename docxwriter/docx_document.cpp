#include "docxwriter/docx_document.h"

#include <algorithm>
#include <cmath>

#include "docxwriter/drawing_markup.h"
#include "docxwriter/style_parts.h"
#include "docxwriter/xml_text.h"
#include "drawing/text_box.h"
#include "faces/font_table.h"
#include "faces/line_fit.h"
#include "records/png_encoder.h"
#include "records/word_units.h"
#include "platform/code_page.h"

namespace quillmark::docx {
namespace {

constexpr const char* kBodyStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\" "
    "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
    "xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\"><w:body>";

std::string number(std::int64_t value) { return std::to_string(value); }

void appendSize(std::string& out, std::int64_t halfPoints) {
    out += "<w:sz w:val=\"" + number(halfPoints) + "\"/><w:szCs w:val=\"" + number(halfPoints) + "\"/>";
}

}  // namespace

void DocxDocument::collect(const WriterPage& page) {
    walk_.notePage(page);
    for (const WriterRecord& record : page.records) {
        const WriterTextDetail* detail = record.kind == kWriterTextDetail ? record.textDetail() : nullptr;
        if (!detail) continue;
        for (const WriterFace& face : detail->faces) {
            const std::string family = faces::fontTableFamilyOf(face);
            if (!fonts_.contains(family)) fonts_.emplace(family, faces::fontTableEntryOf(faces_, face));
        }
    }
}

std::vector<faces::FontTableEntry> DocxDocument::fonts() const {
    std::vector<faces::FontTableEntry> entries;
    for (const auto& [family, entry] : fonts_) entries.push_back(entry);
    return entries;
}

// --- Paragraphs and sections ---

void DocxDocument::flushBodyIfLarge() {
    if (body_.size() >= 1 << 16 && !inRunningText_) {
        out_.write(body_);
        body_.clear();
    }
}

void DocxDocument::flushParagraph(const std::string* sectionProperties) {
    if (!paragraph_.open) return;
    body_ += paragraph_.framesBefore;
    body_ += "<w:p><w:pPr>";
    body_ += paragraph_.properties;
    if (sectionProperties) body_ += *sectionProperties;
    body_ += "</w:pPr>";
    body_ += pageStartBookmarks_;
    pageStartBookmarks_.clear();
    body_ += paragraph_.content;
    body_ += "</w:p>";
    paragraph_ = Paragraph{};
    lastWasTable_ = false;
    flushBodyIfLarge();
}

void DocxDocument::startParagraph(std::string properties) {
    flushParagraph(nullptr);
    paragraph_.open = true;
    paragraph_.properties = std::move(properties);
}

// The section being written ends with the paragraph held back; where there is none (the section
// ends with a table), a line of the least height carries its end.
void DocxDocument::beginSection(std::string sectionProperties) {
    if (!section_.empty()) {
        if (!paragraph_.open) writeSpacerParagraph(companion::kLeastLineTwips);
        flushParagraph(&section_);
    }
    section_ = std::move(sectionProperties);
}

void DocxDocument::writeSpacerParagraph(std::int64_t height, bool columnBreak) {
    startParagraph("<w:spacing w:line=\"" + number(height) +
                   "\" w:lineRule=\"exact\"/><w:rPr><w:sz w:val=\"2\"/><w:szCs w:val=\"2\"/></w:rPr>");
    if (columnBreak) paragraph_.content += "<w:r><w:br w:type=\"column\"/></w:r>";
}

// --- Text ---

void DocxDocument::appendBlockProperties(std::string& out, const WriterTextBlock& block) const {
    out += "<w:rPr>";
    if (block.flags & kTextBold) out += "<w:b/><w:bCs/>";
    if (block.flags & kTextItalic) out += "<w:i/><w:iCs/>";
    out += "<w:color w:val=\"";
    appendHexColour(out, block.colour & 0x00FFFFFF);
    out += "\"/>";
    appendSize(out, drawing::blockHalfPoints(block));
    out += "</w:rPr>";
}

void DocxDocument::appendSpanProperties(std::string& out, const WriterTextDetail& detail, const WriterTextSpan& span,
                                        const companion::TextLook& style, const std::string& fitting) const {
    std::string properties;
    const companion::TextLook look = companion::runLookOf(detail, span);
    appendLookProperties(properties, look, companion::differenceOf(style, look), fitting);
    if (!properties.empty()) out += "<w:rPr>" + properties + "</w:rPr>";
}

// The runs of a line, each in its face, size and style; fitted to its PDF length by character
// scaling (a line that comes out too long) or spacing (one too short), as the line fit says.
void DocxDocument::appendLine(std::string& out, const WriterTextDetail& detail, const WriterTextLine& line,
                              LineFitting fitting) {
    std::string spacing;
    if (fitting != LineFitting::None) {
        if (std::optional<faces::LineFit> fit = faces::fitLine(faces_, detail, line)) {
            if (fit->spacingTwips != 0 && fitting == LineFitting::Both) {
                spacing += "<w:spacing w:val=\"" + number(fit->spacingTwips) + "\"/>";
            }
            if (fit->scalePercent != 100) spacing += "<w:w w:val=\"" + number(fit->scalePercent) + "\"/>";
        }
    }
    if (anchors_) appendBookmarks(out, anchors_->bookmarksAt(line));
    const companion::LinkTarget* link = nullptr;
    for (const WriterTextSpan& span : line.spans) {
        switchLink(out, link, &span);
        out += "<w:r>";
        appendSpanProperties(out, detail, span, normalLook(), spacing);
        appendRunText(out, span.text);
        out += "</w:r>";
    }
    switchLink(out, link, nullptr);
}

// Point bookmarks: each ends where it starts.
void DocxDocument::appendBookmarks(std::string& out, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const std::string id = number(++lastBookmark_);
        out += "<w:bookmarkStart w:id=\"" + id + "\" w:name=\"";
        appendXmlText(out, name);
        out += "\"/><w:bookmarkEnd w:id=\"" + id + "\"/>";
    }
}

void DocxDocument::switchLink(std::string& out, const companion::LinkTarget*& open, const WriterTextSpan* span) {
    const companion::LinkTarget* link = span && anchors_ ? anchors_->linkOf(*span) : nullptr;
    if (link == open) return;
    if (open) out += "</w:hyperlink>";
    open = link;
    if (!link) return;
    if (!link->bookmark.empty()) {
        out += "<w:hyperlink w:anchor=\"";
        appendXmlText(out, link->bookmark);
        out += "\" w:history=\"1\">";
        return;
    }
    auto [found, added] = hyperlinkIds_.emplace(link->uri, std::string());
    if (added) {
        found->second = "rIdLink" + number(static_cast<std::int64_t>(hyperlinks_.size() + 1));
        hyperlinks_.emplace_back(found->second, link->uri);
    }
    out += "<w:hyperlink r:id=\"" + found->second + "\" w:history=\"1\">";
}

// The frame that holds the text of a text box on a page whose text is all in boxes: paragraphs of
// the box's size and place, which the text of the page does not wrap around. The office suite lays out a
// thousand such frames several times faster than as many boxes, and in the same places. Frames of
// one size and place that follow each other would be one frame: a box like the one before it
// (the same text printed twice) is made a twip wider.
std::string DocxDocument::frameProperties(const TwipBox& box) {
    TwipBox frame = box;
    if (frame.left == lastFrame_.left && frame.top == lastFrame_.top && frame.right == lastFrame_.right &&
        frame.bottom == lastFrame_.bottom) {
        ++frame.right;
    }
    lastFrame_ = frame;
    return "<w:framePr w:w=\"" + number(frame.right - frame.left) + "\" w:h=\"" + number(frame.bottom - frame.top) +
           "\" w:hRule=\"exact\" w:wrap=\"through\" w:hAnchor=\"page\" w:vAnchor=\"page\" w:x=\"" +
           number(frame.left) + "\" w:y=\"" + number(frame.top) + "\"/>";
}

// Opens the shape of a text box, turned as `rotation` says (an attribute of its transform, or
// nothing); closeTextBoxShape ends it with the direction of its text and its inner margins.
void DocxDocument::openTextBoxShape(const TwipBox& box, const std::string& rotation) {
    paragraph_.content += "<wps:wsp><wps:cNvSpPr txBox=\"1\"/><wps:spPr><a:xfrm" + rotation +
                          "><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + number(emu(box.right - box.left)) + "\" cy=\"" +
                          number(emu(box.bottom - box.top)) +
                          "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/><a:ln><a:noFill/>"
                          "</a:ln></wps:spPr><wps:txbx><w:txbxContent>";
}

void DocxDocument::closeTextBoxShape(const char* direction, const std::int64_t insets[4]) {
    paragraph_.content += "</w:txbxContent></wps:txbx><wps:bodyPr rot=\"0\" vert=\"" + std::string(direction) +
                          "\" wrap=\"square\" lIns=\"" + number(emu(insets[0])) + "\" tIns=\"" + number(emu(insets[1])) +
                          "\" rIns=\"" + number(emu(insets[2])) + "\" bIns=\"" + number(emu(insets[3])) +
                          "\" anchor=\"t\" anchorCtr=\"0\" upright=\"0\"><a:noAutofit/></wps:bodyPr></wps:wsp>";
}

// A block without detail (a record file of an older layout): one paragraph in the text face.
void DocxDocument::textBox(const WriterTextBlock& block, const TwipBox& box) {
    std::string paragraph = "<w:p><w:pPr>" + (textInFrames_ ? frameProperties(box) : std::string());
    appendBlockProperties(paragraph, block);
    paragraph += "</w:pPr><w:r>";
    appendBlockProperties(paragraph, block);
    appendRunText(paragraph, codePageToUtf8(drawing::withoutGapSpace(block.text)));
    paragraph += "</w:r></w:p>";
    if (textInFrames_) {
        paragraph_.framesBefore += paragraph;
        return;
    }
    const Anchor anchor{box, false, nextId(), nextStacking(), "Text Box"};
    openTextBoxAnchor(paragraph_.content, anchor);
    openTextBoxShape(box, {});
    paragraph_.content += paragraph;
    const std::int64_t insets[4] = {0, 0, 0, 0};
    closeTextBoxShape("horz", insets);
    closeTextBoxAnchor(paragraph_.content, anchor, TextBoxFallback{box}, paragraph);
}

// The paragraphs of a block with its detail: each line at its exact height and indent (plus
// `indent`), each paragraph's properties opened by `frame`.
std::string DocxDocument::textBoxParagraphs(const WriterTextDetail& detail, const drawing::DetailedTextBox& placed,
                                            const std::string& frame, std::int64_t indent) {
    // The paragraph mark takes the face and size of the line's last run, so a reader that counts
    // it in the line's height counts what the line holds.
    auto markProperties = [&](const WriterTextLine& line) {
        std::string mark;
        if (!line.spans.empty()) appendSpanProperties(mark, detail, line.spans.back(), normalLook(), {});
        return mark;
    };
    auto indentation = [](std::int64_t left) {
        return left > 0 ? "<w:ind w:left=\"" + number(left) + "\"/>" : std::string();
    };
    std::string out;
    if (detail.flags & kDetailLinesJoined) {
        // The lines run on as one paragraph, wrapped by the word processor.
        out += "<w:p><w:pPr>" + frame + indentation(indent) + markProperties(detail.lines.back()) + "</w:pPr>";
        for (std::size_t i = 0; i < detail.lines.size(); ++i) {
            if (i > 0) out += "<w:r><w:t xml:space=\"preserve\"> </w:t></w:r>";
            appendLine(out, detail, detail.lines[i], LineFitting::None);
        }
        return out + "</w:p>";
    }
    for (std::size_t i = 0; i < detail.lines.size(); ++i) {
        const drawing::TextBoxLine& line = placed.lines[i];
        // The pieces that continue the line's row, each after a tab to its own start.
        std::size_t rowEnd = i + 1;
        while (rowEnd < detail.lines.size() && placed.lines[rowEnd].continuesRow) ++rowEnd;
        out += "<w:p><w:pPr>" + frame;
        if (rowEnd > i + 1) {
            out += "<w:tabs>";
            for (std::size_t piece = i + 1; piece < rowEnd; ++piece) {
                out += "<w:tab w:val=\"left\" w:pos=\"" + number(placed.lines[piece].indent + indent) + "\"/>";
            }
            out += "</w:tabs>";
        }
        if (line.exactHeight > 0) out += "<w:spacing w:line=\"" + number(line.exactHeight) + "\" w:lineRule=\"exact\"/>";
        out += indentation(line.indent + indent) + markProperties(detail.lines[rowEnd - 1]) + "</w:pPr>";
        appendLine(out, detail, detail.lines[i], LineFitting::Both);
        for (std::size_t piece = i + 1; piece < rowEnd; ++piece) {
            out += "<w:r><w:tab/></w:r>";
            appendLine(out, detail, detail.lines[piece], LineFitting::Both);
        }
        out += "</w:p>";
        i = rowEnd - 1;
    }
    return out;
}

// A block with its detail: every line is a paragraph at its own baseline, indented to its own
// origin, in the faces and sizes of its runs (drawing/text_box.h).
//
// Text at a quarter turn (a chart's axis label, a table set sideways) is an upright box of the
// turned box's place whose text runs up or down the page: the office suite turns the text of a
// box so, but it does not turn a box's text with a turned box. Text at any other angle is a box
// turned about its centre.
void DocxDocument::detailedTextBox(const WriterTextDetail& detail, const drawing::DetailedTextBox& placed) {
    TwipBox box = placed.box;
    std::string rotation;
    const char* direction = "horz";
    std::int64_t insets[4] = {placed.innerLeft, 0, 0, 0};  // left, top, right, bottom
    const bool upward = placed.turned && std::fabs(placed.clockwise + 90) < 0.05;
    const bool downward = placed.turned && std::fabs(placed.clockwise - 90) < 0.05;
    if (upward || downward) {
        box = {std::llround(placed.centreX - placed.halfHeight), std::llround(placed.centreY - placed.halfWidth),
               std::llround(placed.centreX + placed.halfHeight), std::llround(placed.centreY + placed.halfWidth)};
        // The margin before the lines' start: the office suite reads the margins of a box of
        // turned text along its lines, the left one as their start for downward text and the
        // right one for upward text.
        direction = upward ? "vert270" : "vert";
        insets[0] = 0;
        insets[upward ? 2 : 0] = placed.innerLeft;
    } else if (placed.turned) {
        box = {std::llround(placed.centreX - placed.halfWidth), std::llround(placed.centreY - placed.halfHeight),
               std::llround(placed.centreX + placed.halfWidth), std::llround(placed.centreY + placed.halfHeight)};
        // Clockwise, in 60000ths of a degree.
        const std::int64_t angle = std::llround(placed.clockwise * 60000.0);
        if (angle != 0) rotation = " rot=\"" + number(angle < 0 ? angle + 21600000 : angle) + "\"";
    }
    if (textInFrames_ && !placed.turned) {
        // The inner margin is an indent of the frame's paragraphs.
        paragraph_.framesBefore += textBoxParagraphs(detail, placed, frameProperties(box), placed.innerLeft);
        return;
    }
    const Anchor anchor{box, false, nextId(), nextStacking(), "Text Box"};
    const std::string paragraphs = textBoxParagraphs(detail, placed, {}, 0);
    openTextBoxAnchor(paragraph_.content, anchor);
    openTextBoxShape(box, rotation);
    paragraph_.content += paragraphs;
    closeTextBoxShape(direction, insets);
    TextBoxFallback fallback{box, placed.turned && !upward && !downward ? placed.clockwise : 0.0, direction, {}};
    std::copy(insets, insets + 4, fallback.insets);
    closeTextBoxAnchor(paragraph_.content, anchor, fallback, paragraphs);
}

// --- Pictures ---

std::string DocxDocument::picture(const BitmapView& bitmap, const drawing::PictureFrame& frame) {
    const std::string id = media_.addBitmap(bitmap);
    if (id.empty()) return media_.failed() ? std::string() : "its bitmap cannot be encoded";
    writePictureShape(id, frame);
    return {};
}

// A picture the media store cannot take ends the conversion (the store says why), so it needs no
// warning of its own.
std::string DocxDocument::encodedPicture(const WriterEncodedPicture& picture, const drawing::PictureFrame& frame) {
    const std::string id =
        media_.addEncoded(std::string_view(reinterpret_cast<const char*>(picture.bytes.data()), picture.bytes.size()),
                          picture.encoding == PictureEncoding::Jpeg);
    if (!id.empty()) writePictureShape(id, frame);
    return {};
}

// The frame shows the visible part of the picture; the crop cuts the rest away, in thousandths of
// a percent of the whole picture on each side.
void DocxDocument::writePictureShape(const std::string& relationshipId, const drawing::PictureFrame& frame) {
    const TwipBox box{frame.left, frame.top, frame.right, frame.bottom};
    const std::uint32_t id = nextId();
    std::string& out = paragraph_.content;
    openAnchor(out, Anchor{box, graphicsBehind(), id, nextStacking(), "Picture"}, kPictureGraphic);
    out += "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"" + number(id) + "\" name=\"Picture " + number(id) +
           "\"/><pic:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></pic:cNvPicPr></pic:nvPicPr><pic:blipFill><a:blip "
           "r:embed=\"" + relationshipId + "\"/>";
    auto share = [](std::int64_t crop, std::int64_t whole) {
        return number(std::llround(static_cast<double>(crop) * 100000.0 / static_cast<double>(whole)));
    };
    if (frame.cropLeft != 0 || frame.cropTop != 0 || frame.cropRight != 0 || frame.cropBottom != 0) {
        out += "<a:srcRect l=\"" + share(frame.cropLeft, frame.goalWidth) + "\" t=\"" +
               share(frame.cropTop, frame.goalHeight) + "\" r=\"" + share(frame.cropRight, frame.goalWidth) + "\" b=\"" +
               share(frame.cropBottom, frame.goalHeight) + "\"/>";
    }
    out += "<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" +
           number(emu(box.right - box.left)) + "\" cy=\"" + number(emu(box.bottom - box.top)) +
           "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/></pic:spPr></pic:pic>";
    closeAnchor(out);
}

// --- Lines and shapes ---

// Lines lie behind the text where the page's text boxes are frames.
void DocxDocument::straightLine(const drawing::PathPoint& from, const drawing::PathPoint& to,
                                const drawing::LinePen& pen) {
    const TwipBox box{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x), std::max(from.y, to.y)};
    std::string& out = paragraph_.content;
    openAnchor(out, Anchor{box, textInFrames_, nextId(), nextStacking(), "Line"}, kShapeGraphic);
    appendStraightLine(out, from.x, from.y, to.x, to.y, pen);
    closeAnchor(out);
}

void DocxDocument::linePath(const drawing::LinePath& path, const TwipBox& box) {
    std::string& out = paragraph_.content;
    openAnchor(out, Anchor{box, textInFrames_, nextId(), nextStacking(), "Line"}, kShapeGraphic);
    appendLinePath(out, path, box);
    closeAnchor(out);
}

void DocxDocument::lineGroup(const std::vector<drawing::LinePath>& paths, const TwipBox& group) {
    std::string& out = paragraph_.content;
    openAnchor(out, Anchor{group, textInFrames_, nextId(), nextStacking(), "Group"}, kGroupGraphic);
    openGroup(out, group);
    for (const drawing::LinePath& path : paths) {
        appendGroupMemberLinePath(out, path, drawing::strokeBox(path), group, nextId());
    }
    closeGroup(out);
    closeAnchor(out);
}

void DocxDocument::shape(const WriterShape& shape, const TwipBox& box) {
    std::string& out = paragraph_.content;
    openAnchor(out, Anchor{box, graphicsBehind(), nextId(), nextStacking(), "Shape"}, kShapeGraphic);
    appendShape(out, shape, box);
    closeAnchor(out);
}

void DocxDocument::shapeGroup(const WriterShape* const* shapes, std::size_t count, const TwipBox& group) {
    std::string& out = paragraph_.content;
    openAnchor(out, Anchor{group, graphicsBehind(), nextId(), nextStacking(), "Group"}, kGroupGraphic);
    openGroup(out, group);
    for (std::size_t i = 0; i < count; ++i) {
        appendGroupMemberShape(out, *shapes[i], drawing::shapeBox(*shapes[i]), group, nextId());
    }
    closeGroup(out);
    closeAnchor(out);
}

// --- Pages ---

void DocxDocument::writePage(const WriterPage& page) {
    if (!started_) {
        body_ += kBodyStart;
        started_ = true;
    }
    walk_.writePage(page, *this);
}

// Graphics lie behind flowing text. On a page whose text is all in boxes, the boxes are frames in
// the layer of the text and the graphics lie behind them: the layout puts the text after every
// graphic, so the stacking is that of the records. A page whose graphics come after its text (a
// scan over its text layer) keeps the stacking of its records in text boxes: frames would put the
// text in front of the scan.
void DocxDocument::beginPage(const companion::PageSurvey& page, const companion::SectionLayout& section) {
    beginSection(sectionProperties(section, false));
    anchors_ = page.anchors;
    if (anchors_) appendBookmarks(pageStartBookmarks_, anchors_->pageStartBookmarks);
    graphicsBehindText_ = page.textFlows;
    textInFrames_ = !page.textFlows && !page.graphicOverText;
}

// The paragraph that holds a page's drawing objects: a line of the least height, so the objects'
// anchor takes no room from flowing text.
void DocxDocument::beginDrawings() { writeSpacerParagraph(companion::kLeastLineTwips); }

void DocxDocument::finish() {
    if (!started_) writePage(WriterPage{});
    // The last section's properties close the body, after a paragraph (a body does not end with a
    // table).
    if (lastWasTable_ && !paragraph_.open) writeSpacerParagraph(companion::kLeastLineTwips);
    flushParagraph(nullptr);
    body_ += section_;
    body_ += "</w:body></w:document>";
    out_.write(body_);
    body_.clear();
}

}  // namespace quillmark::docx
