/*
 * Decodes a PNG held in memory into plain pixel rows, so that tests can compare pictures by value.
 * decodePng() walks the chunks, collecting header, palette, opacities and compressed data, then
 * inflates the data in one go, undoes the row filters and, for palette pictures, replaces indices
 * by colours. The checks are EXPECT macros, which record a failure and let decoding go on, so a
 * result may come back even from a picture that failed a check.
 */
#pragma once
// A small independent PNG reader for tests of 8-bit RGB and RGBA pictures and of palette pictures
// of 1 to 8 bits: it checks every chunk's CRC, inflates, unfilters and looks up the palette, and
// reports what does not hold as test failures.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::test {

struct DecodedPng {
    std::uint32_t width = 0, height = 0;
    int channels = 0;                  // 3 RGB, 4 RGBA (a palette with transparency entries too)
    int idatChunks = 0;
    int bitDepth = 8;
    bool paletted = false;
    std::vector<std::uint8_t> pixels;  // top row first, channels bytes per pixel
};

// Each byte is made unsigned before it is widened, so 0x89 does not turn negative and spill into
// the higher bits. The bytes 00 00 01 02 give 258. The caller ensures that four bytes exist at the
// position.
inline std::uint32_t pngBigEndian(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

inline DecodedPng decodePng(std::string_view png) {
    DecodedPng out;
    EXPECT_EQ(png.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
    std::string compressed;
    std::string palette, opacities;
    std::size_t at = 8;
    bool ended = false;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so even an empty one
    // such as IEND takes 12 bytes.
    while (at + 12 <= png.size()) {
        const std::uint32_t length = pngBigEndian(png, at);
        const std::string_view type = png.substr(at + 4, 4);
        const std::string_view data = png.substr(at + 8, length);
        // The CRC covers the type and the data but not the length field, hence the start at offset
        // 4 and the 4 extra bytes.
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4);
        EXPECT_EQ(crc, pngBigEndian(png, at + 8 + length)) << type;
        if (type == "IHDR") {
            out.width = pngBigEndian(data, 0);
            out.height = pngBigEndian(data, 4);
            out.bitDepth = data[8];
            out.paletted = data[9] == 3;
            if (out.paletted) {
                EXPECT_TRUE(out.bitDepth == 1 || out.bitDepth == 2 || out.bitDepth == 4 || out.bitDepth == 8)
                    << "bits per index " << out.bitDepth;
            } else {
                EXPECT_EQ(out.bitDepth, 8) << "bits per channel";
                EXPECT_TRUE(data[9] == 2 || data[9] == 6) << "colour type " << int(data[9]);
            }
            out.channels = data[9] == 6 ? 4 : 3;
            // The last three header bytes are compression, filter method and interlacing; the zero
            // in the third means that rows are stored in plain order.
            EXPECT_EQ(data.substr(10), std::string_view("\x00\x00\x00", 3));
        } else if (type == "PLTE") {
            EXPECT_TRUE(out.paletted);
            EXPECT_EQ(length % 3, 0u);
            palette = data;
        } else if (type == "tRNS") {
            EXPECT_FALSE(palette.empty()) << "transparency before the palette";
            // There may be fewer opacities than colours; palette entries beyond them are opaque.
            EXPECT_LE(length, palette.size() / 3);
            opacities = data;
            out.channels = 4;
        } else if (type == "IDAT") {
            // All IDAT chunks form a single zlib stream that may be split anywhere, so they are
            // joined before inflating.
            compressed += data;
            ++out.idatChunks;
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(at, png.size());
    // Without a header there are no dimensions to size the buffers by.
    if (out.channels == 0) return out;
    if (out.paletted) {
        EXPECT_FALSE(palette.empty()) << "a palette picture without a palette";
    }
    const std::size_t bitsPerPixel = out.paletted ? out.bitDepth : 8u * out.channels;
    // Filters work on bytes, and step is the distance to the matching byte of the pixel to the
    // left: 3 for RGB, 4 for RGBA, and 1 when a pixel is a byte or less.
    const std::size_t step = std::max<std::size_t>(1, bitsPerPixel / 8);
    // Rows are padded to whole bytes: 5 pixels of 2 bits are 10 bits and take 2 bytes.
    const std::size_t stride = (bitsPerPixel * out.width + 7) / 8;
    // Each row is preceded by one byte naming its filter.
    std::vector<std::uint8_t> raw((stride + 1) * out.height);
    uLongf rawSize = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()),
              Z_OK);
    EXPECT_EQ(rawSize, raw.size());
    std::vector<std::uint8_t> rows(stride * out.height, 0);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        const std::uint8_t filter = raw[y * (stride + 1)];
        EXPECT_LE(filter, 4);
        for (std::size_t i = 0; i < stride; ++i) {
            // a is the byte to the left, b the one above and c the one above left, all already
            // unfiltered, so the loops must run top down and left to right. Neighbours outside the
            // picture count as 0.
            const int a = i >= step ? rows[y * stride + i - step] : 0;
            const int b = y ? rows[(y - 1) * stride + i] : 0;
            const int c = i >= step && y ? rows[(y - 1) * stride + i - step] : 0;
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            // Indexed by filter number: none, left, above, average and Paeth. Paeth picks the
            // neighbour closest to a + b - c, ties going to a and then b: for a 10, b 20, c 12 the
            // estimate is 18 and b is chosen.
            const int predictor[5] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
            // The sum wraps modulo 256 as the format requires: 250 + 10 gives 4. An unknown filter
            // is treated as none to keep the index inside the table.
            rows[y * stride + i] =
                static_cast<std::uint8_t>(raw[y * (stride + 1) + 1 + i] + predictor[filter > 4 ? 0 : filter]);
        }
    }
    if (!out.paletted) {
        out.pixels = std::move(rows);
        return out;
    }
    const std::size_t channels = static_cast<std::size_t>(out.channels);
    out.pixels.assign(channels * out.width * out.height, 0);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        for (std::uint32_t x = 0; x < out.width; ++x) {
            const std::size_t bit = static_cast<std::size_t>(x) * out.bitDepth;
            // Indices are packed from the high bits down. At 2 bits, pixel 5 starts at bit 10,
            // which is byte 1 shifted right by 4 and masked with 3.
            const unsigned index =
                (rows[y * stride + bit / 8] >> (8 - out.bitDepth - bit % 8)) & ((1u << out.bitDepth) - 1);
            EXPECT_LT(3 * index, palette.size()) << "index past the palette";
            // The failed check above does not stop the loop, so the pixel is skipped and stays
            // zero.
            if (3 * index >= palette.size()) continue;
            std::uint8_t* pixel = &out.pixels[(static_cast<std::size_t>(y) * out.width + x) * channels];
            for (int k = 0; k < 3; ++k) pixel[k] = static_cast<std::uint8_t>(palette[3 * index + k]);
            if (channels == 4) pixel[3] = index < opacities.size() ? static_cast<std::uint8_t>(opacities[index]) : 255;
        }
    }
    return out;
}

inline DecodedPng decodePng(const std::vector<std::uint8_t>& png) {
    return decodePng(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

}  // namespace quillmark::test
