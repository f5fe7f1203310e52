#pragma once
// One extracted page: its size in device units, which page it is, a few document facts, and the
// ordered items the capture device recorded while the PDF core interpreted the page.
//
// Device units are 1/resolution inch (the conversion always uses 72, so one unit is one PDF
// point), origin at the top-left corner of the page as displayed, y growing downward.
// Colours are 0x00BBGGRR (red in the low byte). Floating-point device values become integers
// "rounded" (add 0.5, truncate toward zero) or "truncated" (toward zero), as each capture rule says.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "pdfcore/document_links.h"
#include "pdfcore/font_details.h"
#include "pdfcore/structure_roles.h"

namespace quillmark {

// Kind codes of PageItem; no other value is ever produced.
enum PageItemKind : std::int32_t {
    kPageItemText = 0,
    kPageItemPicture = 1,
    kPageItemLine = 2,
    kPageItemPath = 3,
    kPageItemClip = 4,
};

// One character as drawn.
struct TextRun {
    std::int32_t x = 0;            // glyph origin, device units
    std::int32_t y = 0;
    std::u16string text;           // UTF-16 code units the character maps to
    std::int32_t length = 0;       // number of code units in text, at least 1
    std::string faceName;          // process code page; a leading "@" is the vertical form
    std::int32_t advance = 0;      // x component of the advance in device space, truncated
    std::int32_t fontSize = 0;     // device units; 0 below one unit
    std::int32_t bold = 0;         // 1 name marker, 262144 force-bold flag, 0 regular
    std::int32_t italic = 0;       // 1 name marker or slanted, 64 italic flag, 0 upright
    std::int32_t orientation = 0;  // tenths of a degree counter-clockwise, 0..3599
    std::uint32_t colour = 0;      // fill colour, 0x00BBGGRR
    std::uint8_t reserved0 = 0;
    std::int32_t reserved1 = 0;
    std::int32_t reserved2 = 0;
    // The same character at full precision: the integer fields above are these rounded or
    // truncated. Device units; the advance is the length of the advance vector, along the baseline.
    double preciseX = 0;
    double preciseY = 0;
    double preciseAdvance = 0;
    double preciseFontSize = 0;
    double preciseAngle = 0;       // degrees counter-clockwise, 0 up to 360
    std::int32_t fontFlags = 0;    // the font descriptor's flags (fixed pitch 1, serif 2, symbolic 4, ...)
    Panose panose{};               // the font's PANOSE classification; all zero when it gives none
    ContentRole role;              // what the document's structure tree says it is; kind None untagged
};

// The Windows BITMAPINFOHEADER, 40 bytes in this order.
struct BitmapInfoHeader {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;     // positive: rows stored bottom row first
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 32;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};

struct RgbQuad {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;
};

struct BitmapInfo {
    BitmapInfoHeader header;
    std::array<RgbQuad, 256> palette{};  // [0] white, [1] stencil paint colour or black, rest zero
};

// The part of a picture's rectangle that shows through the clip in force when the picture was
// drawn, device units (right and bottom exclusive).
struct PictureCrop {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// A 32-bit image and the rectangle it occupies. The biWidth x biHeight source pixels are scaled
// by the reader into the width x height destination rectangle.

struct Picture {
    BitmapInfo info;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 1;                // at least 1
    std::int32_t height = 1;               // at least 1
    // Exactly 4 * biWidth * biHeight: B, G, R, then 0, or the opacity when `alpha` is set; bottom
    // row first. Empty when the picture is kept as its JPEG data instead.
    std::vector<std::uint8_t> pixels;
    // The fourth byte of every pixel is its opacity (0 lets the page show, 255 covers it): set for
    // stencil masks and for images with a mask or colour key.
    bool alpha = false;
    // The picture's JPEG data exactly as the PDF holds it, when it can stand for the picture as it
    // is (8-bit grey or RGB, upright, unmasked, not cut by the clip): the pixels are then not
    // decoded and stay empty, and biWidth x biHeight is the JPEG's own size.
    std::vector<std::uint8_t> jpeg;
    // Where the clip in force when the picture was drawn cuts the rectangle: the part that shows.
    // Nothing when all of the rectangle shows.
    std::optional<PictureCrop> visible;
    std::int32_t attachedTextFlag = 0;     // the capture device always sets 0
    TextRun attachedText;
    // An area the capture cannot keep as shapes (a shading, a pattern): the device records its
    // rectangle without pixels, and the engine fills them from a rendering of the page without
    // its text before it hands the page out.
    bool rendered = false;
    // For an area whose clip is not a rectangle (a rounded frame, a circle): one byte per device
    // unit of the rectangle, row by row from the top, 1 where the clip lets the page show; the
    // rendering is cut to it through its opacity. Empty when all of the rectangle shows.
    std::vector<std::uint8_t> renderedOpen;
    // A rendered area standing for painted paths (extract/dense_drawings.h): graphics, not a
    // picture of the PDF's, for the settings that drop one or the other.
    bool standsForPaths = false;
};

struct LineSegment {
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::int32_t x2 = 0;
    std::int32_t y2 = 0;
    std::int32_t penWidth = 1;
    std::uint32_t colour = 0;
    std::int32_t style = 0;  // 0 solid, 1 dashed
};

struct DevicePoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const DevicePoint&) const = default;
};

// A painted path: its outline at full precision, curves kept, and how it is filled and stroked.
enum class PathVerb : std::uint8_t {
    Move = 0,   // one point: starts a subpath
    Line = 1,   // one point
    Curve = 2,  // three points: two control points and the end point of a cubic Bezier segment
    Close = 3,  // no point: back to the subpath's first point
};

struct PathPoint {
    float x = 0;  // device units
    float y = 0;
    bool operator==(const PathPoint&) const = default;
};

// How a path is stroked. Caps and joins use the PDF's numbers.
enum class LineCap : std::uint8_t { Butt = 0, Round = 1, Square = 2 };
enum class LineJoin : std::uint8_t { Miter = 0, Round = 1, Bevel = 2 };

struct VectorPath {
    std::vector<PathVerb> verbs;
    std::vector<PathPoint> points;  // as many as the verbs take, in order
    bool filled = false;
    bool evenOdd = false;           // the fill rule: even-odd, else non-zero winding
    std::uint32_t fillColour = 0;   // 0x00BBGGRR
    float fillOpacity = 1;
    bool stroked = false;
    std::uint32_t strokeColour = 0;
    float strokeOpacity = 1;
    float lineWidth = 0;            // device units; 0 is the thinnest line the device can draw
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    std::vector<float> dash;        // on and off lengths in device units; empty for a solid line
    float dashPhase = 0;
};

// The box around a path's points, curve control points included.
struct PathBounds {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// The path has at least one point.
inline PathBounds boundsOf(const VectorPath& path) {
    PathBounds b{path.points[0].x, path.points[0].y, path.points[0].x, path.points[0].y};
    for (const PathPoint& point : path.points) {
        b = {std::min<double>(b.left, point.x), std::min<double>(b.top, point.y), std::max<double>(b.right, point.x),
             std::max<double>(b.bottom, point.y)};
    }
    return b;
}

// The clipping region in force from this item on, in the Windows RGNDATA layout: a 32-byte
// header (dwSize 32, iType 1, nCount, nRgnSize 16 * nCount, rcBound) and nCount rectangles
// (left, top, right, bottom; right and bottom exclusive), sorted top to bottom then left to right.
struct ClipRegion {
    std::vector<std::uint8_t> regionData;
};

// One captured item; it owns exactly one payload of its own kind. A clip item without payload
// (std::monostate) stands for a missing region.
struct PageItem {
    std::int32_t kind = kPageItemClip;
    std::variant<std::monostate, std::unique_ptr<TextRun>, std::unique_ptr<Picture>,
                 std::unique_ptr<LineSegment>, std::unique_ptr<VectorPath>, std::unique_ptr<ClipRegion>>
        payload;

    const TextRun* text() const { return get<TextRun>(); }
    const Picture* picture() const { return get<Picture>(); }
    const LineSegment* line() const { return get<LineSegment>(); }
    const VectorPath* path() const { return get<VectorPath>(); }
    const ClipRegion* clip() const { return get<ClipRegion>(); }

private:
    template <typename T>
    const T* get() const {
        auto* owner = std::get_if<std::unique_ptr<T>>(&payload);
        return owner ? owner->get() : nullptr;
    }
};

enum class ScanText : std::uint8_t {
    None,        // an ordinary page, or a scan with no text
    TextLayer,   // a scan whose invisible text layer is the page's text
    Recognised,  // a scan whose text was recognised from its pixels
};

struct PageContent {
    std::int32_t pageWidth = 0;
    std::int32_t pageHeight = 0;
    std::int32_t pageNumber = 0;   // 1-based
    std::int32_t pageCount = 0;
    std::int32_t resolution = 0;   // device units per inch
    float pdfVersion = 0.0f;       // from the "%PDF-" header; 0 without one
    std::vector<PageItem> items;   // in the order the drawing operations reached the device
    // Text the page paints invisibly (render mode 3), kept apart from what the page shows: it is
    // the page's text only where the page is a scan (extract/scanned_pages.h), and is otherwise
    // dropped before the page is handed out (ordinary documents hide text for reasons of their own).
    std::vector<PageItem> invisibleText;
    // Where the page's text comes from when the page is a scan: the text layer under the scan,
    // or text recognition. The scan itself is then the picture that covers the page.
    ScanText scanText = ScanText::None;
    // The page's link annotations, in the page's order.
    std::vector<DocumentLink> links;
    // The entries of the document's outline that lead to this page, in the outline's order.
    std::vector<OutlineEntry> outline;
};

// Builders for the items, used by the capture device and by tests that build pages by hand.
inline PageItem makeTextItem(TextRun run) {
    return PageItem{kPageItemText, std::make_unique<TextRun>(std::move(run))};
}
inline PageItem makePictureItem(std::unique_ptr<Picture> picture) {
    return PageItem{kPageItemPicture, std::move(picture)};
}
inline PageItem makeLineItem(LineSegment line) {
    return PageItem{kPageItemLine, std::make_unique<LineSegment>(line)};
}
inline PageItem makePathItem(VectorPath path) {
    return PageItem{kPageItemPath, std::make_unique<VectorPath>(std::move(path))};
}
inline PageItem makeClipItem(std::vector<std::uint8_t> regionData) {
    return PageItem{kPageItemClip, std::make_unique<ClipRegion>(ClipRegion{std::move(regionData)})};
}
inline PageItem makeMissingClipItem() { return PageItem{kPageItemClip, std::monostate{}}; }

}  // namespace quillmark
