/*
 * Checks the reader that walks the segments of a JPEG from its start marker to the first frame
 * segment and returns the size, component count and kind of coding found there. Two real sample
 * images are followed by small streams joined from byte pieces, each with one feature or one
 * defect. Broken or frameless data must give an empty result, while frames of other codings are
 * still reported, with the Huffman flag off.
 */
#include "extract/jpeg_frame.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <vector>

#include "tests/support/sample_jpegs.h"

namespace quillmark {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes the left side by value, so chains such as start + comment + frame build a new vector and
// leave the shared pieces unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A frame segment of the marker: precision 8, height 8, width 16, three components.
Bytes frameSegment(std::uint8_t marker) {
    // The length 0x11 is 17: two bytes for itself, six for precision, height, width and component
    // count, and three for each of the three components. The marker's two bytes are not counted.
    return {0xFF, marker, 0x00, 0x11, 8, 0, 8, 0, 16, 3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1};
}

TEST(JpegFrameTest, TheFirstFrameSegmentTellsSizeAndComponents) {
    const std::optional<JpegFrame> redBlue = readJpegFrame(test::kRedBlueJpeg.data(), test::kRedBlueJpeg.size());
    ASSERT_TRUE(redBlue.has_value());
    EXPECT_EQ(std::tie(redBlue->width, redBlue->height, redBlue->precision, redBlue->components, redBlue->huffman),
              std::make_tuple(16, 8, 8, 3, true));
    const std::optional<JpegFrame> grey = readJpegFrame(test::kGreyJpeg.data(), test::kGreyJpeg.size());
    ASSERT_TRUE(grey.has_value());
    EXPECT_EQ(std::tie(grey->width, grey->height, grey->components), std::make_tuple(8, 8, 1));

    const Bytes start = {0xFF, 0xD8};
    // The length 4 covers its own two bytes and the two letters.
    const Bytes comment = {0xFF, 0xFE, 0x00, 0x04, 'h', 'i'};
    // The defects lie in the lengths or the order. A length of 0x0100 claims 256 bytes where three
    // are left, and a frame length of 5 leaves three bytes for six bytes of fixed fields. Where a
    // valid frame follows the defect, the reader must not skip ahead to it. The Huffman value
    // matters only in cases where a frame is found.
    struct Case {
        const char* name;
        Bytes data;
        bool found;
        bool huffman;
    } cases[] = {
        {"progressive", start + frameSegment(0xC2), true, true},
        {"after a comment and fill bytes", start + comment + Bytes{0xFF} + frameSegment(0xC0), true, true},
        {"arithmetic coding", start + frameSegment(0xC9), true, false},
        {"lossless", start + frameSegment(0xC3), true, false},
        {"no start of image", frameSegment(0xC0), false, false},
        {"a segment longer than the data", start + Bytes{0xFF, 0xFE, 0x01, 0x00, 'x'}, false, false},
        {"a segment length below its own two bytes", start + Bytes{0xFF, 0xFE, 0x00, 0x01} + frameSegment(0xC0),
         false, false},
        {"a frame segment too short for its fields", start + Bytes{0xFF, 0xC0, 0x00, 0x05, 8, 0, 8}, false, false},
        {"the scan before any frame", start + Bytes{0xFF, 0xDA, 0x00, 0x02} + frameSegment(0xC0), false, false},
        {"the end before any frame", start + Bytes{0xFF, 0xD9}, false, false},
        {"data cut inside a marker", start + Bytes{0xFF}, false, false},
        {"bytes that are no marker", start + Bytes{0x12, 0x34} + frameSegment(0xC0), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<JpegFrame> frame = readJpegFrame(c.data.data(), c.data.size());
        ASSERT_EQ(frame.has_value(), c.found);
        if (frame) {
            EXPECT_EQ(frame->huffman, c.huffman);
            // Every frame found here comes from the same helper, so one size fits all: width 16,
            // height 8, three components. Differing width and height would expose a swap of the
            // two.
            EXPECT_EQ(std::tie(frame->width, frame->height, frame->components), std::make_tuple(16, 8, 3));
        }
    }
}

}  // namespace
}  // namespace quillmark
