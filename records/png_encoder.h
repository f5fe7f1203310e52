#pragma once
// A small streaming PNG encoder: 8-bit RGB or RGB with alpha, adaptive row filters, zlib deflate.
// Rows go in top to bottom and the encoded bytes come out through a callback as they are produced,
// so a picture costs two rows of memory plus zlib's window, never a second copy of the image.
// The layout encodes captured pixels with it; the companion writer encodes the bitmaps of picture
// records of the first record file format.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include <zlib.h>

namespace quillmark {

class PngEncoder {
public:
    using Sink = std::function<void(std::string_view bytes)>;

    // Starts the image: signature and header go to the sink at once. width and height >= 1; with
    // alpha every pixel is red, green, blue, opacity, else red, green, blue.
    PngEncoder(std::uint32_t width, std::uint32_t height, Sink sink, bool alpha = false);
    // Starts an image of palette indices: palette holds 1 to 256 colours as 0xAARRGGBB (an
    // opacity below 255 gives the colour a transparency entry), bitDepth is 1, 2, 4 or 8, and
    // every row is width indices packed bitDepth bits each, first pixel in the high bits.
    PngEncoder(std::uint32_t width, std::uint32_t height, Sink sink, const std::vector<std::uint32_t>& palette,
               int bitDepth);
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    // One row of width pixels (RGB triples, RGBA quadruples with alpha, or packed indices), top
    // row first.
    void addRow(const std::uint8_t* pixels);
    // Ends the image after the last row. False when zlib failed or the row count is wrong.
    bool finish();

private:
    void start(std::uint32_t width, std::uint8_t bitDepth, std::uint8_t colourType, std::size_t rowBytes,
               std::size_t step);
    void chunk(const char type[4], const std::uint8_t* data, std::size_t size);
    void deflateOut(int flush);

    std::uint32_t height_;
    std::size_t step_ = 3;           // bytes from a pixel to the one before it, for the filters
    bool filtered_ = true;           // palette rows go unfiltered, as PNG advises
    std::uint32_t rowsAdded_ = 0;
    Sink sink_;
    z_stream stream_{};
    bool zlibReady_ = false;
    bool failed_ = false;
    std::vector<std::uint8_t> previous_;
    std::vector<std::uint8_t> filterRows_[5];  // the row under each of PNG's five filters
    std::vector<std::uint8_t> idat_;
};

// 32-bit pixels (blue, green, red, then unused or opacity), in rows of `stride` bytes: a bitmap of
// a picture record (a BITMAPINFOHEADER before the pixels) or a part of captured pixels.
struct BitmapView {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool bottomUp = true;
    bool alpha = false;                    // the fourth byte is the opacity, else it is unused
    std::size_t stride = 0;                // bytes from one row to the next; 0: 4 * width
    const std::uint8_t* pixels = nullptr;  // the first stored row
};

// Checks the bitmap header of picture data; false and a reason when the data are not a 32-bit
// uncompressed bitmap whose pixels the data hold.
bool parseBitmap(const std::uint8_t* data, std::size_t size, BitmapView& view, std::string* reason);

// Encodes the bitmap as PNG into the sink: as palette indices of the fewest bits when it has at
// most 256 colours (a stencil, a scanned page of black and white), else as RGB, with an alpha
// channel or transparency entries when the bitmap has opacity.
bool encodeBitmapAsPng(const BitmapView& bitmap, const PngEncoder::Sink& sink);

}  // namespace quillmark
