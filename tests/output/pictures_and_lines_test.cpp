/*
 * Checks how the lines and pictures of a page become writer records. Each test builds a page, adds
 * items to it, passes an array of records and a start index to addLines, addPictures or
 * movePictures, and checks the index returned, which is that of the next free record, and what was
 * written. Lines are taken or left by where they lie, pictures are not; both are scaled by the
 * zoom with the fraction dropped. A picture's data is a 40-byte header followed directly by its
 * pixels.
 */
#include "output/pictures_and_lines.h"

#include <gtest/gtest.h>

#include <tuple>

#include <cstring>

#include "tests/output/layout_fixtures.h"

namespace quillmark {
namespace {

constexpr float kDefaultZoom = 100.0f / 29.0f;

// The page already holds one item before a test adds its own, which is why the first picture added
// is items[1] further down.
PageContent emptyPage() { return test::pageOf({}); }  // 600 x 800

struct LineCase {
    const char* name;
    LineSegment segment;
    bool taken;
};

// A start must satisfy 0 < x < 600 and 0 < y < 800. An end has only the upper limits, so a line
// running off to the left or the top is still taken.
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
    // The record holds the distance to the end point, not the point itself. In the last row y goes
    // from 200 to 80, and -120 * 3.448 = -413.8 is stored as -413: fractions are cut towards zero,
    // not rounded down. Width 2 becomes 6.9 and is stored as 6.
    const ScaleCase cases[] = {
        {1.0f, {100, 100, -50, -20, 2, 0x00FF00, 1}, {100, 100, -150, -120, 2, 0x00FF00, 1}},
        {kDefaultZoom, {100, 200, 130, 200, 1, 0x0000FF, 0}, {344, 689, 103, 0, 3, 0x0000FF, 0}},
        {kDefaultZoom, {100, 200, -50, 80, 2, 0, 1}, {344, 689, -517, -413, 6, 0, 1}},
    };
    for (const ScaleCase& c : cases) {
        PageContent content = emptyPage();
        content.items.push_back(makeLineItem(c.segment));
        std::vector<WriterRecord> records(2);
        // Starting at 1 shows that the start index is respected: one line is added, so the next
        // free record is 2.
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

std::unique_ptr<Picture> picture(int biWidth, int biHeight, int x, int y, int width, int height) {
    auto p = std::make_unique<Picture>();
    p->info.header.biWidth = biWidth;
    p->info.header.biHeight = biHeight;
    // The palette must not reach the record; a non-zero entry would show up between the header and
    // the pixels.
    p->info.palette[0] = {255, 255, 255, 0};
    p->x = x;
    p->y = y;
    p->width = width;
    p->height = height;
    p->pixels.resize(static_cast<std::size_t>(4 * biWidth * biHeight));
    // Multiplying by 7 gives a pattern that repeats only after 256 bytes, so pixels shifted by a
    // few bytes would not compare equal.
    for (std::size_t i = 0; i < p->pixels.size(); ++i) p->pixels[i] = static_cast<std::uint8_t>(i * 7);
    return p;
}

TEST(AddPictures, CopiesTheBitmapHeaderAndPixels) {
    PageContent content = emptyPage();
    content.items.push_back(makePictureItem(picture(10, 20, 100, 200, 30, 60)));
    std::vector<WriterRecord> records(content.items.size());
    ASSERT_EQ(addPictures(records, 0, content, kDefaultZoom), 1u);
    const WriterPicture* out = records[0].picture();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(records[0].kind, kWriterPicture);
    EXPECT_EQ(out->x, 344);
    EXPECT_EQ(out->y, 689);
    EXPECT_EQ(out->width, 103);
    EXPECT_EQ(out->height, 206);
    EXPECT_EQ(out->format, 3);
    EXPECT_EQ(out->dataLength, 840);  // 40 + 10 * 20 * 4
    ASSERT_EQ(out->data.size(), 840u);
    // A bitmap header in little-endian bytes: size 40, width 10, height 20, one plane, 32 bits per
    // pixel.
    const std::uint8_t header[40] = {40, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 1, 0, 32, 0};  // rest zero
    EXPECT_EQ(std::memcmp(out->data.data(), header, 40), 0);
    const Picture* source = content.items[1].picture();
    EXPECT_TRUE(std::equal(source->pixels.begin(), source->pixels.end(), out->data.begin() + 40));
}

// Moving the pixels gives the same record as copying them, without a second buffer: with the room
// capture leaves behind the pixels, the header goes in front of them in the same allocation.
TEST(MovePictures, GivesTheSameRecordsAsCopyingAndKeepsTheBuffer) {
    PageContent copied = emptyPage();
    copied.items.push_back(makePictureItem(picture(10, 20, 100, 200, 30, 60)));
    PageContent moved = emptyPage();
    auto source = picture(10, 20, 100, 200, 30, 60);
    // Without the spare room, putting the header in front would make the vector allocate anew and
    // the check of the buffer address would fail.
    source->pixels.reserve(source->pixels.size() + kPictureHeaderRoom);
    // Taken after reserve, which may itself move the pixels. Moving the unique_ptr afterwards
    // leaves the buffer where it is.
    const std::uint8_t* buffer = source->pixels.data();
    moved.items.push_back(makePictureItem(std::move(source)));

    std::vector<WriterRecord> fromCopy(copied.items.size()), fromMove(moved.items.size());
    ASSERT_EQ(addPictures(fromCopy, 0, copied, kDefaultZoom), 1u);
    ASSERT_EQ(movePictures(fromMove, 0, moved, kDefaultZoom), 1u);
    const WriterPicture* a = fromCopy[0].picture();
    const WriterPicture* b = fromMove[0].picture();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::tie(a->x, a->y, a->width, a->height, a->format, a->dataLength),
              std::tie(b->x, b->y, b->width, b->height, b->format, b->dataLength));
    EXPECT_EQ(a->data, b->data);
    EXPECT_EQ(b->data.data(), buffer) << "the pixels were copied";
    // The page gives up its pixels, so its pictures can be moved into records only once.
    EXPECT_TRUE(moved.items[1].picture()->pixels.empty());
}

TEST(AddPictures, TakesEveryPictureWhereverItLies) {
    PageContent content = emptyPage();
    content.items.push_back(makePictureItem(picture(2, 2, -50, 900, 10, 10)));  // left of and below the page
    content.items.push_back(makeLineItem({10, 10, 20, 10, 1, 0, 0}));
    content.items.push_back(makePictureItem(picture(10, 20, 590, 790, 600, 800)));  // runs off the page
    std::vector<WriterRecord> records(content.items.size());
    // The line between the two pictures is skipped without leaving a gap, so the second picture
    // lands in record 1 and record 2 stays empty.
    ASSERT_EQ(addPictures(records, 0, content, kDefaultZoom), 2u);
    EXPECT_EQ(records[0].picture()->x, -172);
    EXPECT_EQ(records[0].picture()->y, 3103);
    EXPECT_EQ(records[0].picture()->dataLength, 56);  // 40 + 2 * 2 * 4
    EXPECT_EQ(records[1].picture()->dataLength, 840);
    EXPECT_EQ(records[2].kind, kWriterEmpty);
}

TEST(PicturesAndLines, NeverWritePastTheRecordArray) {
    PageContent content = emptyPage();
    content.items.push_back(makePictureItem(picture(1, 1, 1, 1, 1, 1)));
    content.items.push_back(makePictureItem(picture(1, 1, 2, 2, 1, 1)));
    content.items.push_back(makeLineItem({10, 10, 20, 10, 1, 0, 0}));
    std::vector<WriterRecord> records(1);
    // Two pictures but one record: the first in item order is kept and the second is dropped.
    EXPECT_EQ(addPictures(records, 0, content, 1.0f), 1u);
    // The start index equals the size of the array, so nothing is written and the index comes back
    // unchanged.
    EXPECT_EQ(addLines(records, 1, content, 1.0f), 1u);
    EXPECT_EQ(records[0].picture()->x, 1);
}

}  // namespace
}  // namespace quillmark
