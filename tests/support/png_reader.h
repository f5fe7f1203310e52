#pragma once
// A small independent PNG reader for tests of 8-bit RGB and RGBA pictures: it checks every chunk's
// CRC, inflates and unfilters, and reports what does not hold as test failures.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::test {

struct DecodedPng {
    std::uint32_t width = 0, height = 0;
    int channels = 0;                  // 3 RGB, 4 RGBA
    int idatChunks = 0;
    std::vector<std::uint8_t> pixels;  // top row first, channels bytes per pixel
};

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
    std::size_t at = 8;
    bool ended = false;
    while (at + 12 <= png.size()) {
        const std::uint32_t length = pngBigEndian(png, at);
        const std::string_view type = png.substr(at + 4, 4);
        const std::string_view data = png.substr(at + 8, length);
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4);
        EXPECT_EQ(crc, pngBigEndian(png, at + 8 + length)) << type;
        if (type == "IHDR") {
            out.width = pngBigEndian(data, 0);
            out.height = pngBigEndian(data, 4);
            EXPECT_EQ(data[8], 8) << "bits per channel";
            EXPECT_TRUE(data[9] == 2 || data[9] == 6) << "colour type " << int(data[9]);
            out.channels = data[9] == 6 ? 4 : 3;
            EXPECT_EQ(data.substr(10), std::string_view("\x00\x00\x00", 3));
        } else if (type == "IDAT") {
            compressed += data;
            ++out.idatChunks;
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(at, png.size());
    if (out.channels == 0) return out;
    const std::size_t step = static_cast<std::size_t>(out.channels);
    const std::size_t stride = step * out.width;
    std::vector<std::uint8_t> raw((stride + 1) * out.height);
    uLongf rawSize = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()),
              Z_OK);
    EXPECT_EQ(rawSize, raw.size());
    out.pixels.assign(stride * out.height, 0);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        const std::uint8_t filter = raw[y * (stride + 1)];
        EXPECT_LE(filter, 4);
        for (std::size_t i = 0; i < stride; ++i) {
            const int a = i >= step ? out.pixels[y * stride + i - step] : 0;
            const int b = y ? out.pixels[(y - 1) * stride + i] : 0;
            const int c = i >= step && y ? out.pixels[(y - 1) * stride + i - step] : 0;
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            const int predictor[5] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
            out.pixels[y * stride + i] =
                static_cast<std::uint8_t>(raw[y * (stride + 1) + 1 + i] + predictor[filter > 4 ? 0 : filter]);
        }
    }
    return out;
}

inline DecodedPng decodePng(const std::vector<std::uint8_t>& png) {
    return decodePng(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

}  // namespace quillmark::test
