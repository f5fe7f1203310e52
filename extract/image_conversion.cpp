/*
 * Works out which whole device pixels an image or stencil mask covers and prepares its pixels.
 * Placement runs from a transform matrix through rounded corners to confineToPage, which expects
 * inclusive pixel positions. Pixel buffers hold four bytes per pixel with no row padding: three of
 * colour, then one that serves as coverage where there is any. The clipping, resampling and
 * turning steps work on such buffers, and makePicture joins the result with its size and page
 * rectangle. Nothing is kept between calls.
 */
#include "extract/image_conversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "extract/device_rounding.h"

namespace quillmark {

namespace {

// One extent of the confined rectangle: start and length from the extremes.
void confineExtent(std::int32_t minimum, std::int32_t maximum, std::int32_t pageExtent, std::int32_t& start,
                   std::int32_t& length) {
    // Both extremes are inclusive, hence the 1: pixels 3 to 7 make 5. Past the page edge the
    // length ends at the edge: 90 to 120 on a page of 100 gives 10. A negative minimum is then
    // taken off: -5 to 9 gives 15, then 10. An extent wholly off the page ends up zero or
    // negative, which callers must test for.
    std::int64_t size = maximum >= pageExtent ? std::int64_t(pageExtent) - minimum
                                              : std::int64_t(maximum) - minimum + 1;
    if (minimum < 0) {
        size += minimum;
        start = 0;
    } else {
        start = minimum;
    }
    length = static_cast<std::int32_t>(std::clamp<std::int64_t>(size, INT32_MIN, INT32_MAX));
}

}  // namespace

PageRectangle confineToPage(const std::int32_t xs[4], const std::int32_t ys[4], std::int32_t pageWidth,
                            std::int32_t pageHeight) {
    // The list form of std::minmax returns values, not references, so these names outlive the
    // temporary list.
    const auto [xMin, xMax] = std::minmax({xs[0], xs[1], xs[2], xs[3]});
    const auto [yMin, yMax] = std::minmax({ys[0], ys[1], ys[2], ys[3]});
    PageRectangle rect;
    confineExtent(xMin, xMax, pageWidth, rect.x, rect.width);
    confineExtent(yMin, yMax, pageHeight, rect.y, rect.height);
    return rect;
}

PageRectangle imageDestination(const TransformMatrix& m, std::int32_t pageWidth, std::int32_t pageHeight) {
    // The corners are the edges of the unit square, not the centres of its outer pixels: the
    // picture covers [least, greatest) in each direction.
    const std::int32_t xs[4] = {rounded(m.e), rounded(m.e + m.c), rounded(m.e + m.c + m.a), rounded(m.e + m.a)};
    const std::int32_t ys[4] = {rounded(m.f), rounded(m.f + m.d), rounded(m.f + m.d + m.b), rounded(m.f + m.b)};
    // Turns edges into the inclusive pixels that confineToPage expects: edges 10 and 30 become
    // pixels 10 and 29, a length of 20. An extent rounded to nothing is left alone and so still
    // covers one pixel.
    const auto lastPixel = [](const std::int32_t (&edges)[4], std::int32_t (&pixels)[4]) {
        const std::int32_t greatest = *std::max_element(edges, edges + 4);
        const std::int32_t least = *std::min_element(edges, edges + 4);
        for (int i = 0; i < 4; ++i) pixels[i] = edges[i] == greatest && greatest > least ? greatest - 1 : edges[i];
    };
    std::int32_t pixelXs[4], pixelYs[4];
    lastPixel(xs, pixelXs);
    lastPixel(ys, pixelYs);
    return confineToPage(pixelXs, pixelYs, pageWidth, pageHeight);
}

ImageOrientation imageOrientation(const TransformMatrix& m) {
    // a + c and b + d are the x and y steps from the unit square's origin to its opposite corner.
    // When |b| exceeds |a| the image's width runs mainly along device y, so the two sums change
    // places. With a = 0, b = 100, c = 50, d = 0 the result is {false, true}.
    if (std::fabs(m.b) > std::fabs(m.a)) return {m.b + m.d < 0, m.a + m.c > 0};
    return {m.a + m.c < 0, m.b + m.d > 0};
}

std::vector<std::uint8_t> newPixelBuffer(std::size_t bytes) {
    return std::vector<std::uint8_t>(bytes);
}

void putImagePixel(std::uint8_t* pixel, double red, double green, double blue) {
    const auto r = static_cast<std::uint8_t>(colourByte(red, true));
    const auto g = static_cast<std::uint8_t>(colourByte(green, true));
    auto b = static_cast<std::uint8_t>(colourByte(blue, true));
    // Pure white is stored as 250, 255, 255 in byte order, so no image pixel written here has
    // three colour bytes of 255.
    if (r == 255 && g == 255 && b == 255) b = 250;
    pixel[0] = b;
    pixel[1] = g;
    pixel[2] = r;
    pixel[3] = 0;
}

void putCoveredImagePixel(std::uint8_t* pixel, double red, double green, double blue, std::uint8_t coverage) {
    putImagePixel(pixel, red, green, blue);
    // Must follow putImagePixel, which sets this byte to 0.
    pixel[3] = coverage;
}

// The third byte is the lowered one here, whereas putImagePixel lowers the first for white, so a
// keyed pixel and a white one differ.
void putColourKeyPixel(std::uint8_t* pixel) {
    pixel[0] = 255;
    pixel[1] = 255;
    pixel[2] = 250;
    pixel[3] = 0;
}

PictureVisibility visibleRectangle(const PageRectangle& rectangle, std::int32_t clipLeft, std::int32_t clipTop,
                                   std::int32_t clipRight, std::int32_t clipBottom) {
    const std::int64_t left = rectangle.x, top = rectangle.y;
    const std::int64_t right = left + rectangle.width, bottom = top + rectangle.height;
    PictureVisibility visibility;
    // Right and bottom edges are exclusive, so a clip that merely touches the rectangle shows
    // nothing, and neither does an empty clip.
    if (clipRight <= left || clipLeft >= right || clipBottom <= top || clipTop >= bottom || clipRight <= clipLeft ||
        clipBottom <= clipTop) {
        visibility.anything = false;
        return visibility;
    }
    // A difference of one unit per side is tolerated: for a left edge at 10, a clip starting at 11
    // does not count as a cut, but one at 12 does. Once one side is cut, the crop is the exact
    // intersection on all four.
    const bool cut = clipLeft > left + 1 || clipTop > top + 1 || clipRight < right - 1 || clipBottom < bottom - 1;
    if (cut) {
        visibility.crop = PictureCrop{static_cast<std::int32_t>(std::max<std::int64_t>(left, clipLeft)),
                                      static_cast<std::int32_t>(std::max<std::int64_t>(top, clipTop)),
                                      static_cast<std::int32_t>(std::min<std::int64_t>(right, clipRight)),
                                      static_cast<std::int32_t>(std::min<std::int64_t>(bottom, clipBottom))};
    }
    return visibility;
}

std::optional<ClippedPixels> clipPixelsToRegion(const std::vector<std::uint8_t>& pixels, std::int32_t width,
                                                std::int32_t height, bool hasAlpha, const PageRectangle& rectangle,
                                                const Region& clip, std::uint64_t maxBytes) {
    if (width <= 0 || height <= 0 || rectangle.width <= 0 || rectangle.height <= 0 ||
        pixels.size() != std::size_t(width) * std::size_t(height) * 4) {
        return std::nullopt;
    }
    ClippedPixels out;
    // The finer grid wins in each direction, so neither image detail nor the clip's outline is
    // lost: 2 by 2 pixels over 10 by 10 device units give 10 by 10.
    out.width = std::max(width, rectangle.width);
    out.height = std::max(height, rectangle.height);
    // Tested before the large buffers are allocated.
    if (std::uint64_t(out.width) * std::uint64_t(out.height) * 4 > maxBytes) return std::nullopt;

    // Which device units of the rectangle the clip lets through, one byte each.
    const std::vector<std::uint8_t> open = clip.pixelsWithin(
        RegionRect{rectangle.x, rectangle.y, rectangle.x + rectangle.width, rectangle.y + rectangle.height});

    out.pixels.assign(std::size_t(out.width) * std::size_t(out.height) * 4, 0);
    // The cell of a grid of `cells` over the same extent that holds the centre of output pixel i.
    const auto cellOf = [](std::int32_t i, std::int32_t outCount, std::int32_t cells) {
        // Doubling keeps the half-pixel centre in integers. For 4 output pixels over 2 cells,
        // pixel 1 gives 3 * 2 / 8 = 0 and pixel 2 gives 5 * 2 / 8 = 1. The result stays below the
        // cell count.
        return static_cast<std::int32_t>(((2 * std::int64_t(i) + 1) * cells) / (2 * std::int64_t(outCount)));
    };
    std::vector<std::int32_t> sourceColumn(out.width), deviceColumn(out.width);
    for (std::int32_t x = 0; x < out.width; ++x) {
        sourceColumn[x] = cellOf(x, out.width, width);
        deviceColumn[x] = cellOf(x, out.width, rectangle.width);
    }
    for (std::int32_t fromTop = 0; fromTop < out.height; ++fromTop) {
        const std::int32_t sourceFromTop = cellOf(fromTop, out.height, height);
        const std::int32_t deviceRow = cellOf(fromTop, out.height, rectangle.height);
        // Picture rows are stored bottom first, while the clip's bytes are read from the top, so
        // only the two picture rows are flipped.
        const std::uint8_t* source = pixels.data() + std::size_t(height - 1 - sourceFromTop) * std::size_t(width) * 4;
        std::uint8_t* target = out.pixels.data() + std::size_t(out.height - 1 - fromTop) * std::size_t(out.width) * 4;
        const std::uint8_t* openRow = open.data() + std::size_t(deviceRow) * std::size_t(rectangle.width);
        for (std::int32_t x = 0; x < out.width; ++x, target += 4) {
            const std::uint8_t* pixel = source + std::size_t(sourceColumn[x]) * 4;
            std::memcpy(target, pixel, 3);
            // Without alpha the fourth byte means nothing and may be 0, so open pixels get 255
            // instead of a copy of it.
            target[3] = openRow[deviceColumn[x]] ? (hasAlpha ? pixel[3] : std::uint8_t(255)) : std::uint8_t(0);
        }
    }
    return out;
}

void resampleToFinerMask(std::vector<std::uint8_t>& pixels, std::int32_t& width, std::int32_t& height, bool keepOrder,
                         const MaskCoverage& mask, std::uint64_t maxBytes) {
    if (width <= 0 || height <= 0 || mask.width <= 0 || mask.height <= 0) return;
    // A mask that is no finer in either direction changes nothing here, the fourth bytes included.
    if (mask.width <= width && mask.height <= height) return;
    if (mask.values.size() != std::size_t(mask.width) * std::size_t(mask.height)) return;
    if (pixels.size() != std::size_t(width) * std::size_t(height) * 4) return;
    const std::int32_t outWidth = std::max(width, mask.width), outHeight = std::max(height, mask.height);
    if (std::uint64_t(outWidth) * std::uint64_t(outHeight) * 4 > maxBytes) return;
    std::vector<std::uint8_t> out(std::size_t(outWidth) * std::size_t(outHeight) * 4);
    for (std::int32_t stored = 0; stored < outHeight; ++stored) {
        // Rows in sample order: of the output, of the image, of the mask.
        const std::int32_t row = keepOrder ? stored : outHeight - 1 - stored;
        // Rounds down and stays in range: of 6 output rows over 2 image rows, row 5 gives 10 / 6 =
        // 1.
        const std::int32_t imageRow = static_cast<std::int32_t>(std::int64_t(row) * height / outHeight);
        const std::int32_t maskRow = static_cast<std::int32_t>(std::int64_t(row) * mask.height / outHeight);
        const std::uint8_t* source =
            pixels.data() + std::size_t(keepOrder ? imageRow : height - 1 - imageRow) * std::size_t(width) * 4;
        // The mask is always in sample order; keepOrder tells only whether the pixel buffer is
        // too, or has its last row first.
        const std::uint8_t* coverage = mask.values.data() + std::size_t(maskRow) * std::size_t(mask.width);
        std::uint8_t* target = out.data() + std::size_t(stored) * std::size_t(outWidth) * 4;
        for (std::int32_t x = 0; x < outWidth; ++x, target += 4) {
            std::memcpy(target, source + std::size_t(std::int64_t(x) * width / outWidth) * 4, 3);
            target[3] = coverage[std::int64_t(x) * mask.width / outWidth];
        }
    }
    // The three arguments change together and only now, since the loop still reads the old pixels
    // and sizes.
    pixels = std::move(out);
    width = outWidth;
    height = outHeight;
}

bool insideColourKey(const unsigned char* samples, int components, const int* key) {
    // The key holds a lowest and highest value per component, both inclusive: with 0, 10, 200, 255
    // the samples 10, 200 are inside and 11, 200 are not.
    for (int i = 0; i < components; ++i)
        if (samples[i] < key[2 * i] || samples[i] > key[2 * i + 1]) return false;
    return true;
}

void mirrorRows(std::vector<std::uint8_t>& pixels, std::int32_t width, std::int32_t height) {
    auto* words = pixels.data();
    for (std::int32_t row = 0; row < height; ++row) {
        std::uint8_t* first = words + std::size_t(row) * width * 4;
        // Whole pixels are swapped, so their byte order survives; the middle one of an odd width
        // stays put.
        for (std::int32_t l = 0, r = width - 1; l < r; ++l, --r) std::swap_ranges(first + 4 * l, first + 4 * l + 4, first + 4 * r);
    }
}

void reverseRows(std::vector<std::uint8_t>& pixels, std::int32_t width, std::int32_t height) {
    const std::size_t rowBytes = std::size_t(width) * 4;
    for (std::int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels.begin() + top * rowBytes, pixels.begin() + (top + 1) * rowBytes,
                         pixels.begin() + bottom * rowBytes);
}

StencilPlacement placeStencil(const TransformMatrix& m, std::int32_t pageWidth, std::int32_t pageHeight) {
    StencilPlacement placement;
    // A matrix that flattens the mask to a line is not drawn. The test also protects the divisions
    // below: yScale is this determinant divided by b or by -a, whichever branch applies, so it
    // cannot be zero.
    if (std::fabs(m.a * m.d - m.b * m.c) < 1e-6) return placement;

    // Dividing by the larger of a and b splits the matrix into scales and shears along the mask's
    // own axes. For a = 100, b = c = 0, d = -50 the scales are 100 and 50 and both shears vanish.
    placement.turned = std::fabs(m.a) < std::fabs(m.b);
    double xScale, yScale, xShear, yShear;
    if (placement.turned) {
        xScale = -m.b;
        yScale = m.a * m.d / m.b - m.c;
        xShear = m.d / yScale;
        yShear = -(m.a / m.b);
    } else {
        xScale = m.a;
        yScale = m.b * m.c / m.a - m.d;
        xShear = -(m.c / yScale);
        yShear = m.b / m.a;
    }

    const std::int32_t tx = rounded(m.c + m.e);
    const std::int32_t ty = rounded(m.d + m.f);
    // Rounded up so that a partly covered pixel counts: 99.2 becomes 100.
    const std::int32_t scaledWidth = truncated(std::ceil(std::fabs(xScale)));
    const std::int32_t scaledHeight = truncated(std::ceil(std::fabs(yScale)));
    const double xSign = xScale < 0 ? -1.0 : 1.0;
    const double ySign = yScale < 0 ? -1.0 : 1.0;

    // Corners relative to (tx, ty), in the mask's own axes.
    const double urX = xSign * (double(scaledWidth) - 1);
    // Offsets reach the last pixel, hence the 1 taken off each size. With scales 100 and 50, no
    // shear and (tx, ty) = (20, 30), the corners span 20 to 119 and 30 to 79, which confineToPage
    // turns back into 100 by 50.
    const double urY = rounded(yShear * urX);
    const double llX = rounded(xShear * ySign * (double(scaledHeight) - 1));
    const double llY = ySign * (double(scaledHeight) - 1) + rounded(yShear * llX);
    const double lrX = urX + llX;
    const double lrY = ySign * (double(scaledHeight) - 1) + rounded(yShear * lrX);
    const double us[4] = {0, urX, llX, lrX};
    const double vs[4] = {0, urY, llY, lrY};

    std::int32_t xs[4];
    std::int32_t ys[4];
    for (int i = 0; i < 4; ++i) {
        // For a turned mask the width axis runs along device y, in the opposite sense, and the
        // height axis along x.
        if (placement.turned) {
            xs[i] = truncated(tx + vs[i]);
            ys[i] = truncated(ty - us[i]);
        } else {
            xs[i] = truncated(tx + us[i]);
            ys[i] = truncated(ty + vs[i]);
        }
    }
    placement.rectangle = confineToPage(xs, ys, pageWidth, pageHeight);
    if (scaledWidth <= 0 || scaledHeight <= 0 || placement.rectangle.width <= 0 || placement.rectangle.height <= 0)
        return placement;

    // The same rule as the second value of imageOrientation. drawn is set only after every test
    // has passed.
    placement.flip = std::fabs(m.b) > std::fabs(m.a) ? (m.a + m.c > 0) : (m.b + m.d > 0);
    placement.drawn = true;
    return placement;
}

std::uint32_t stencilPaintColour(double red, double green, double blue) {
    const std::uint32_t colour = packColour(red, green, blue);
    // White paint is altered so that its colour bytes differ from the 255, 255, 255 that
    // expandStencil gives unpainted pixels.
    return colour == 0xFFFFFF ? 0xF0FFFF : colour;
}

std::size_t stencilRowBytes(std::int32_t width) {
    // Whole bytes first, then a multiple of four: 33 pixels need 5 bytes and take 8.
    const std::size_t bytes = (std::size_t(width) + 7) / 8;
    return (bytes + 3) / 4 * 4;
}

std::vector<std::uint8_t> expandStencil(const std::vector<std::uint8_t>& bits, std::int32_t width,
                                        std::int32_t height, std::uint32_t paintColour) {
    const std::size_t rowBytes = stencilRowBytes(width);
    std::vector<std::uint8_t> pixels = newPixelBuffer(std::size_t(width) * height * 4);
    // The colour's highest byte goes first in memory. A set mask bit gives this paint with
    // coverage 255, a clear one white with coverage 0.
    const std::uint8_t paint[4] = {std::uint8_t(paintColour >> 16), std::uint8_t(paintColour >> 8),
                                   std::uint8_t(paintColour), 255};
    const std::uint8_t white[4] = {255, 255, 255, 0};
    // The eight pixels of every possible mask byte, most significant bit first: large masks (page
    // scans) then cost one 32-byte copy per byte.
    std::vector<std::uint8_t> patterns(256 * 32);
    for (unsigned byte = 0; byte < 256; ++byte)
        for (unsigned bit = 0; bit < 8; ++bit)
            std::memcpy(&patterns[byte * 32 + bit * 4], (byte & (0x80u >> bit)) ? paint : white, 4);

    std::uint8_t* out = pixels.data();
    const std::int32_t wholeBytes = width / 8;
    const std::int32_t rest = width % 8;
    for (std::int32_t row = 0; row < height; ++row) {
        // Input restarts at each padded row, while the output runs on without gaps. A width of 20
        // uses two whole bytes and half of a third; the fourth is padding.
        const std::uint8_t* in = bits.data() + std::size_t(row) * rowBytes;
        for (std::int32_t i = 0; i < wholeBytes; ++i, out += 32) std::memcpy(out, &patterns[in[i] * 32u], 32);
        if (rest > 0) {
            // Copying all 32 bytes here would run into the next row, or past the buffer's end
            // after the last one.
            std::memcpy(out, &patterns[in[wholeBytes] * 32u], std::size_t(rest) * 4);
            out += std::size_t(rest) * 4;
        }
    }
    return pixels;
}

std::vector<std::uint8_t> turnPixels(const std::vector<std::uint8_t>& pixels, std::int32_t width,
                                     std::int32_t height) {
    // New buffer: width = height, height = width.
    std::vector<std::uint8_t> turned = newPixelBuffer(pixels.size());
    const std::int32_t newWidth = height;
    const std::int32_t newHeight = width;
    for (std::int32_t y = 0; y < newHeight; ++y)
        for (std::int32_t x = 0; x < newWidth; ++x) {
            // Each source column, read from its last row to its first, becomes a row. For 3 by 2
            // pixels, output row 0 takes column 0 of row 1, then of row 0. Only pixels are
            // returned, so the caller must swap width and height itself.
            const std::size_t from = (std::size_t(height - 1 - x) * width + y) * 4;
            std::memcpy(&turned[(std::size_t(y) * newWidth + x) * 4], &pixels[from], 4);
        }
    return turned;
}

std::unique_ptr<Picture> makePicture(std::vector<std::uint8_t> pixels, std::int32_t width, std::int32_t height,
                                     std::uint32_t paletteColour, const PageRectangle& rectangle) {
    auto picture = std::make_unique<Picture>();
    // The header takes the size of the pixel grid, which may differ from the rectangle covered on
    // the page.
    picture->info.header.biWidth = width;
    picture->info.header.biHeight = height;
    picture->info.palette[0] = RgbQuad{255, 255, 255, 0};
    // Split in the same byte order as in expandStencil, so entry 1 matches the painted pixels and
    // entry 0 the unpainted ones.
    picture->info.palette[1] = RgbQuad{std::uint8_t(paletteColour >> 16), std::uint8_t(paletteColour >> 8),
                                       std::uint8_t(paletteColour), 0};
    picture->x = rectangle.x;
    picture->y = rectangle.y;
    picture->width = rectangle.width;
    picture->height = rectangle.height;
    picture->pixels = std::move(pixels);
    return picture;
}

}  // namespace quillmark
