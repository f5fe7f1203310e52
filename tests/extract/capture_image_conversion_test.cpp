/*
 * Checks the arithmetic that places images and stencil masks on a page and builds their pixels,
 * using plain numbers and no PDF. On the placement side a matrix or four corners become a
 * rectangle on the page, with flags for turning and mirroring, and a clip may crop it. On the
 * pixel side the cases cover colours, the expansion and turning of one-bit masks, the assembled
 * picture and clipping to a region. Pixels are four bytes, blue, green, red and opacity, while
 * packed colours keep red in the lowest byte.
 */
#include "extract/image_conversion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

namespace quillmark {
namespace {

constexpr std::int32_t kPageWidth = 612;
constexpr std::int32_t kPageHeight = 792;

// Both ends count, so 72 to 171 is 171 - 72 + 1 = 100 wide. The left end is raised to 0 and the
// right end lowered to 611, each without regard to the other, so a range off the page gives a
// width below 1, such as 611 - 700 + 1 = -88.
TEST(CaptureImageConversionTest, DestinationIsConfinedToThePage) {
    struct Case {
        std::string name;
        std::int32_t xMin, xMax;
        std::int32_t x, width;
    };
    const std::vector<Case> cases{
        {"inside", 72, 171, 72, 100},
        {"partly left of the page", -20, 99, 0, 100},
        {"past the right edge", 600, 700, 600, 12},
        {"wider than the page", -10, 700, 0, 612},
        {"left of the page", -50, -10, 0, -9},
        {"right of the page", 700, 800, 700, -88},
        {"one pixel", 5, 5, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t xs[4] = {c.xMin, c.xMax, c.xMax, c.xMin};
        const std::int32_t ys[4] = {c.xMin, c.xMin, c.xMax, c.xMax};
        // The y corners reuse the x numbers and the page is passed as square, so one set of
        // expectations checks both axes.
        const PageRectangle rect = confineToPage(xs, ys, kPageWidth, kPageWidth);
        EXPECT_EQ(rect.x, c.x);
        EXPECT_EQ(rect.width, c.width);
        EXPECT_EQ(rect.y, c.x);
        EXPECT_EQ(rect.height, c.width);
    }
}

// A quarter turn has zeros as its first and fourth matrix entries, so its orientation must come
// from the other two; changing their signs reverses both flags. In the negative corner case the
// right edge of 99.4 becomes 99 and the left is cut at 0, which leaves a width of 99.
TEST(CaptureImageConversionTest, DestinationAndOrientationFromTheMatrix) {
    struct Case {
        std::string name;
        TransformMatrix matrix;
        PageRectangle rect;
        bool mirror, keepOrder;
    };
    const std::vector<Case> cases{
        // An image 100 x 50 at (72, 50) of a page 792 high, as the core hands it to the device: it
        // covers exactly 100 x 50 pixels.
        {"upright", {100, 0, 0, -50, 72, 742}, {72, 692, 100, 50}, false, false},
        {"mirrored", {-100, 0, 0, -50, 172, 742}, {72, 692, 100, 50}, true, false},
        {"upside down", {100, 0, 0, 50, 72, 692}, {72, 692, 100, 50}, false, true},
        // -20 + 0.5 truncates to -19, -20.6 + 0.5 to -20.
        {"negative corner rounds toward zero", {120, 0, 0, -10, -20.6, 100}, {0, 90, 99, 10}, false, false},
        {"quarter turn", {0, -100, -50, 0, 300, 400}, {250, 300, 50, 100}, true, false},
        {"quarter turn back", {0, 100, 50, 0, 300, 400}, {300, 400, 50, 100}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageRectangle rect = imageDestination(c.matrix, kPageWidth, kPageHeight);
        EXPECT_EQ(rect.x, c.rect.x);
        EXPECT_EQ(rect.y, c.rect.y);
        EXPECT_EQ(rect.width, c.rect.width);
        EXPECT_EQ(rect.height, c.rect.height);
        const ImageOrientation orientation = imageOrientation(c.matrix);
        EXPECT_EQ(orientation.mirror, c.mirror);
        EXPECT_EQ(orientation.keepOrder, c.keepOrder);
    }
}

// Components are scaled to 65535, rounded and shifted down by 8: 0.99 gives 64880 and then 253.
// Whiteness is judged after that, so 0.998, which gives 65404 and then 255, has its blue lowered
// to 250 as well.
TEST(CaptureImageConversionTest, PixelsAreRoundedAndWhiteIsShifted) {
    struct Case {
        double r, g, b;
        std::uint8_t blue, green, red;
    };
    const std::vector<Case> cases{
        {1, 1, 1, 250, 255, 255},
        {0.5, 0.5, 0.5, 128, 128, 128},  // 32768 after rounding
        {1, 0, 0, 0, 0, 255},
        {1, 1, 0.998, 250, 255, 255},  // rounds to white, so it is shifted too
        {1, 1, 0.99, 253, 255, 255},
    };
    for (const Case& c : cases) {
        // Filled with 9 so that a zero in the fourth byte must have been written by the call.
        std::uint8_t pixel[4] = {9, 9, 9, 9};
        putImagePixel(pixel, c.r, c.g, c.b);
        EXPECT_EQ(pixel[0], c.blue);
        EXPECT_EQ(pixel[1], c.green);
        EXPECT_EQ(pixel[2], c.red);
        EXPECT_EQ(pixel[3], 0);
    }
    std::uint8_t keyed[4];
    // A keyed pixel has 250 in its red byte where shifted white has it in blue, so the two stay
    // distinct.
    putColourKeyPixel(keyed);
    EXPECT_EQ((std::vector<std::uint8_t>(keyed, keyed + 4)), (std::vector<std::uint8_t>{255, 255, 250, 0}));

    // Lowest and highest value for each component, both included. One component out of range is
    // enough to keep a pixel: 11 is above 10.
    const int key[6] = {0, 10, 5, 5, 0, 255};
    const unsigned char inside[3] = {10, 5, 200};
    const unsigned char outside[3] = {11, 5, 200};
    EXPECT_TRUE(insideColourKey(inside, 3, key));
    EXPECT_FALSE(insideColourKey(outside, 3, key));
}

// The singular matrix has determinant 10 * 10 - 20 * 5 = 0. Unlike an image, a flipped or turned
// stencil starts one unit below its topmost corner: the upside-down one spans y 680 to 700 but its
// top is 681.
TEST(CaptureImageConversionTest, StencilPlacement) {
    struct Case {
        std::string name;
        TransformMatrix matrix;
        bool drawn, turned, flip;
        PageRectangle rect;
    };
    const std::vector<Case> cases{
        {"upright", {10, 0, 0, -20, 100, 700}, true, false, false, {100, 680, 10, 20}},
        {"upside down", {10, 0, 0, 20, 100, 680}, true, false, true, {100, 681, 10, 20}},
        {"quarter turn", {0, -10, -20, 0, 300, 400}, true, true, false, {280, 391, 20, 10}},
        {"singular", {10, 20, 5, 10, 0, 0}, false, false, false, {}},
        {"off the page", {10, 0, 0, -20, 700, 700}, false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StencilPlacement placement = placeStencil(c.matrix, kPageWidth, kPageHeight);
        EXPECT_EQ(placement.drawn, c.drawn);
        if (!c.drawn) continue;
        EXPECT_EQ(placement.turned, c.turned);
        EXPECT_EQ(placement.flip, c.flip);
        EXPECT_EQ(placement.rectangle.x, c.rect.x);
        EXPECT_EQ(placement.rectangle.y, c.rect.y);
        EXPECT_EQ(placement.rectangle.width, c.rect.width);
        EXPECT_EQ(placement.rectangle.height, c.rect.height);
    }
    // Stencil white has its blue lowered to 0xF0, not to 250 as image pixels do.
    EXPECT_EQ(stencilPaintColour(1, 1, 1), 0xF0FFFFu);
    EXPECT_EQ(stencilPaintColour(1, 0, 0), 0x0000FFu);
}

// A pixel as one letter: P painted and opaque, . white and see-through.
std::string letters(const std::vector<std::uint8_t>& pixels, std::int32_t width, std::uint32_t paint) {
    std::string out;
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        const std::uint32_t colour = pixels[i + 2] | pixels[i + 1] << 8 | pixels[i] << 16;
        // A question mark marks any other combination, such as the paint colour without full
        // opacity, so a wrong pixel shows up in the compared string.
        out += colour == paint && pixels[i + 3] == 255 ? 'P' : colour == 0xFFFFFF && pixels[i + 3] == 0 ? '.' : '?';
        if ((i / 4 + 1) % std::size_t(width) == 0) out += '/';
    }
    return out;
}

// The picture from 100 to 200 (101 units counted with both ends) against clips of the page's
// region form (right and bottom excluded).
TEST(CaptureImageConversionTest, TheClipCutsAPictureOnlyByMoreThanOneUnit) {
    // Covers 100 up to but not including 201. A clip that starts at 101 or ends at 200 cuts one
    // unit and is ignored, while one that starts at 102 crops. A missing crop has two meanings,
    // told apart by the anything flag: true leaves the picture whole, false leaves none of it.
    const PageRectangle rectangle{100, 100, 101, 101};
    struct Case {
        const char* name;
        std::int32_t left, top, right, bottom;
        bool anything;
        std::optional<PictureCrop> crop;
    } cases[] = {
        {"the page", 0, 0, 612, 792, true, std::nullopt},
        {"a clip drawn on the picture's own corners", 100, 100, 200, 200, true, std::nullopt},
        {"a clip one unit inside on every side", 101, 101, 200, 200, true, std::nullopt},
        {"the left half", 100, 100, 150, 201, true, PictureCrop{100, 100, 150, 201}},
        {"the bottom right quarter", 150, 150, 300, 300, true, PictureCrop{150, 150, 201, 201}},
        {"two units off the top", 0, 102, 612, 792, true, PictureCrop{100, 102, 201, 201}},
        {"beside the picture", 201, 100, 300, 200, false, std::nullopt},
        {"above the picture", 100, 0, 200, 100, false, std::nullopt},
        {"the empty region", 0, 0, 0, 0, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureVisibility visibility = visibleRectangle(rectangle, c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(visibility.anything, c.anything);
        ASSERT_EQ(visibility.crop.has_value(), c.crop.has_value());
        if (c.crop) {
            EXPECT_EQ(std::tie(visibility.crop->left, visibility.crop->top, visibility.crop->right, visibility.crop->bottom),
                      std::tie(c.crop->left, c.crop->top, c.crop->right, c.crop->bottom));
        }
    }
}

TEST(CaptureImageConversionTest, StencilBitsExpandTurnAndFlip) {
    // 3 x 2 mask, rows padded to 4 bytes: row 0 = P.P, row 1 = PP.
    const std::vector<std::uint8_t> bits{0xA0, 0, 0, 0, 0xC0, 0, 0, 0};
    // Mask rows are padded to 32 bits, so 33 pixels need 8 bytes.
    ASSERT_EQ(stencilRowBytes(3), 4u);
    ASSERT_EQ(stencilRowBytes(33), 8u);
    std::vector<std::uint8_t> pixels = expandStencil(bits, 3, 2, 0x0000FF);
    EXPECT_EQ(letters(pixels, 3, 0x0000FF), "P.P/PP./");

    // The result is a new buffer, 2 wide and 3 high; pixels is unchanged, which the next step
    // relies on.
    const std::vector<std::uint8_t> turned = turnPixels(pixels, 3, 2);
    // New pixel (x, y) = old pixel (column y, row 1 - x).
    EXPECT_EQ(letters(turned, 2, 0x0000FF), "PP/P./.P/");

    // Reversing and mirroring work in place, so mirrorRows starts from the reversed rows.
    reverseRows(pixels, 3, 2);
    EXPECT_EQ(letters(pixels, 3, 0x0000FF), "PP./P.P/");
    mirrorRows(pixels, 3, 2);
    EXPECT_EQ(letters(pixels, 3, 0x0000FF), ".PP/P.P/");

    // A row longer than one mask byte: whole bytes and the remainder.
    const std::vector<std::uint8_t> wide{0x81, 0x40, 0, 0};
    EXPECT_EQ(letters(expandStencil(wide, 10, 1, 0x0000FF), 10, 0x0000FF), "P......P.P/");

    // The bitmap size of 3 x 2 is independent of the destination of 30 x 40. Palette entry 1 takes
    // the colour passed in, although these pixels were painted in another.
    const auto picture = makePicture(pixels, 3, 2, 0xF0FFFF, {1, 2, 30, 40});
    EXPECT_EQ(picture->info.header.biWidth, 3);
    EXPECT_EQ(picture->info.header.biHeight, 2);
    EXPECT_EQ(picture->info.palette[1].blue, 0xF0);
    EXPECT_EQ(picture->info.palette[1].red, 0xFF);
    EXPECT_EQ(picture->pixels.size(), 24u);
    EXPECT_EQ(picture->width, 30);
}

}  // namespace
}  // namespace quillmark

namespace quillmark {
namespace {

// A picture with more pixels than its rectangle has device units keeps its own grid; each pixel
// takes the clip of the device unit under its centre. A buffer past the budget is refused.
TEST(CaptureImageConversionTest, ClippingToARegionKeepsTheFinerGrid) {
    // 4 x 2 pixels, bottom row first, each pixel's blue byte its index; no opacity given.
    std::vector<std::uint8_t> pixels(4 * 2 * 4, 0);
    for (std::uint8_t i = 0; i < 8; ++i) pixels[4 * i] = i;
    // Two units by one hold 4 x 2 pixels, so a pixel is half a unit wide. Columns 0 and 1 have
    // their centres at x 10.25 and 10.75, inside the left unit; columns 2 and 3 have theirs at
    // 11.25 and 11.75, outside it.
    const PageRectangle rectangle{10, 20, 2, 1};
    const Region leftUnit = Region::rectangle(10, 20, 11, 21);
    const std::optional<ClippedPixels> clipped = clipPixelsToRegion(pixels, 4, 2, false, rectangle, leftUnit, 1024);
    ASSERT_TRUE(clipped.has_value());
    EXPECT_EQ(clipped->width, 4);
    EXPECT_EQ(clipped->height, 2);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(clipped->pixels[4 * i], i) << "pixel " << i << " keeps its colour";
        // With no opacity given, a pixel inside the region becomes fully opaque and one outside
        // gets 0.
        EXPECT_EQ(clipped->pixels[4 * i + 3], i % 4 < 2 ? 255 : 0) << "pixel " << i;
    }
    // The pixels take 4 * 2 * 4 = 32 bytes, more than the budget of 16.
    EXPECT_FALSE(clipPixelsToRegion(pixels, 4, 2, false, rectangle, leftUnit, 16).has_value());
    // 4 x 3 pixels would need 48 bytes, but the buffer holds 32.
    EXPECT_FALSE(clipPixelsToRegion(pixels, 4, 3, false, rectangle, leftUnit, 1024).has_value())
        << "a buffer of the wrong size";
}

}  // namespace
}  // namespace quillmark
