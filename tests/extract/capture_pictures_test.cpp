#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "tests/extract/capture_fixture.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/sample_jpegs.h"

namespace quillmark {
namespace {

using test::ExtractedPage;

// One page drawing image Im1 with the content.
std::string imagePage(const test::PdfImageSpec& image, const std::string& content,
                      const test::PdfRect& mediaBox = {0, 0, 612, 792}) {
    test::PdfBuilder pdf;
    test::PdfPage page;
    page.mediaBox = mediaBox;
    page.xObjects = {{"Im1", pdf.addImage(image)}};
    page.fonts = {{"F1", pdf.addStandardFont("Helvetica")}};
    page.content = content;
    pdf.addPage(page);
    return pdf.build();
}

// Pixel (x, row) of a Picture as 0xRRGGBB, rows counted in memory order (row 0 at the bottom).
std::uint32_t pixel(const Picture& picture, int x, int row) {
    const std::size_t at = (std::size_t(row) * picture.info.header.biWidth + x) * 4;
    return std::uint32_t(picture.pixels[at + 2]) << 16 | std::uint32_t(picture.pixels[at + 1]) << 8 |
           picture.pixels[at];
}

// The opacity byte of the same pixel.
int opacity(const Picture& picture, int x, int row) {
    return picture.pixels[(std::size_t(row) * picture.info.header.biWidth + x) * 4 + 3];
}

test::PdfImageSpec rgbImage(int width, int height, std::string data) {
    test::PdfImageSpec spec;
    spec.width = width;
    spec.height = height;
    spec.data = std::move(data);
    return spec;
}

TEST(CapturePicturesTest, ImagesKeepTheirSamplesAndLandOnThePage) {
    // Row 0 (top): red, white; row 1: black, blue.
    const std::string data("\xFF\x00\x00\xFF\xFF\xFF\x00\x00\x00\x00\x00\xFF", 12);
    struct Case {
        std::string name;
        std::string matrix;
        std::int32_t x, y, width, height;
        // Buffer rows bottom first: {row 0 pixel 0, row 0 pixel 1, row 1 pixel 0, row 1 pixel 1}.
        std::vector<std::uint32_t> pixels;
    };
    const std::vector<Case> cases{
        {"upright", "100 0 0 50 72 692", 72, 50, 100, 50, {0x000000, 0x0000FF, 0xFF0000, 0xFFFFFA}},
        {"mirrored", "-100 0 0 50 172 692", 72, 50, 100, 50, {0x0000FF, 0x000000, 0xFFFFFA, 0xFF0000}},
        {"upside down", "100 0 0 -50 72 742", 72, 50, 100, 50, {0xFF0000, 0xFFFFFA, 0x000000, 0x0000FF}},
        // Edges at x -20 and 99 after rounding: the whole grid squeezed into the visible part.
        {"partly left of the page", "120 0 0 20 -20.6 700", 0, 72, 99, 20, {0x000000, 0x0000FF, 0xFF0000, 0xFFFFFA}},
        {"past the bottom", "100 0 0 50 72 -10", 72, 752, 100, 40, {0x000000, 0x0000FF, 0xFF0000, 0xFFFFFA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtractedPage page(imagePage(rgbImage(2, 2, data), "q " + c.matrix + " cm /Im1 Do Q"));
        ASSERT_TRUE(page.ok());
        const auto pictures = page.pictures();
        ASSERT_EQ(pictures.size(), 1u);
        const Picture& picture = *pictures[0];
        EXPECT_EQ(picture.x, c.x);
        EXPECT_EQ(picture.y, c.y);
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        EXPECT_EQ(picture.info.header.biWidth, 2);
        EXPECT_EQ(picture.info.header.biHeight, 2);
        EXPECT_EQ(picture.info.header.biBitCount, 32);
        EXPECT_EQ(picture.pixels.size(), 16u);
        EXPECT_EQ((std::vector<std::uint32_t>{pixel(picture, 0, 0), pixel(picture, 1, 0), pixel(picture, 0, 1),
                                              pixel(picture, 1, 1)}),
                  c.pixels);
        EXPECT_EQ(picture.info.palette[0].red, 255);
        EXPECT_EQ(picture.info.palette[1].red, 0);  // black for images
        EXPECT_EQ(picture.attachedTextFlag, 0);
    }
}

TEST(CapturePicturesTest, PixelCountFollowsTheSamplesNotThePage) {
    test::PdfImageSpec grey;
    grey.width = 10;
    grey.height = 20;
    grey.colourSpace = "DeviceGray";
    grey.data = std::string(200, '\x80');
    ExtractedPage page(imagePage(grey, "q 500 0 0 700 50 50 cm /Im1 Do Q"));
    ASSERT_TRUE(page.ok());
    const auto pictures = page.pictures();
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0]->pixels.size(), 800u);
    EXPECT_EQ(pixel(*pictures[0], 3, 7), 0x808080u);
}

TEST(CapturePicturesTest, OffPageImagesRecordNothingAndInlineDataIsConsumed) {
    test::PdfImageSpec image;
    image.width = 16;
    image.height = 1;
    image.colourSpace = "DeviceGray";
    image.data = std::string(16, '\x10');
    for (const std::string matrix : {"100 0 0 50 700 100", "100 0 0 50 -300 100", "100 0 0 50 72 900"}) {
        SCOPED_TRACE(matrix);
        ExtractedPage page(imagePage(image, "q " + matrix + " cm /Im1 Do Q"));
        ASSERT_TRUE(page.ok());
        EXPECT_TRUE(page.pictures().empty());
    }
    // Inline data that looks like content: it must be read as image data, not as operators.
    image.data = "EI 0 0 m 1 1 l S";
    ExtractedPage page(imagePage(image, "q 100 0 0 50 700 100 cm " + test::inlineImage(image) +
                                            " Q BT /F1 12 Tf 72 700 Td (After) Tj ET"));
    ASSERT_TRUE(page.ok());
    EXPECT_TRUE(page.pictures().empty());
    EXPECT_TRUE(page.lines().empty());
    EXPECT_EQ(page.joinedText(), "After");
}

TEST(CapturePicturesTest, ColourKeyedSamples) {
    struct Case {
        std::string mask;
        std::vector<std::uint32_t> pixels;  // samples 0, 5, 10, 11 in a row
    };
    const std::vector<Case> cases{
        {"[0 0]", {0xFAFFFF, 0x050505, 0x0A0A0A, 0x0B0B0B}},
        {"[0 10]", {0xFAFFFF, 0xFAFFFF, 0xFAFFFF, 0x0B0B0B}},
    };
    // Samples inside the key are see-through, the others opaque.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        test::PdfImageSpec grey;
        grey.width = 4;
        grey.height = 1;
        grey.colourSpace = "DeviceGray";
        grey.data = std::string("\x00\x05\x0A\x0B", 4);
        grey.mask = c.mask;
        ExtractedPage page(imagePage(grey, "q 40 0 0 10 72 700 cm /Im1 Do Q"));
        ASSERT_TRUE(page.ok());
        const auto pictures = page.pictures();
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_TRUE(pictures[0]->alpha);
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(pixel(*pictures[0], x, 0), c.pixels[x]) << x;
            EXPECT_EQ(opacity(*pictures[0], x, 0), c.pixels[x] == 0xFAFFFF ? 0 : 255) << x;
        }
    }
}

// A masked image keeps its own colours and takes the mask's coverage as its opacity; a mask of
// another size than the image is sampled at the same relative place.
TEST(CapturePicturesTest, MaskedImagesTakeTheirMaskAsOpacity) {
    const std::string redBlue("\xFF\x00\x00\x00\x00\xFF", 6);  // one row: red, blue
    struct Case {
        std::string name;
        test::PdfImageSpec image;
        test::PdfImageSpec mask;
        bool soft = true;  // /SMask, else an explicit /Mask
        std::string matrix = "40 0 0 10 72 700";
        std::vector<std::uint32_t> pixels;  // buffer order, bottom row first
        std::vector<int> opacities;         // the same order
    };
    auto grey = [](int width, int height, std::string data) {
        test::PdfImageSpec spec;
        spec.width = width;
        spec.height = height;
        spec.colourSpace = "DeviceGray";
        spec.data = std::move(data);
        return spec;
    };
    auto stencil = [](std::string data, std::string decode) {
        test::PdfImageSpec spec;
        spec.width = 2;
        spec.height = 1;
        spec.imageMask = true;
        spec.data = std::move(data);
        spec.decode = std::move(decode);
        return spec;
    };
    const std::string blackRedRows("\x00\x00\x00\xFF\x00\x00", 6);  // one column: black above red
    const std::vector<Case> cases{
        {"soft mask: shown, hidden", rgbImage(2, 1, redBlue), grey(2, 1, std::string("\xFF\x00", 2)), true,
         "40 0 0 10 72 700", {0xFF0000, 0x0000FF}, {255, 0}},
        {"soft mask: half of black is half opaque", rgbImage(1, 1, std::string(3, '\0')), grey(1, 1, "\x80"), true,
         "40 0 0 10 72 700", {0x000000}, {128}},
        // The picture takes the finer grid of its mask, which keeps its detail.
        {"soft mask finer than the image", rgbImage(2, 1, redBlue),
         grey(4, 2, std::string("\xFF\x00\x00\x00\xFF\xFF\xFF\x00", 8)), true, "40 0 0 10 72 700",
         {0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF},
         {255, 255, 255, 0, 255, 0, 0, 0}},
        {"soft mask finer than the image (upside down)", rgbImage(2, 1, redBlue),
         grey(4, 2, std::string("\xFF\x00\x00\x00\xFF\xFF\xFF\x00", 8)), true, "40 0 0 -10 72 710",
         {0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF},
         {255, 0, 0, 0, 255, 255, 255, 0}},
        {"soft mask rows follow the image rows (upright)", rgbImage(1, 2, blackRedRows),
         grey(1, 2, std::string("\x00\xFF", 2)), true, "40 0 0 10 72 700", {0xFF0000, 0x000000}, {255, 0}},
        {"soft mask rows follow the image rows (upside down)", rgbImage(1, 2, blackRedRows),
         grey(1, 2, std::string("\x00\xFF", 2)), true, "40 0 0 -10 72 710", {0x000000, 0xFF0000}, {0, 255}},
        {"explicit mask: a 1 sample hides", rgbImage(2, 1, redBlue), stencil("\x40", ""), false,
         "40 0 0 10 72 700", {0xFF0000, 0x0000FF}, {255, 0}},
        {"explicit mask with its decode reversed: a 1 sample shows", rgbImage(2, 1, redBlue),
         stencil("\x40", "[1 0]"), false, "40 0 0 10 72 700", {0xFF0000, 0x0000FF}, {0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::PdfBuilder pdf;
        const int mask = pdf.addImage(c.mask);
        test::PdfImageSpec image = c.image;
        image.extraEntries = std::string(c.soft ? "/SMask " : "/Mask ") + std::to_string(mask) + " 0 R";
        test::PdfPage page;
        page.xObjects = {{"Im1", pdf.addImage(image)}};
        page.content = "q " + c.matrix + " cm /Im1 Do Q";
        pdf.addPage(page);
        ExtractedPage extracted(pdf.build());
        ASSERT_TRUE(extracted.ok());
        const auto pictures = extracted.pictures();
        ASSERT_EQ(pictures.size(), 1u) << "the mask is not a picture of its own";
        const Picture& picture = *pictures[0];
        EXPECT_TRUE(picture.alpha);
        std::vector<std::uint32_t> pixels;
        std::vector<int> opacities;
        for (int row = 0; row < picture.info.header.biHeight; ++row) {
            for (int x = 0; x < picture.info.header.biWidth; ++x) {
                pixels.push_back(pixel(picture, x, row));
                opacities.push_back(opacity(picture, x, row));
            }
        }
        EXPECT_EQ(pixels, c.pixels);
        EXPECT_EQ(opacities, c.opacities);
    }
}

TEST(CapturePicturesTest, StencilMasksArePaintedTurnedAndFlipped) {
    // 3 x 2 mask; sample 0 paints (no Decode): row 0 = P.P, row 1 = PP.
    test::PdfImageSpec mask;
    mask.imageMask = true;
    mask.width = 3;
    mask.height = 2;
    mask.data = std::string("\x5F\x3F", 2);
    struct Case {
        std::string name;
        std::string content;
        std::int32_t biWidth, biHeight;
        std::uint32_t paint;        // 0xRRGGBB as painted pixels are stored
        std::string rowsTopFirst;   // P painted, . white
        std::int32_t x, y, width, height;
    };
    const std::vector<Case> cases{
        {"upright black", "0 g q 30 0 0 20 100 100 cm /Im1 Do Q", 3, 2, 0x000000, "P.P/PP./", 100, 672, 30, 20},
        {"white paint is shifted", "1 g q 30 0 0 20 100 100 cm /Im1 Do Q", 3, 2, 0xFFFFF0, "P.P/PP./", 100, 672, 30, 20},
        // Unturned masks always show their first sample row at the top.
        {"upside down", "1 0 0 rg q 30 0 0 -20 100 120 cm /Im1 Do Q", 3, 2, 0xFF0000, "P.P/PP./", 100, 673, 30, 20},
        // Sample rows become columns: the first at the left, read bottom to top.
        {"quarter turn", "0 g q 0 30 -20 0 300 400 cm /Im1 Do Q", 2, 3, 0x000000, "P./.P/PP/", 280, 363, 20, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtractedPage page(imagePage(mask, c.content));
        ASSERT_TRUE(page.ok());
        const auto pictures = page.pictures();
        ASSERT_EQ(pictures.size(), 1u);
        const Picture& picture = *pictures[0];
        ASSERT_EQ(picture.info.header.biWidth, c.biWidth);
        ASSERT_EQ(picture.info.header.biHeight, c.biHeight);
        const RgbQuad& palette = picture.info.palette[1];
        EXPECT_EQ(std::uint32_t(palette.red) << 16 | std::uint32_t(palette.green) << 8 | palette.blue, c.paint);
        // Painted pixels are opaque, the others white and see-through.
        EXPECT_TRUE(picture.alpha);
        std::string rows;
        for (int row = c.biHeight - 1; row >= 0; --row) {
            for (int x = 0; x < c.biWidth; ++x) {
                const std::uint32_t value = pixel(picture, x, row);
                const int shown = opacity(picture, x, row);
                rows += value == c.paint && shown == 255 ? 'P' : value == 0xFFFFFF && shown == 0 ? '.' : '?';
            }
            rows += '/';
        }
        EXPECT_EQ(rows, c.rowsTopFirst);
        EXPECT_EQ(picture.x, c.x);
        EXPECT_EQ(picture.y, c.y);
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
    }
}

std::string bytesOf(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string hexOf(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::uint8_t byte : bytes) {
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out + ">";
}

// A JPEG image the PDF draws upright and whole, unmasked, in grey or RGB, is kept as the PDF's
// own bytes; anything that needs its pixels changed is decoded as before.
TEST(CapturePicturesTest, JpegImagesStayTheirOwnBytesWhereNothingChangesThem) {
    struct Case {
        std::string name;
        test::PdfImageSpec image;
        std::string content;  // draws /Im1, or an inline image
        bool keptAsJpeg;
        std::uint32_t leftPixel = 0;  // decoded: the colour of the left column's middle, 0xRRGGBB
    };
    auto jpegImage = [](const std::vector<std::uint8_t>& jpeg, int width, int height, std::string space,
                        std::string extra = "") {
        test::PdfImageSpec spec;
        spec.width = width;
        spec.height = height;
        spec.colourSpace = std::move(space);
        spec.data = bytesOf(jpeg);
        spec.extraEntries = "/Filter /DCTDecode " + extra;
        return spec;
    };
    const test::PdfImageSpec redBlue = jpegImage(test::kRedBlueJpeg, 16, 8, "DeviceRGB");
    const test::PdfImageSpec grey = jpegImage(test::kGreyJpeg, 8, 8, "DeviceGray");
    test::PdfImageSpec hexUnder = redBlue;
    hexUnder.data = hexOf(test::kRedBlueJpeg);
    hexUnder.extraEntries = "/Filter [/ASCIIHexDecode /DCTDecode]";
    test::PdfImageSpec dctInArray = redBlue;
    dctInArray.extraEntries = "/Filter [/DCTDecode]";
    test::PdfImageSpec inlineRedBlue = redBlue;
    inlineRedBlue.extraEntries = "/F /DCT";
    const std::string upright = "q 160 0 0 80 100 500 cm /Im1 Do Q";
    const std::vector<Case> cases{
        {"upright RGB", redBlue, upright, true},
        {"upright grey", grey, "q 80 0 0 80 100 500 cm /Im1 Do Q", true},
        {"filter given as a one-entry array", dctInArray, upright, true},
        {"mirrored", redBlue, "q -160 0 0 80 260 500 cm /Im1 Do Q", false, 0x0000FF},
        {"upside down", redBlue, "q 160 0 0 -80 100 580 cm /Im1 Do Q", false, 0xFF0000},
        {"turned a quarter", redBlue, "q 0 160 -80 0 300 400 cm /Im1 Do Q", false},
        {"inverting decode array", jpegImage(test::kRedBlueJpeg, 16, 8, "DeviceRGB", "/Decode [1 0 1 0 1 0]"), upright,
         false, 0x00FFFF},
        {"colour transform stated", jpegImage(test::kRedBlueJpeg, 16, 8, "DeviceRGB", "/DecodeParms << /ColorTransform 1 >>"),
         upright, false, 0xFF0000},
        {"another filter under the DCT filter", hexUnder, upright, false, 0xFF0000},
        {"an image of another size than its JPEG", jpegImage(test::kRedBlueJpeg, 16, 4, "DeviceRGB"), upright, false},
        {"colour key", jpegImage(test::kRedBlueJpeg, 16, 8, "DeviceRGB", "/Mask [0 10 0 10 0 10]"), upright, false,
         0xFF0000},
        {"inline", redBlue, "q 160 0 0 80 100 500 cm " + test::inlineImage(inlineRedBlue) + " Q", false, 0xFF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtractedPage page(imagePage(c.image, c.content));
        ASSERT_TRUE(page.ok());
        const auto pictures = page.pictures();
        ASSERT_EQ(pictures.size(), 1u);
        const Picture& picture = *pictures[0];
        if (c.keptAsJpeg) {
            EXPECT_EQ(bytesOf(picture.jpeg), c.image.data);
            EXPECT_TRUE(picture.pixels.empty());
            EXPECT_EQ(picture.info.header.biWidth, c.image.width);
            EXPECT_EQ(picture.info.header.biHeight, c.image.height);
            EXPECT_EQ(std::tie(picture.x, picture.y), std::make_tuple(100, 212));
            continue;
        }
        EXPECT_TRUE(picture.jpeg.empty());
        const int width = picture.info.header.biWidth, height = picture.info.header.biHeight;
        ASSERT_EQ(picture.pixels.size(), std::size_t(4 * width * height));
        if (c.leftPixel != 0) {
            const std::uint32_t left = pixel(picture, 0, height / 2);
            for (int shift : {0, 8, 16}) {
                EXPECT_NEAR(int(left >> shift & 0xFF), int(c.leftPixel >> shift & 0xFF), 24) << std::hex << left;
            }
        }
    }
}

// A soft-masked JPEG image needs its mask in its pixels: it is decoded.
TEST(CapturePicturesTest, MaskedJpegImagesAreDecoded) {
    test::PdfBuilder pdf;
    test::PdfImageSpec mask;
    mask.width = 1;
    mask.height = 1;
    mask.colourSpace = "DeviceGray";
    mask.data = "\x80";
    test::PdfImageSpec image;
    image.width = 16;
    image.height = 8;
    image.data = bytesOf(test::kRedBlueJpeg);
    image.extraEntries = "/Filter /DCTDecode /SMask " + std::to_string(pdf.addImage(mask)) + " 0 R";
    test::PdfPage page;
    page.xObjects = {{"Im1", pdf.addImage(image)}};
    page.content = "q 160 0 0 80 100 500 cm /Im1 Do Q";
    pdf.addPage(page);
    ExtractedPage extracted(pdf.build());
    ASSERT_TRUE(extracted.ok());
    const auto pictures = extracted.pictures();
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_TRUE(pictures[0]->jpeg.empty());
    EXPECT_TRUE(pictures[0]->alpha);
    EXPECT_EQ(opacity(*pictures[0], 0, 0), 128);
}

// The 16 x 8 red and blue JPEG as an image the PDF keeps in DCT form.
test::PdfImageSpec redBlueJpegImage() {
    test::PdfImageSpec jpeg;
    jpeg.width = 16;
    jpeg.height = 8;
    jpeg.data = bytesOf(test::kRedBlueJpeg);
    jpeg.extraEntries = "/Filter /DCTDecode";
    return jpeg;
}

// The clip in force when a picture is drawn: the part of the picture that shows is noted, a JPEG
// that is cut is decoded, and a picture the clip hides is not captured at all.
TEST(CapturePicturesTest, TheClipInForceCutsPictures) {
    const test::PdfImageSpec jpeg = redBlueJpegImage();
    struct Case {
        std::string name;
        std::string clip;  // a clip path before the picture, in PDF space
        bool captured;
        std::optional<PictureCrop> visible;
    };
    // The picture covers x 100..260, y (device) 212..292.
    const std::vector<Case> cases{
        {"no clip", "", true, std::nullopt},
        {"a clip around the picture", "90 490 200 100 re W n", true, std::nullopt},
        {"the left half", "100 500 80 80 re W n", true, PictureCrop{100, 212, 180, 292}},
        {"the top half of the left half", "100 540 80 40 re W n", true, PictureCrop{100, 212, 180, 252}},
        {"a clip beside the picture", "300 500 80 80 re W n", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtractedPage page(imagePage(jpeg, "q " + c.clip + " q 160 0 0 80 100 500 cm /Im1 Do Q Q"));
        ASSERT_TRUE(page.ok());
        const auto pictures = page.pictures();
        ASSERT_EQ(pictures.size(), c.captured ? 1u : 0u);
        if (!c.captured) continue;
        const Picture& picture = *pictures[0];
        ASSERT_EQ(picture.visible.has_value(), c.visible.has_value());
        if (!c.visible) {
            EXPECT_FALSE(picture.jpeg.empty());
            continue;
        }
        EXPECT_EQ(std::tie(picture.visible->left, picture.visible->top, picture.visible->right, picture.visible->bottom),
                  std::tie(c.visible->left, c.visible->top, c.visible->right, c.visible->bottom));
        EXPECT_TRUE(picture.jpeg.empty()) << "a cut JPEG is decoded";
        EXPECT_EQ(picture.pixels.size(), 16u * 8u * 4u);
    }
}

// A clip that is not a rectangle cuts the picture through its opacity, at the page's resolution
// where the picture has fewer pixels; a rectangle drawn as a path still only crops.
TEST(CapturePicturesTest, AClipOfAnotherShapeCutsThePictureThroughItsOpacity) {
    const test::PdfImageSpec jpeg = redBlueJpegImage();
    const std::string stencilBits(8 * 2, '\0');  // every sample paints
    test::PdfImageSpec stencil;
    stencil.width = 16;
    stencil.height = 8;
    stencil.bitsPerComponent = 1;
    stencil.imageMask = true;
    stencil.colourSpace = "";
    stencil.data = stencilBits;
    using Points = std::vector<std::pair<int, int>>;  // device (x, y)
    struct Case {
        std::string name;
        test::PdfImageSpec image;
        std::string clip;
        bool shaped;
        Points open, shut;  // where the picture shows and where the clip hides it
    };
    // The picture covers x 100..260, y (device) 212..292; the triangle keeps its lower left half,
    // (170, 260) lies just inside its slanted edge and (190, 240) just outside.
    const std::string triangle = "100 500 m 260 500 l 100 580 l h W n";
    const Points insideTriangle{{110, 285}, {170, 260}}, outsideTriangle{{250, 220}, {190, 240}};
    const std::vector<Case> cases{
        {"a rectangle drawn as a path", jpeg, "100 500 m 260 500 l 260 580 l 100 580 l h W n", false, {}, {}},
        {"a triangle over an image", jpeg, triangle, true, insideTriangle, outsideTriangle},
        {"a triangle over a stencil", stencil, "0 g " + triangle, true, insideTriangle, outsideTriangle},
        {"an even-odd ring", jpeg,
         "120 510 m 240 510 l 240 570 l 120 570 l h 150 530 m 210 530 l 210 550 l 150 550 l h W* n", true,
         {{130, 240}}, {{180, 252}, {250, 240}}},
        {"two separate squares in one path", jpeg, "100 500 40 40 re 200 540 40 40 re W n", true,
         {{110, 280}, {230, 220}}, {{110, 220}, {230, 280}, {170, 250}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtractedPage page(imagePage(c.image, "q " + c.clip + " q 160 0 0 80 100 500 cm /Im1 Do Q Q"));
        ASSERT_TRUE(page.ok());
        const auto pictures = page.pictures();
        ASSERT_EQ(pictures.size(), 1u);
        const Picture& picture = *pictures[0];
        if (!c.shaped) {
            EXPECT_FALSE(picture.jpeg.empty()) << "a rectangular clip keeps the JPEG";
            continue;
        }
        EXPECT_TRUE(picture.jpeg.empty());
        EXPECT_TRUE(picture.alpha);
        ASSERT_EQ(picture.info.header.biWidth, 160);  // one pixel per device unit
        ASSERT_EQ(picture.info.header.biHeight, 80);
        ASSERT_EQ(picture.pixels.size(), 160u * 80u * 4u);
        // Device (x, y) is column x - 100, memory row 291 - y.
        for (const auto& [x, y] : c.open) EXPECT_EQ(opacity(picture, x - 100, 291 - y), 255) << x << ", " << y;
        for (const auto& [x, y] : c.shut) EXPECT_EQ(opacity(picture, x - 100, 291 - y), 0) << x << ", " << y;
    }
}

TEST(CapturePicturesTest, InlineStencilWithSingularMatrixIsSkipped) {
    test::PdfImageSpec mask;
    mask.imageMask = true;
    mask.width = 8;
    mask.height = 16;
    mask.data = "EI 0 0 m 1 1 l S";  // 16 bytes that would draw a line if read as content
    ExtractedPage page(imagePage(mask, "q 0 0 0 0 0 0 cm " + test::inlineImage(mask) +
                                           " Q BT /F1 12 Tf 72 700 Td (After) Tj ET"));
    ASSERT_TRUE(page.ok());
    EXPECT_TRUE(page.pictures().empty());
    EXPECT_TRUE(page.lines().empty());
    EXPECT_EQ(page.joinedText(), "After");
}

// Points the private cache directory at a test directory for the life of the object.
class CacheHome {
public:
    explicit CacheHome(const std::string& path) {
        if (const char* old = std::getenv("XDG_CACHE_HOME")) old_ = old;
        setenv("XDG_CACHE_HOME", path.c_str(), 1);
    }
    ~CacheHome() {
        if (old_) setenv("XDG_CACHE_HOME", old_->c_str(), 1);
        else unsetenv("XDG_CACHE_HOME");
    }

private:
    std::optional<std::string> old_;
};

TEST(CapturePicturesTest, EncodedStencilMasksAreDumpedExclusively) {
    test::TempDir cache;
    CacheHome home(cache.path());
    const std::string dumpDirectory = cache.path() + "/quillmark";
    ASSERT_EQ(mkdir(dumpDirectory.c_str(), 0700), 0);
    // A symbolic link at the first name is never followed; the dump moves on to the next name.
    ASSERT_EQ(symlink((cache.path() + "/target").c_str(), (dumpDirectory + "/tmp-000.jpg").c_str()), 0);

    const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "not decoded, only copied" + "\xFF\xD9";
    test::PdfImageSpec mask;
    mask.imageMask = true;
    mask.width = 8;
    mask.height = 8;
    mask.data = jpeg;
    mask.extraEntries = "/Filter /DCTDecode";
    ExtractedPage page(imagePage(mask, "0 g q 30 0 0 20 100 100 cm /Im1 Do Q q 30 0 0 20 200 100 cm /Im1 Do Q"));
    ASSERT_TRUE(page.ok());
    EXPECT_TRUE(page.pictures().empty());
    EXPECT_EQ(test::readFile(dumpDirectory + "/tmp-001.jpg"), jpeg);
    EXPECT_EQ(test::readFile(dumpDirectory + "/tmp-002.jpg"), jpeg);
    EXPECT_NE(access((cache.path() + "/target").c_str(), F_OK), 0);
    struct stat info {};
    ASSERT_EQ(stat((dumpDirectory + "/tmp-001.jpg").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace quillmark
