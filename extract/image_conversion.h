#pragma once
// Geometry and pixel rules of picture capture: where an image lands on the page, which way its
// rows and columns run, how samples become 32-bit pixels, and how stencil masks are placed,
// expanded and turned.
//
// Pixel buffers hold 4 bytes per pixel (blue, green, red, then 0 or the opacity) in rows of
// 4 * width bytes. Buffer row 0 is shown at the bottom of the Picture, the last row at the top.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "extract/page_content.h"
#include "extract/region.h"
#include "extract/transform_matrix.h"

namespace quillmark {

struct PageRectangle {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The rectangle spanned by four device corners, confined to the page: an extent reaching past the
// right (bottom) edge ends there, one starting left of (above) the page starts at 0. The result
// may have no width or height when it lies off the page.
PageRectangle confineToPage(const std::int32_t xs[4], const std::int32_t ys[4], std::int32_t pageWidth,
                            std::int32_t pageHeight);

// The page rectangle of an image drawn with the matrix (its unit square in device space).
PageRectangle imageDestination(const TransformMatrix& matrix, std::int32_t pageWidth, std::int32_t pageHeight);

struct ImageOrientation {
    bool mirror = false;     // reverse the pixels of every row
    bool keepOrder = false;  // sample row k goes to buffer row k (else to height - 1 - k)
};
ImageOrientation imageOrientation(const TransformMatrix& matrix);

// A zeroed pixel buffer of the given size.
std::vector<std::uint8_t> newPixelBuffer(std::size_t bytes);

// Writes one image pixel from RGB components in [0, 1] (each rounded to 8 bits). Exact white is
// written as red 255, green 255, blue 250.
void putImagePixel(std::uint8_t* pixel, double red, double green, double blue);
// The pixel written for a sample inside the colour key: red 250, green 255, blue 255, opacity 0.
void putColourKeyPixel(std::uint8_t* pixel);
// How much of an image a mask lets through, from 0 (nothing: the page shows) to 255 (all of it), on the mask's own sample grid, first sample row first. Mask and image may differ in
// size: an image pixel takes the mask sample at the same relative place.
struct MaskCoverage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> values;  // width * height

    // The coverage of image pixel (x, row) of an image of the given size, rows in sample order.
    std::uint8_t at(std::int32_t x, std::int32_t row, std::int32_t imageWidth, std::int32_t imageHeight) const {
        const std::int64_t mx = std::int64_t(x) * width / imageWidth;
        const std::int64_t my = std::int64_t(row) * height / imageHeight;
        return values[std::size_t(my * width + mx)];
    }
};
// An image whose mask has more pixels than it has (a small bullet shaped by a detailed mask): the
// pixels (4 bytes each, rows stored bottom first, or in sample order when keepOrder) resampled to
// the mask's grid, nearest pixel, each taking the mask's own coverage as its opacity, so the shape
// keeps the mask's detail. width and height become the new size. Nothing changes when the mask is
// not finer or the larger buffer would pass maxBytes.
void resampleToFinerMask(std::vector<std::uint8_t>& pixels, std::int32_t& width, std::int32_t& height, bool keepOrder,
                         const MaskCoverage& mask, std::uint64_t maxBytes);

// Writes an image pixel (RGB in [0, 1]) by the rules of putImagePixel, with the coverage as its
// opacity.
void putCoveredImagePixel(std::uint8_t* pixel, double red, double green, double blue, std::uint8_t coverage);

// Whether every component's raw value lies within its [minimum, maximum] pair of the key.
bool insideColourKey(const unsigned char* samples, int components, const int* key);

// Reverses the pixel order within every row.
void mirrorRows(std::vector<std::uint8_t>& pixels, std::int32_t width, std::int32_t height);
// Reverses the order of the rows.
void reverseRows(std::vector<std::uint8_t>& pixels, std::int32_t width, std::int32_t height);

// Placement of a stencil mask drawn with the matrix.
struct StencilPlacement {
    bool drawn = false;  // false: singular matrix, or nothing of it on the page
    bool turned = false; // turned by about a quarter turn (|a| < |b|)
    bool flip = false;   // row order flag
    PageRectangle rectangle;
};
StencilPlacement placeStencil(const TransformMatrix& matrix, std::int32_t pageWidth, std::int32_t pageHeight);

// Paint colour of a stencil from the fill colour (components in [0, 1], not rounded); white
// becomes 0xF0FFFF so that painted pixels stay distinguishable from the white background.
std::uint32_t stencilPaintColour(double red, double green, double blue);

// Bytes per row of a 1-bit buffer of the width: ceil(width / 8), padded to a multiple of 4.
std::size_t stencilRowBytes(std::int32_t width);
// 32-bit pixels of a 1-bit buffer (1 = painted): painted pixels in the paint colour and opaque,
// the others white and transparent.
std::vector<std::uint8_t> expandStencil(const std::vector<std::uint8_t>& bits, std::int32_t width,
                                        std::int32_t height, std::uint32_t paintColour);
// Turns a buffer: the result has width = old height and height = old width, and its pixel (x, y)
// is the old pixel at column y of row old height - 1 - x.
std::vector<std::uint8_t> turnPixels(const std::vector<std::uint8_t>& pixels, std::int32_t width,
                                     std::int32_t height);

// Where the clip cuts a picture's rectangle. A side counts as cut only when the clip takes more
// than one unit off it: rounding the corners to device units moves an edge by up to one.
struct PictureVisibility {
    bool anything = true;               // false: the clip hides all of the picture
    std::optional<PictureCrop> crop;    // the part that shows, when the clip cuts a side
};
PictureVisibility visibleRectangle(const PageRectangle& rectangle, std::int32_t clipLeft, std::int32_t clipTop,
                                   std::int32_t clipRight, std::int32_t clipBottom);

// A picture's pixels cut to a clip that is not a rectangle: the buffer (4 bytes a pixel, bottom row
// first, the fourth byte the opacity when hasAlpha, else unused) is resampled, nearest pixel, to at
// least one pixel per device unit of the rectangle it fills, so the clip's outline is as sharp as
// the page's, and every pixel whose centre falls outside the clip becomes transparent. Nothing
// when the resampled buffer would pass maxBytes.
struct ClippedPixels {
    std::vector<std::uint8_t> pixels;  // opacity in the fourth byte
    std::int32_t width = 0;
    std::int32_t height = 0;
};
std::optional<ClippedPixels> clipPixelsToRegion(const std::vector<std::uint8_t>& pixels, std::int32_t width,
                                                std::int32_t height, bool hasAlpha, const PageRectangle& rectangle,
                                                const Region& clip, std::uint64_t maxBytes);

// A Picture of a width x height buffer placed on the rectangle; paletteColour is the stencil's
// paint colour or black for images.
std::unique_ptr<Picture> makePicture(std::vector<std::uint8_t> pixels, std::int32_t width, std::int32_t height,
                                     std::uint32_t paletteColour, const PageRectangle& rectangle);

}  // namespace quillmark
