#pragma once
// The frame header of JPEG data: what its start-of-frame segment declares, read without decoding
// anything, so that picture capture can tell whether the data can stand for an image as it is.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quillmark {

struct JpegFrame {
    std::uint16_t width = 0;
    std::uint16_t height = 0;   // 0: the height comes later in the data (a DNL segment)
    std::uint8_t precision = 0; // bits per sample
    std::uint8_t components = 0;
    bool huffman = false;       // baseline, extended or progressive with Huffman coding (what every
                                // JPEG reader reads); false for arithmetic coding and lossless
};

// The frame of the JPEG data: the segments from the start-of-image marker up to the first
// start-of-frame marker are walked, every length checked against the data. Nothing when the data
// do not start with a start-of-image marker, when a segment runs past the end, or when the scan
// or the end of the image comes before any frame.
std::optional<JpegFrame> readJpegFrame(const std::uint8_t* data, std::size_t size);

}  // namespace quillmark
