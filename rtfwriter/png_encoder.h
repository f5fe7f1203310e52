#pragma once
// A small streaming PNG encoder: 8-bit RGB, adaptive row filters, zlib deflate. Rows go in top to
// bottom and the encoded bytes come out through a callback as they are produced, so a picture
// costs two rows of memory plus zlib's window, never a second copy of the image.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include <zlib.h>

namespace quillmark::rtf {

class PngEncoder {
public:
    using Sink = std::function<void(std::string_view bytes)>;

    // Starts the image: signature and header go to the sink at once. width and height >= 1.
    PngEncoder(std::uint32_t width, std::uint32_t height, Sink sink);
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    // One row of width RGB triples, top row first.
    void addRow(const std::uint8_t* rgb);
    // Ends the image after the last row. False when zlib failed or the row count is wrong.
    bool finish();

private:
    void chunk(const char type[4], const std::uint8_t* data, std::size_t size);
    void deflateOut(int flush);

    std::uint32_t height_;
    std::uint32_t rowsAdded_ = 0;
    Sink sink_;
    z_stream stream_{};
    bool zlibReady_ = false;
    bool failed_ = false;
    std::vector<std::uint8_t> previous_;
    std::vector<std::uint8_t> filtered_;
    std::vector<std::uint8_t> candidate_;
    std::vector<std::uint8_t> idat_;
};

// A 32-bit bottom-up bitmap (BITMAPINFOHEADER followed by blue, green, red, unused bytes per
// pixel) as it sits in a picture record.
struct BitmapView {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool bottomUp = true;
    const std::uint8_t* pixels = nullptr;  // 4 * width * height bytes
};

// Checks the bitmap header of picture data; false and a reason when the data are not a 32-bit
// uncompressed bitmap whose pixels the data hold.
bool parseBitmap(const std::uint8_t* data, std::size_t size, BitmapView& view, std::string* reason);

// Encodes the bitmap as PNG into the sink.
bool encodeBitmapAsPng(const BitmapView& bitmap, const PngEncoder::Sink& sink);

}  // namespace quillmark::rtf
