#pragma once
// Writer pages built directly in tests: text blocks placed the way the layout places them, pictures
// as 32-bit bottom-up bitmaps or as encoded pictures, lines.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "records/writer_model.h"

namespace quillmark::test {

// Writer units per PDF point at Page Zoom 100.
constexpr double kUnitsPerPoint = 100.0 / 29.0;

inline std::int32_t pointsToUnits(double points) { return static_cast<std::int32_t>(points * kUnitsPerPoint); }

inline WriterPage& addRecord(WriterPage& page, WriterRecord record) {
    page.records.push_back(std::move(record));
    page.recordCount = static_cast<std::int32_t>(page.records.size());
    return page;
}

// A text block whose first character starts at (x, baseline) in points with the given font size,
// with the block geometry of the layout: x + size/3, top 1.5 sizes above the baseline.
inline WriterRecord textAt(double x, double baseline, double size, const std::string& text, std::uint32_t flags,
                           std::uint32_t colour = 0) {
    auto block = std::make_unique<WriterTextBlock>();
    int h = static_cast<int>(size);
    block->x = pointsToUnits(x + h / 3);
    block->y = pointsToUnits(baseline - 1.5 * h);
    block->height = block->fontSize = pointsToUnits(h);
    block->width = pointsToUnits(size * 0.6 * static_cast<double>(text.size()) + 10);
    block->flags = flags;
    block->colour = colour;
    block->text = text;
    block->textLength = static_cast<std::int32_t>(text.size());
    WriterRecord record;
    record.kind = kWriterTextBlock;
    record.payload = std::move(block);
    return record;
}

// The detail of a one-line block: its origin at (x, baseline) and its length in points, one run
// in the face, at the angle given (degrees counter-clockwise).
inline WriterRecord detailAt(double x, double baseline, double size, double length, const std::string& text,
                             const std::string& face = "Helvetica", float angle = 0) {
    auto detail = std::make_unique<WriterTextDetail>();
    detail->angle = angle;
    detail->faces = {{face, FaceClass::Unknown, {}}};
    WriterTextLine line;
    line.x = static_cast<float>(x * kUnitsPerPoint);
    line.baseline = static_cast<float>(baseline * kUnitsPerPoint);
    line.width = static_cast<float>(length * kUnitsPerPoint);
    line.spans.push_back({0, 0, 0, 0, static_cast<float>(size * kUnitsPerPoint), text});
    detail->lines.push_back(std::move(line));
    WriterRecord record;
    record.kind = kWriterTextDetail;
    record.payload = std::move(detail);
    return record;
}

// A picture of pixelsWide x pixelsHigh pixels of one colour (0x00BBGGRR) at (x, y) points, w x h
// points on the page.
inline WriterRecord pictureAt(double x, double y, double w, double h, int pixelsWide, int pixelsHigh,
                              std::uint32_t colour) {
    auto picture = std::make_unique<WriterPicture>();
    picture->x = pointsToUnits(x);
    picture->y = pointsToUnits(y);
    picture->width = pointsToUnits(w);
    picture->height = pointsToUnits(h);
    picture->format = 3;
    picture->data.assign(40 + 4 * static_cast<std::size_t>(pixelsWide) * static_cast<std::size_t>(pixelsHigh), 0);
    auto put = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) picture->data[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put(0, 40);
    put(4, static_cast<std::uint32_t>(pixelsWide));
    put(8, static_cast<std::uint32_t>(pixelsHigh));
    put(12, 0x00200001);  // one plane, 32 bits per pixel
    for (std::size_t p = 40; p < picture->data.size(); p += 4) {
        picture->data[p] = static_cast<std::uint8_t>(colour >> 16);
        picture->data[p + 1] = static_cast<std::uint8_t>(colour >> 8);
        picture->data[p + 2] = static_cast<std::uint8_t>(colour);
    }
    picture->dataLength = static_cast<std::int32_t>(picture->data.size());
    WriterRecord record;
    record.kind = kWriterPicture;
    record.payload = std::move(picture);
    return record;
}

// An encoded picture on x, y, w, h points whose visible part is left, top, right, bottom points;
// bytes are a whole PNG or JPEG file of pixelsWide x pixelsHigh pixels.
inline WriterRecord encodedPictureAt(double x, double y, double w, double h, double left, double top, double right,
                                     double bottom, PictureEncoding encoding, std::uint32_t pixelsWide,
                                     std::uint32_t pixelsHigh, std::vector<std::uint8_t> bytes) {
    auto picture = std::make_unique<WriterEncodedPicture>();
    const auto units = [](double points) { return static_cast<float>(points * kUnitsPerPoint); };
    picture->x = units(x);
    picture->y = units(y);
    picture->width = units(w);
    picture->height = units(h);
    picture->visibleLeft = units(left);
    picture->visibleTop = units(top);
    picture->visibleRight = units(right);
    picture->visibleBottom = units(bottom);
    picture->encoding = encoding;
    picture->pixelWidth = pixelsWide;
    picture->pixelHeight = pixelsHigh;
    picture->bytes = std::move(bytes);
    WriterRecord record;
    record.kind = kWriterEncodedPicture;
    record.payload = std::move(picture);
    return record;
}

// A line from (x1, y1) to (x2, y2) in points, width in points, style 0 solid or 1 dashed.
inline WriterRecord lineAt(double x1, double y1, double x2, double y2, double width, std::uint32_t colour, int style) {
    auto line = std::make_unique<WriterLine>();
    line->x = pointsToUnits(x1);
    line->y = pointsToUnits(y1);
    line->dx = pointsToUnits(x2) - line->x;
    line->dy = pointsToUnits(y2) - line->y;
    line->lineWidth = pointsToUnits(width);
    line->colour = colour;
    line->style = style;
    WriterRecord record;
    record.kind = kWriterLine;
    record.payload = std::move(line);
    return record;
}

// A filled rectangle from (left, top) to (right, bottom) in points.
inline WriterRecord filledRectangleAt(double left, double top, double right, double bottom, std::uint32_t colour) {
    auto shape = std::make_unique<WriterShape>();
    shape->flags = kShapeFilled;
    shape->fillColour = colour;
    const float l = static_cast<float>(left * kUnitsPerPoint), t = static_cast<float>(top * kUnitsPerPoint);
    const float r = static_cast<float>(right * kUnitsPerPoint), b = static_cast<float>(bottom * kUnitsPerPoint);
    shape->verbs = {ShapeVerb::Move, ShapeVerb::Line, ShapeVerb::Line, ShapeVerb::Line, ShapeVerb::Close};
    shape->points = {{l, t}, {r, t}, {r, b}, {l, b}};
    WriterRecord record;
    record.kind = kWriterShape;
    record.payload = std::move(shape);
    return record;
}

// A link over the box from (left, top) to (right, bottom) in points, to an address.
inline WriterRecord uriLinkAt(double left, double top, double right, double bottom, const std::string& uri) {
    auto link = std::make_unique<WriterLink>();
    link->left = static_cast<float>(left * kUnitsPerPoint);
    link->top = static_cast<float>(top * kUnitsPerPoint);
    link->right = static_cast<float>(right * kUnitsPerPoint);
    link->bottom = static_cast<float>(bottom * kUnitsPerPoint);
    link->action = LinkAction::Uri;
    link->uri = uri;
    return WriterRecord{kWriterLink, std::move(link)};
}

// A link on the PDF's page `source` to its page `target`, at `targetTop` points from that page's
// top (negative: its top).
inline WriterRecord pageLink(std::uint32_t source, std::uint32_t target, double targetTop) {
    auto link = std::make_unique<WriterLink>();
    link->action = LinkAction::Page;
    link->sourcePage = source;
    link->targetPage = target;
    link->targetTop = targetTop < 0 ? -1.0f : static_cast<float>(targetTop * kUnitsPerPoint);
    return WriterRecord{kWriterLink, std::move(link)};
}

// An entry of the outline leading to the page it is recorded on, `top` points from its top
// (negative: its top).
inline WriterRecord outlineEntry(const std::string& title, int depth, double top) {
    auto entry = std::make_unique<WriterOutlineEntry>();
    entry->title = title;
    entry->depth = static_cast<std::uint8_t>(depth);
    entry->top = top < 0 ? -1.0f : static_cast<float>(top * kUnitsPerPoint);
    return WriterRecord{kWriterOutlineEntry, std::move(entry)};
}

// Two pages of the PDF's pages 1 and 2 whose text has the flags given. Page 1: "Visit " and then
// "example site", which lies in a link to an address whose characters a URI cannot hold as they
// are (kOddAddress), and a line "Go on" linking to page 2 at 40 points; page 2: the heading
// "Chapter Two" at 60 points that the outline's second-level entry of that title leads to.
inline constexpr const char* kOddAddress = "https://example.com/a b?x=1&y=<2>";
inline constexpr const char* kOddAddressEscaped = "https://example.com/a%20b?x=1&y=%3C2%3E";
// With `graphic`, a filled rectangle is painted over page 2's heading, so where text is in boxes
// that page's text goes into text boxes (drawing objects) rather than frames.
inline std::unique_ptr<WriterPage> linkedPages(std::uint32_t flags, bool graphic = false) {
    auto first = std::make_unique<WriterPage>();
    addRecord(*first, textAt(72, 100, 12, "Visit example site", flags));
    WriterRecord visit = detailAt(72, 100, 12, 130, "Visit ");
    WriterTextSpan linked = visit.textDetail()->lines[0].spans[0];
    linked.text = "example site";
    linked.link = 1;
    visit.textDetail()->lines[0].spans.push_back(linked);
    addRecord(*first, std::move(visit));
    addRecord(*first, textAt(72, 130, 12, "Go on", flags));
    WriterRecord goOn = detailAt(72, 130, 12, 30, "Go on");
    goOn.textDetail()->lines[0].spans[0].link = 2;
    addRecord(*first, std::move(goOn));
    addRecord(*first, uriLinkAt(110, 88, 200, 104, kOddAddress));
    addRecord(*first, pageLink(1, 2, 40));
    first->next = std::make_unique<WriterPage>();
    WriterPage& second = *first->next;
    addRecord(second, textAt(72, 60, 18, "Chapter Two", flags));
    addRecord(second, detailAt(72, 60, 18, 110, "Chapter Two"));
    addRecord(second, textAt(72, 200, 12, "Body", flags));
    addRecord(second, detailAt(72, 200, 12, 30, "Body"));
    if (graphic) addRecord(second, filledRectangleAt(70, 40, 200, 66, 0x00CCCCCC));
    addRecord(second, outlineEntry("Chapter Two", 2, 40));
    return first;
}

}  // namespace quillmark::test
