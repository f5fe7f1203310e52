/*
 * Encodes bitmaps as PNG and decodes them again with the test reader, comparing pixel by pixel.
 * Pixel data reaches the encoder through a BitmapView, which is either filled by parseBitmap from
 * a header with pixels behind it or set up by hand. The encoder hands its output to a callback in
 * pieces, which the tests join into one string. Throughout, the source holds blue, green, red and
 * a fourth byte, usually bottom row first, while the decoded picture holds red, green, blue and
 * perhaps alpha, top row first.
 */
#include "records/png_encoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/support/png_reader.h"

namespace quillmark {
namespace {

// Picture data as a record carries it: header, then blue, green, red, 0 per pixel, bottom row first.
std::vector<std::uint8_t> bitmapData(int width, int height, std::uint32_t seed) {
    // The header takes 40 bytes and each pixel four, so rows need no padding: a 3 x 5 picture has
    // 40 + 60 = 100 bytes.
    std::vector<std::uint8_t> data(40 + 4 * static_cast<std::size_t>(width * height), 0);
    // Writes a 32-bit value with its lowest byte first, the byte order of bitmap headers.
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) data[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(0, 40);
    put(4, static_cast<std::uint32_t>(width));
    put(8, static_cast<std::uint32_t>(height));
    // Two 16-bit fields in one word: one plane in the low half and 32 bits per pixel (0x20) in the
    // high half.
    put(12, 0x00200001);
    std::mt19937 random(seed);
    for (std::size_t p = 40; p < data.size(); p += 4) {
        // Smooth areas with noise, so every row filter gets its turn.
        std::size_t pixel = (p - 40) / 4;
        // A seed of 0 leaves out the noise and gives a fixed red, so those pictures are fully
        // regular. Other seeds repeat the same picture on every run, because the generator starts
        // from the seed.
        data[p] = static_cast<std::uint8_t>(pixel * 3 + (seed ? random() % 7 : 0));
        data[p + 1] = static_cast<std::uint8_t>(pixel / static_cast<std::size_t>(width));
        data[p + 2] = static_cast<std::uint8_t>(seed ? random() : 200);
        data[p + 3] = static_cast<std::uint8_t>(pixel * 5);  // an opacity for the cases that use one
    }
    return data;
}

TEST(PngEncoderTest, PicturesComeBackPixelForPixelTopRowFirst) {
    struct Case {
        int width, height;
        std::uint32_t seed;
        bool alpha;
    } cases[] = {{1, 1, 0, false}, {2, 2, 0, false}, {3, 5, 1, false}, {17, 4, 2, false}, {400, 300, 3, false},
                 {1, 1, 0, true},  {3, 5, 1, true},  {17, 4, 2, true}, {40, 30, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.alpha ? " with alpha" : ""));
        std::vector<std::uint8_t> data = bitmapData(c.width, c.height, c.seed);
        BitmapView view;
        std::string reason;
        ASSERT_TRUE(parseBitmap(data.data(), data.size(), view, &reason)) << reason;
        // Set by hand after parsing, so the same data serves both kinds of case: with the flag the
        // fourth byte is compared as opacity, without it the byte is ignored.
        view.alpha = c.alpha;
        std::string png;
        ASSERT_TRUE(encodeBitmapAsPng(view, [&](std::string_view bytes) { png.append(bytes); }));
        test::DecodedPng decoded = test::decodePng(png);
        ASSERT_EQ(decoded.width, static_cast<std::uint32_t>(c.width));
        ASSERT_EQ(decoded.height, static_cast<std::uint32_t>(c.height));
        ASSERT_EQ(decoded.channels, c.alpha ? 4 : 3);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // Turns the row order round: in a picture five rows high, decoded row 0 is stored
                // row 4. The two index swaps below do the same for blue and red.
                const std::uint8_t* source = data.data() + 40 + 4 * ((c.height - 1 - y) * c.width + x);
                const std::uint8_t* rgb = decoded.pixels.data() + decoded.channels * (y * c.width + x);
                ASSERT_EQ(rgb[0], source[2]) << x << "," << y;
                ASSERT_EQ(rgb[1], source[1]);
                ASSERT_EQ(rgb[2], source[0]);
                if (c.alpha) {
                    ASSERT_EQ(rgb[3], source[3]);
                }
            }
        }
        // 400 x 300 pixels at three bytes make 360000 bytes, and the random red keeps them from
        // compressing to next to nothing.
        if (c.width == 400) {
            EXPECT_GT(decoded.idatChunks, 1) << "large pictures stream in several chunks";
        }
    }
}

// A view of part of a larger buffer: the stride steps over the columns left out.
// A picture of few colours (a stencil, a black-and-white scan) becomes palette indices of the
// fewest bits, its see-through colours in the transparency entries; one of more colours stays RGB.
TEST(PngEncoderTest, FewColoursBecomeAPaletteOfTheFewestBits) {
    struct Case {
        int colours;
        // The counts sit on both sides of each limit: 2 colours fit one bit, 4 fit two, 16 fit
        // four and 256 fit eight, while 257 no longer fit a palette.
        bool alpha;
        int bitDepth;  // 0: not a palette picture
    } cases[] = {{1, false, 1}, {2, false, 1}, {2, true, 1}, {3, false, 2}, {4, true, 2}, {5, false, 4},
                 {16, false, 4}, {17, true, 8}, {256, false, 8}, {257, false, 0}, {257, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.colours) + " colours" + (c.alpha ? " with alpha" : ""));
        // At one bit per pixel, 37 pixels fill four bytes and five bits of a fifth. The height
        // grows with the colours so that each one finds room: 257 give 257 / 37 + 3 = 9 rows, or
        // 333 pixels.
        const int width = 37, height = c.colours / width + 3;  // rows that end inside a byte
        std::vector<std::uint8_t> pixels(4 * static_cast<std::size_t>(width * height));
        for (int i = 0; i < width * height; ++i) {
            // 7 shares no factor with any count in the table, so stepping by it visits each colour
            // before one repeats.
            const int colour = (i * 7) % c.colours;  // every colour, not in order
            pixels[4 * i] = static_cast<std::uint8_t>(colour);
            // Blue alone can tell 256 colours apart; colour 256 has blue 0 again and differs from
            // colour 0 by its green of 1.
            pixels[4 * i + 1] = static_cast<std::uint8_t>(colour >> 8);
            pixels[4 * i + 2] = 99;
            // Opacity depends on the colour alone, so it adds no further palette entries. Colours
            // 0, 3, 6 and so on are see-through.
            pixels[4 * i + 3] = c.alpha ? static_cast<std::uint8_t>(colour % 3 == 0 ? 0 : 255) : 0;
        }
        BitmapView view;
        // This view is built without a header, top row first, over rows that lie packed one after
        // another; the stride keeps its default.
        view.width = width;
        view.height = height;
        view.bottomUp = false;
        view.alpha = c.alpha;
        view.pixels = pixels.data();
        std::string png;
        ASSERT_TRUE(encodeBitmapAsPng(view, [&](std::string_view bytes) { png.append(bytes); }));
        const test::DecodedPng decoded = test::decodePng(png);
        EXPECT_EQ(decoded.paletted, c.bitDepth != 0);
        if (c.bitDepth != 0) {
            EXPECT_EQ(decoded.bitDepth, c.bitDepth);
        }
        ASSERT_EQ(decoded.channels, c.alpha ? 4 : 3);
        ASSERT_EQ(decoded.pixels.size(), static_cast<std::size_t>(decoded.channels) * width * height);
        for (int i = 0; i < width * height; ++i) {
            const std::uint8_t* got = decoded.pixels.data() + decoded.channels * i;
            // Colour is compared for see-through pixels too, so the encoder may not drop it where
            // the opacity is 0.
            ASSERT_EQ(got[0], 99) << i;
            ASSERT_EQ(got[1], pixels[4 * i + 1]) << i;
            ASSERT_EQ(got[2], pixels[4 * i]) << i;
            if (c.alpha) {
                ASSERT_EQ(got[3], pixels[4 * i + 3]) << i;
            }
        }
    }
}

TEST(PngEncoderTest, AViewWithAStrideEncodesOnlyItsPart) {
    std::vector<std::uint8_t> data = bitmapData(5, 4, 1);
    BitmapView view;
    ASSERT_TRUE(parseBitmap(data.data(), data.size(), view, nullptr));
    view.width = 2;
    view.height = 3;
    // Counted in bytes: a full stored row of five pixels takes 20, although the view shows two of
    // them.
    view.stride = 4 * 5;
    // Skips one row of five pixels and one more pixel, 24 bytes in all. The view is still
    // bottom-up, so its top row is stored row 3.
    view.pixels += 4 * (5 + 1);  // from stored row 1, column 1
    std::string png;
    ASSERT_TRUE(encodeBitmapAsPng(view, [&](std::string_view bytes) { png.append(bytes); }));
    const test::DecodedPng decoded = test::decodePng(png);
    ASSERT_EQ(decoded.width, 2u);
    ASSERT_EQ(decoded.height, 3u);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 2; ++x) {
            const std::uint8_t* source = data.data() + 40 + 4 * ((3 - y) * 5 + 1 + x);  // stored rows 3, 2, 1
            EXPECT_EQ(decoded.pixels[3 * (y * 2 + x)], source[2]) << x << "," << y;
            EXPECT_EQ(decoded.pixels[3 * (y * 2 + x) + 2], source[0]) << x << "," << y;
        }
    }
}

TEST(PngEncoderTest, DamagedBitmapHeadersAreRefusedWithAReason) {
    std::vector<std::uint8_t> good = bitmapData(2, 2, 0);
    // Copies the good bitmap and overwrites one header word, so each case differs from valid data
    // in a single field.
    auto withWord = [&](std::size_t at, std::uint32_t value) {
        std::vector<std::uint8_t> copy = good;
        for (int i = 0; i < 4; ++i) copy[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        return copy;
    };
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
    // The sign only tells the row order; the view carries the height as a positive 2.
    EXPECT_EQ(view.height, 2u);
}

}  // namespace
}  // namespace quillmark
