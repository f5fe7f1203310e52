/*
 * Checks how line and picture items of a page become writer records at a given zoom. The page
 * functions fill a record vector from a start index and return the next free index, so one call's
 * result can be the next one's start. Lines are chosen by where they start and end and cut to
 * whole numbers, while pictures are kept wherever they lie and placed in fractions. Pictures are
 * built with colours that encode each pixel's position, so the decoded PNG shows which pixels were
 * kept and in what order.
 */
#include "layout/pictures_and_lines.h"

#include <gtest/gtest.h>

#include <tuple>

#include <cstring>

#include "tests/layout/layout_fixtures.h"
#include "tests/support/png_reader.h"
#include "tests/support/sample_jpegs.h"

namespace quillmark {
namespace {

// About 3.448; as it leaves fractions in most products, truncating, rounding and keeping full
// precision give different results.
constexpr float kDefaultZoom = 100.0f / 29.0f;

PageContent emptyPage() { return test::pageOf({}); }  // 600 x 800

// The segment lists start x and y, end x and y, line width, colour and style.
struct LineCase {
    const char* name;
    LineSegment segment;
    bool taken;
};

// The start must lie strictly between 0 and the far edge on both axes: x of 0 or 600 fails, 599
// passes. The end has only an upper limit, so ending at x 600 fails but ending at -50 passes.
TEST(AddLines, TakesSegmentsThatStartInsideAndEndBeforeTheFarEdges) {
    const LineCase cases[] = {
        {"inside", {10, 10, 100, 10, 1, 0, 0}, true},
        {"starts on the left edge", {0, 10, 100, 10, 1, 0, 0}, false},
        {"starts on the top edge", {10, 0, 100, 10, 1, 0, 0}, false},
        {"starts left of the page", {-5, 10, 100, 10, 1, 0, 0}, false},
        {"starts on the right edge", {600, 10, 10, 10, 1, 0, 0}, false},
        {"starts just inside the right edge", {599, 10, 10, 10, 1, 0, 0}, true},
        {"starts on the bottom edge", {10, 800, 10, 10, 1, 0, 0}, false},
        {"starts just inside the bottom edge", {10, 799, 10, 10, 1, 0, 0}, true},
        {"ends on the right edge", {10, 10, 600, 10, 1, 0, 0}, false},
        {"ends below the page", {10, 10, 10, 900, 1, 0, 0}, false},
        {"ends on the left edge", {10, 10, 0, 10, 1, 0, 0}, true},
        {"ends left of and above the page", {100, 100, -50, -20, 1, 0, 0}, true},
    };
    for (const LineCase& c : cases) {
        PageContent content = emptyPage();
        content.items.push_back(makeLineItem(c.segment));
        // Records start out as kWriterEmpty, so a rejected line shows in the untouched record as
        // well as in the unchanged index.
        std::vector<WriterRecord> records(content.items.size());
        const std::size_t next = addLines(records, 0, content, 1.0f);
        EXPECT_EQ(next, c.taken ? 1u : 0u) << c.name;
        EXPECT_EQ(records[0].kind, c.taken ? kWriterLine : kWriterEmpty) << c.name;
    }
}

TEST(AddLines, ScalesPositionsDeltasAndWidths) {
    struct ScaleCase {
        float zoomScale;
        LineSegment segment;
        WriterLine expected;
    };
    // Each value is scaled and then cut towards zero, with dx and dy taken from the unscaled
    // difference. In the last case dx is -150 * 3.448 = -517.2, so -517; rounding down would give
    // -518, and subtracting the cut endpoints, -172 - 344, would give -516.
    const ScaleCase cases[] = {
        {1.0f, {100, 100, -50, -20, 2, 0x00FF00, 1}, {100, 100, -150, -120, 2, 0x00FF00, 1}},
        {kDefaultZoom, {100, 200, 130, 200, 1, 0x0000FF, 0}, {344, 689, 103, 0, 3, 0x0000FF, 0}},
        {kDefaultZoom, {100, 200, -50, 80, 2, 0, 1}, {344, 689, -517, -413, 6, 0, 1}},
    };
    for (const ScaleCase& c : cases) {
        PageContent content = emptyPage();
        content.items.push_back(makeLineItem(c.segment));
        // Starting at index 1 shows that the result is the next index, 2, and not the number of
        // lines written.
        std::vector<WriterRecord> records(2);
        ASSERT_EQ(addLines(records, 1, content, c.zoomScale), 2u);
        const WriterLine* line = records[1].line();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->x, c.expected.x);
        EXPECT_EQ(line->y, c.expected.y);
        EXPECT_EQ(line->dx, c.expected.dx);
        EXPECT_EQ(line->dy, c.expected.dy);
        EXPECT_EQ(line->lineWidth, c.expected.lineWidth);
        EXPECT_EQ(line->colour, c.expected.colour);
        EXPECT_EQ(line->style, c.expected.style);
    }
}

// A picture of biWidth x biHeight pixels on the rectangle; pixel (x, y) counted from the top has
// red x * 16 + y, green 100 + y, blue 7, and is opaque.
std::unique_ptr<Picture> picture(int biWidth, int biHeight, int x, int y, int width, int height) {
    auto p = std::make_unique<Picture>();
    p->info.header.biWidth = biWidth;
    p->info.header.biHeight = biHeight;
    p->x = x;
    p->y = y;
    p->width = width;
    p->height = height;
    // Four bytes per pixel, without padding between rows. A buffer even one pixel shorter than
    // this gives no record.
    p->pixels.resize(static_cast<std::size_t>(4 * biWidth * biHeight));
    for (int row = 0; row < biHeight; ++row) {
        for (int column = 0; column < biWidth; ++column) {
            const int fromTop = biHeight - 1 - row;  // stored bottom row first
            std::uint8_t* pixel = p->pixels.data() + 4 * (row * biWidth + column);
            pixel[0] = 7;
            pixel[1] = static_cast<std::uint8_t>(100 + fromTop);
            // Red identifies a pixel only up to 16 rows: column 0, row 16 would equal column 1,
            // row 0. The tests that read it back stay within 10 x 10 pixels.
            pixel[2] = static_cast<std::uint8_t>(column * 16 + fromTop);
            pixel[3] = 255;
        }
    }
    return p;
}

// The red value of a decoded pixel: column * 16 + row in the source picture.
int sourceRed(const test::DecodedPng& png, std::uint32_t x, std::uint32_t y) {
    return png.pixels[(y * png.width + x) * static_cast<std::size_t>(png.channels)];
}

TEST(EncodedPictureRecord, PixelsBecomeAPngPlacedAtFullPrecision) {
    const auto source = picture(3, 2, 100, 200, 30, 60);
    const WriterRecord record = encodedPictureRecord(*source, kDefaultZoom);
    ASSERT_EQ(record.kind, kWriterEncodedPicture);
    const WriterEncodedPicture* out = record.encodedPicture();
    ASSERT_NE(out, nullptr);
    // Pictures keep the fraction that lines lose: x is about 344.83 here, where a line starting at
    // 100 gets 344.
    EXPECT_FLOAT_EQ(out->x, 100 * kDefaultZoom);
    EXPECT_FLOAT_EQ(out->y, 200 * kDefaultZoom);
    EXPECT_FLOAT_EQ(out->width, 30 * kDefaultZoom);
    EXPECT_FLOAT_EQ(out->height, 60 * kDefaultZoom);
    EXPECT_EQ(std::tie(out->visibleLeft, out->visibleTop, out->visibleRight, out->visibleBottom),
              std::make_tuple(out->x, out->y, out->x + out->width, out->y + out->height))
        << "all of it shows";
    EXPECT_EQ(out->encoding, PictureEncoding::Png);
    EXPECT_EQ(out->pixelWidth, 3u);
    EXPECT_EQ(out->pixelHeight, 2u);
    const test::DecodedPng png = test::decodePng(out->bytes);
    ASSERT_EQ(png.width, 3u);
    ASSERT_EQ(png.height, 2u);
    EXPECT_EQ(png.channels, 3) << "an opaque picture has no alpha channel";
    // Row 0 of the PNG is the top row, so this fails if the bottom-up source rows are not flipped.
    // Pixel (2, 1) must have red 2 * 16 + 1 = 33 and green 101; with red and blue swapped, red
    // would read 7.
    for (std::uint32_t y = 0; y < 2; ++y) {
        for (std::uint32_t x = 0; x < 3; ++x) {
            EXPECT_EQ(sourceRed(png, x, y), static_cast<int>(x * 16 + y)) << x << "," << y;
            EXPECT_EQ(png.pixels[3 * (y * 3 + x) + 1], 100 + y);
        }
    }
}

// The opacity of a picture with a mask goes into the PNG's alpha channel; a mask that hides
// nothing needs none.
TEST(EncodedPictureRecord, OpacityBecomesAnAlphaChannelWhereSomethingIsSeeThrough) {
    struct Case {
        const char* name;
        bool alpha;
        std::uint8_t firstOpacity;  // of the top left pixel
        int channels;
    } cases[] = {
        {"without alpha", false, 0, 3},
        {"with alpha, all opaque", true, 255, 3},
        {"with alpha, one pixel half covered", true, 128, 4},
        {"with alpha, one pixel hidden", true, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = picture(2, 2, 10, 10, 20, 20);
        source->alpha = c.alpha;
        if (!c.alpha) {
            // Zero opacity everywhere proves that these bytes are ignored while alpha is off;
            // otherwise the picture would need an alpha channel.
            for (std::size_t i = 3; i < source->pixels.size(); i += 4) source->pixels[i] = 0;
        }
        source->pixels[4 * 2 + 3] = c.firstOpacity;  // stored row 1 is the top row
        const WriterRecord record = encodedPictureRecord(*source, 1.0f);
        ASSERT_NE(record.encodedPicture(), nullptr);
        const test::DecodedPng png = test::decodePng(record.encodedPicture()->bytes);
        ASSERT_EQ(png.channels, c.channels);
        if (c.channels == 4) {
            // Bytes 3 and 7 are the opacities of the two pixels in the top row; the right one must
            // stay opaque.
            EXPECT_EQ(png.pixels[3], c.firstOpacity);
            EXPECT_EQ(png.pixels[7], 255);
        }
    }
}

// With JPEG data and no pixels, the bytes go into the record as they are instead of being encoded
// as PNG. Zoom 2 gives exact floats, so the placement can be compared without tolerance.
TEST(EncodedPictureRecord, JpegDataPassesUnchanged) {
    auto source = picture(16, 8, 100, 200, 160, 80);
    source->pixels.clear();
    source->jpeg = test::kRedBlueJpeg;
    const WriterRecord copied = encodedPictureRecord(*source, 2.0f);
    ASSERT_NE(copied.encodedPicture(), nullptr);
    const WriterEncodedPicture& out = *copied.encodedPicture();
    EXPECT_EQ(out.encoding, PictureEncoding::Jpeg);
    EXPECT_EQ(out.bytes, test::kRedBlueJpeg);
    EXPECT_EQ(out.pixelWidth, 16u);
    EXPECT_EQ(out.pixelHeight, 8u);
    EXPECT_EQ(std::tie(out.x, out.y, out.width, out.height), std::make_tuple(200.0f, 400.0f, 320.0f, 160.0f));
    EXPECT_EQ(source->jpeg, test::kRedBlueJpeg) << "copying leaves the picture as it was";

    // The rvalue form takes the data out of the picture, so it has to run after the checks on the
    // copy. The Picture object itself lives on and can still be inspected.
    const WriterRecord moved = encodedPictureRecord(std::move(*source), 2.0f);
    ASSERT_NE(moved.encodedPicture(), nullptr);
    EXPECT_EQ(moved.encodedPicture()->bytes, test::kRedBlueJpeg);
    EXPECT_TRUE(source->jpeg.empty()) << "moving takes the data";
}

// A 10 x 10 pixel picture on 100 x 100 units, cut by its visible part: whole pixel rows and
// columns outside it are left out, the placement shrinks to the pixels kept and the visible part
// stays exact.
TEST(EncodedPictureRecord, ACutPictureKeepsThePixelsThatShow) {
    struct Case {
        const char* name;
        PictureCrop visible;
        // Each pixel covers 10 units. The low edge of the visible part is rounded down to a pixel
        // and the high edge up, so partly covered pixels stay: 31 to 69 keeps columns 3 to 6, and
        // 42 to 58 keeps rows 4 and 5.
        std::uint32_t firstColumn, columns, firstRow, rows;
    } cases[] = {
        {"left half", {0, 0, 50, 100}, 0, 5, 0, 10},
        {"from inside a column", {25, 0, 100, 100}, 2, 8, 0, 10},
        {"top rows up to inside a row", {0, 0, 100, 35}, 0, 10, 0, 4},
        {"a middle part", {31, 42, 69, 58}, 3, 4, 4, 2},
        {"a crop reaching past the picture", {-50, -50, 150, 40}, 0, 10, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = picture(10, 10, 0, 0, 100, 100);
        source->visible = c.visible;
        const WriterRecord record = encodedPictureRecord(*source, 1.0f);
        const WriterEncodedPicture* out = record.encodedPicture();
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->pixelWidth, c.columns);
        EXPECT_EQ(out->pixelHeight, c.rows);
        EXPECT_FLOAT_EQ(out->x, 10.0f * c.firstColumn);
        EXPECT_FLOAT_EQ(out->y, 10.0f * c.firstRow);
        EXPECT_FLOAT_EQ(out->width, 10.0f * c.columns);
        EXPECT_FLOAT_EQ(out->height, 10.0f * c.rows);
        // The visible edges are limited to the picture but not rounded to pixels: a crop from 25
        // keeps visibleLeft at 25 while x becomes 20.
        EXPECT_FLOAT_EQ(out->visibleLeft, std::max(0, c.visible.left));
        EXPECT_FLOAT_EQ(out->visibleTop, std::max(0, c.visible.top));
        EXPECT_FLOAT_EQ(out->visibleRight, std::min(100, c.visible.right));
        EXPECT_FLOAT_EQ(out->visibleBottom, std::min(100, c.visible.bottom));
        const test::DecodedPng png = test::decodePng(out->bytes);
        ASSERT_EQ(png.width, c.columns);
        ASSERT_EQ(png.height, c.rows);
        // Two opposite corners pin down the block that was kept. In the middle case they are 3 *
        // 16 + 4 = 52 and 6 * 16 + 5 = 101.
        EXPECT_EQ(sourceRed(png, 0, 0), static_cast<int>(c.firstColumn * 16 + c.firstRow));
        EXPECT_EQ(sourceRed(png, c.columns - 1, c.rows - 1),
                  static_cast<int>((c.firstColumn + c.columns - 1) * 16 + c.firstRow + c.rows - 1));
    }
}

// Each case spoils one property of an otherwise valid picture. The first crop begins at 100,
// exactly where the picture ends, so touching edges do not count as overlap.
TEST(EncodedPictureRecord, PicturesThatCannotShowGiveNoRecord) {
    struct Case {
        const char* name;
        void (*damage)(Picture&);
    } cases[] = {
        {"visible part beside the picture", [](Picture& p) { p.visible = PictureCrop{100, 0, 150, 100}; }},
        {"empty visible part", [](Picture& p) { p.visible = PictureCrop{40, 40, 40, 60}; }},
        {"fewer pixels than the grid", [](Picture& p) { p.pixels.resize(p.pixels.size() - 4); }},
        {"no pixels and no JPEG data", [](Picture& p) { p.pixels.clear(); }},
        {"no pixel grid", [](Picture& p) { p.info.header.biWidth = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = picture(10, 10, 0, 0, 100, 100);
        c.damage(*source);
        EXPECT_EQ(encodedPictureRecord(*source, 1.0f).kind, kWriterEmpty);
        // The page's loop leaves no gap for it.
        PageContent content = emptyPage();
        // The spoiled picture comes before a good one, so the good one, at x 5, must land in
        // record 0.
        content.items.push_back(makePictureItem(std::move(source)));
        content.items.push_back(makePictureItem(picture(1, 1, 5, 5, 10, 10)));
        std::vector<WriterRecord> records(content.items.size());
        ASSERT_EQ(addPictures(records, 0, content, 1.0f), 1u);
        EXPECT_EQ(records[0].encodedPicture()->x, 5.0f);
    }
}

// Moving the pictures gives the same records as copying them, and releases the pixels.
TEST(MovePictures, GivesTheSameRecordsAsCopyingAndReleasesThePixels) {
    PageContent copied = emptyPage();
    copied.items.push_back(makePictureItem(picture(10, 20, 100, 200, 30, 60)));
    PageContent moved = emptyPage();
    moved.items.push_back(makePictureItem(picture(10, 20, 100, 200, 30, 60)));

    std::vector<WriterRecord> fromCopy(copied.items.size()), fromMove(moved.items.size());
    ASSERT_EQ(addPictures(fromCopy, 0, copied, kDefaultZoom), 1u);
    ASSERT_EQ(movePictures(fromMove, 0, moved, kDefaultZoom), 1u);
    const WriterEncodedPicture* a = fromCopy[0].encodedPicture();
    const WriterEncodedPicture* b = fromMove[0].encodedPicture();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::tie(a->x, a->y, a->width, a->height, a->pixelWidth, a->pixelHeight),
              std::tie(b->x, b->y, b->width, b->height, b->pixelWidth, b->pixelHeight));
    // Equal bytes also require that encoding the same pixels twice gives the same PNG.
    EXPECT_EQ(a->bytes, b->bytes);
    EXPECT_FALSE(copied.items[1].picture()->pixels.empty());
    EXPECT_TRUE(moved.items[1].picture()->pixels.empty());
}

// Pictures are not tested against the page: the second one runs from 590, 790 to 1190, 1590. The
// line between them takes no record, so that picture, known by its 20 pixel rows, lands in record
// 1 and record 2 stays empty.
TEST(AddPictures, TakesEveryPictureWhereverItLies) {
    PageContent content = emptyPage();
    content.items.push_back(makePictureItem(picture(2, 2, -50, 900, 10, 10)));  // left of and below the page
    content.items.push_back(makeLineItem({10, 10, 20, 10, 1, 0, 0}));
    content.items.push_back(makePictureItem(picture(10, 20, 590, 790, 600, 800)));  // runs off the page
    std::vector<WriterRecord> records(content.items.size());
    ASSERT_EQ(addPictures(records, 0, content, kDefaultZoom), 2u);
    EXPECT_FLOAT_EQ(records[0].encodedPicture()->x, -50 * kDefaultZoom);
    EXPECT_FLOAT_EQ(records[0].encodedPicture()->y, 900 * kDefaultZoom);
    EXPECT_EQ(records[1].encodedPicture()->pixelHeight, 20u);
    EXPECT_EQ(records[2].kind, kWriterEmpty);
}

// With room for one record, the first picture is kept, the second is dropped and the index stops
// at the vector's size. addLines then starts at that end; its line lies well inside the page, yet
// nothing is written and the index comes back unchanged.
TEST(PicturesAndLines, NeverWritePastTheRecordArray) {
    PageContent content = emptyPage();
    content.items.push_back(makePictureItem(picture(1, 1, 1, 1, 1, 1)));
    content.items.push_back(makePictureItem(picture(1, 1, 2, 2, 1, 1)));
    content.items.push_back(makeLineItem({10, 10, 20, 10, 1, 0, 0}));
    std::vector<WriterRecord> records(1);
    EXPECT_EQ(addPictures(records, 0, content, 1.0f), 1u);
    EXPECT_EQ(addLines(records, 1, content, 1.0f), 1u);
    EXPECT_EQ(records[0].encodedPicture()->x, 1.0f);
}

}  // namespace
}  // namespace quillmark
