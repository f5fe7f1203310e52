/*
 * Checks the bitmap to PNG path by a round trip: made-up picture data is parsed into a view,
 * encoded through a callback, read back by a separate decoder built on zlib, and compared pixel by
 * pixel with the source. The source is stored bottom row first in blue, green, red order while the
 * decoded picture is top row first in red, green, blue, so the comparison flips both. A second
 * group of cases damages one header word at a time and expects a refusal whose reason names the
 * damage.
 */
#include "rtfwriter/png_encoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

namespace quillmark::rtf {
namespace {

// Each byte passes through unsigned char first, because a signed char such as 0x89 would
// sign-extend and fill the upper bits. The four bytes from the offset on must exist.
std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

struct DecodedPng {
    std::uint32_t width = 0, height = 0;
    int idatChunks = 0;
    std::vector<std::uint8_t> rgb;  // top row first
};

// A small independent PNG reader for 8-bit RGB: checks every chunk's CRC, inflates and unfilters.
DecodedPng decode(const std::string& png) {
    DecodedPng out;
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    std::string compressed;
    std::size_t at = 8;
    bool ended = false;
    // Twelve bytes are the smallest chunk: length, type and CRC of four bytes each, with no data.
    // IEND is exactly that.
    while (at + 12 <= png.size()) {
        std::uint32_t length = bigEndian(png, at);
        std::string type = png.substr(at + 4, 4);
        std::string data = png.substr(at + 8, length);
        // A chunk's CRC covers its type and data but not its length field, hence the start at
        // offset 4 and the 4 extra bytes.
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4);
        EXPECT_EQ(crc, bigEndian(png, at + 8 + length)) << type;
        if (type == "IHDR") {
            out.width = bigEndian(data, 0);
            out.height = bigEndian(data, 4);
            // Bit depth 8, colour type 2 (RGB), then the standard compression and filter methods
            // and no interlacing. The unfiltering below relies on all of these.
            EXPECT_EQ(data.substr(8), std::string("\x08\x02\x00\x00\x00", 5));
        } else if (type == "IDAT") {
            // The IDAT chunks are pieces of one zlib stream, so they are joined before inflating.
            compressed += data;
            ++out.idatChunks;
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(at, png.size());
    std::size_t stride = 3 * out.width;
    // Each row has one filter byte in front: a 2 x 2 picture has a stride of 6 and inflates to 14
    // bytes.
    std::vector<std::uint8_t> raw((stride + 1) * out.height);
    // Goes in as the buffer's capacity and comes back as the bytes produced, which shows up a
    // stream that is too short.
    uLongf rawSize = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()),
              Z_OK);
    EXPECT_EQ(rawSize, raw.size());
    out.rgb.assign(stride * out.height, 0);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        std::uint8_t filter = raw[y * (stride + 1)];
        for (std::size_t i = 0; i < stride; ++i) {
            // Neighbours to the left, above and above left, 0 outside the picture. They come from
            // bytes already unfiltered, so rows must run downwards and bytes left to right.
            int a = i >= 3 ? out.rgb[y * stride + i - 3] : 0;
            int b = y ? out.rgb[(y - 1) * stride + i] : 0;
            int c = i >= 3 && y ? out.rgb[(y - 1) * stride + i - 3] : 0;
            // Paeth's predictor takes the neighbour nearest to a + b - c. With a = 10, b = 20 and
            // c = 12, p is 18 and the distances are 8, 2 and 6, so b is chosen.
            int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            int predictor[5] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
            EXPECT_LE(filter, 4);
            // The sum wraps modulo 256, as PNG filters require: 250 + 10 gives 4. The filter is
            // clamped because a failed EXPECT does not stop the loop and the index must stay in
            // the table.
            out.rgb[y * stride + i] =
                static_cast<std::uint8_t>(raw[y * (stride + 1) + 1 + i] + predictor[std::min<int>(filter, 4)]);
        }
    }
    return out;
}

// Picture data as a record carries it: header, then blue, green, red, 0 per pixel, bottom row first.
std::vector<std::uint8_t> bitmapData(int width, int height, std::uint32_t seed) {
    std::vector<std::uint8_t> data(40 + 4 * static_cast<std::size_t>(width * height), 0);
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) data[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(0, 40);
    put(4, static_cast<std::uint32_t>(width));
    put(8, static_cast<std::uint32_t>(height));
    // Two little-endian 16-bit fields in one word: 1 plane, then 0x20 = 32 bits per pixel.
    put(12, 0x00200001);
    std::mt19937 random(seed);
    for (std::size_t p = 40; p < data.size(); p += 4) {
        // Smooth areas with noise, so every row filter gets its turn.
        std::size_t pixel = (p - 40) / 4;
        data[p] = static_cast<std::uint8_t>(pixel * 3 + (seed ? random() % 7 : 0));
        data[p + 1] = static_cast<std::uint8_t>(pixel / static_cast<std::size_t>(width));
        data[p + 2] = static_cast<std::uint8_t>(seed ? random() : 200);
    }
    return data;
}

TEST(PngEncoderTest, PicturesComeBackPixelForPixelTopRowFirst) {
    struct Case {
        int width, height;
        std::uint32_t seed;
    } cases[] = {{1, 1, 0}, {2, 2, 0}, {3, 5, 1}, {17, 4, 2}, {400, 300, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::vector<std::uint8_t> data = bitmapData(c.width, c.height, c.seed);
        BitmapView view;
        std::string reason;
        ASSERT_TRUE(parseBitmap(data.data(), data.size(), view, &reason)) << reason;
        std::string png;
        ASSERT_TRUE(encodeBitmapAsPng(view, [&](std::string_view bytes) { png.append(bytes); }));
        DecodedPng decoded = decode(png);
        ASSERT_EQ(decoded.width, static_cast<std::uint32_t>(c.width));
        ASSERT_EQ(decoded.height, static_cast<std::uint32_t>(c.height));
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // Flips the rows: in the 3 x 5 picture the top left pixel is stored in row 4, at
                // byte 40 + 4 * 12 = 88.
                const std::uint8_t* source = data.data() + 40 + 4 * ((c.height - 1 - y) * c.width + x);
                const std::uint8_t* rgb = decoded.rgb.data() + 3 * (y * c.width + x);
                ASSERT_EQ(rgb[0], source[2]) << x << "," << y;
                ASSERT_EQ(rgb[1], source[1]);
                ASSERT_EQ(rgb[2], source[0]);
            }
        }
        if (c.width == 400) {
            EXPECT_GT(decoded.idatChunks, 1) << "large pictures stream in several chunks";
        }
    }
}

TEST(PngEncoderTest, DamagedBitmapHeadersAreRefusedWithAReason) {
    std::vector<std::uint8_t> good = bitmapData(2, 2, 0);
    // Works on a copy, so each case differs from the good header in one word only.
    auto withWord = [&](std::size_t at, std::uint32_t value) {
        std::vector<std::uint8_t> copy = good;
        for (int i = 0; i < 4; ++i) copy[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        return copy;
    };
    // The sizes in the reasons follow from 4 bytes a pixel: 2 x 3 pixels need 24 bytes where 2 x 2
    // hold 16. The huge width gives 2147483647 * 2 * 4 = 17179869176, which does not fit in 32
    // bits.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> data;
        const char* reasonPart;
    } cases[] = {
        {"no header", std::vector<std::uint8_t>(good.begin(), good.begin() + 39), "hold no bitmap header"},
        {"header size", withWord(0, 12), "header size 12"},
        {"24 bits", withWord(12, 0x00180001), "24 bits per pixel"},
        {"compressed", withWord(16, 3), "compression 3"},
        {"zero width", withWord(4, 0), "0 x 2 pixels"},
        {"more pixels than data", withWord(8, 3), "needs 24 bytes, the picture holds 16"},
        {"huge", withWord(4, 0x7FFFFFFF), "needs 17179869176 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapView view;
        std::string reason;
        EXPECT_FALSE(parseBitmap(c.data.data(), c.data.size(), view, &reason));
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
    }
    // A negative height is a top-down bitmap.
    std::vector<std::uint8_t> topDown = withWord(8, static_cast<std::uint32_t>(-2));
    BitmapView view;
    ASSERT_TRUE(parseBitmap(topDown.data(), topDown.size(), view, nullptr));
    EXPECT_FALSE(view.bottomUp);
    EXPECT_EQ(view.height, 2u);
}

}  // namespace
}  // namespace quillmark::rtf
