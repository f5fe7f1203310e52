#include "extract/jpeg_frame.h"

namespace quillmark {
namespace {

std::uint16_t bigEndian16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] << 8 | at[1]); }

// Markers that stand alone, without a length: TEM and the restart markers.
bool standsAlone(std::uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

// The start-of-frame markers: C0 to CF but DHT (C4), JPG (C8) and DAC (CC).
bool startsFrame(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

std::optional<JpegFrame> readJpegFrame(const std::uint8_t* data, std::size_t size) {
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return std::nullopt;
    std::size_t at = 2;
    for (;;) {
        if (at >= size || data[at] != 0xFF) return std::nullopt;
        while (at < size && data[at] == 0xFF) ++at;  // fill bytes before a marker
        if (at >= size) return std::nullopt;
        const std::uint8_t marker = data[at++];
        if (standsAlone(marker)) continue;
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA || marker == 0x00) return std::nullopt;
        if (size - at < 2) return std::nullopt;
        const std::uint16_t length = bigEndian16(data + at);
        if (length < 2 || length > size - at) return std::nullopt;
        if (startsFrame(marker)) {
            if (length < 8) return std::nullopt;
            JpegFrame frame;
            frame.precision = data[at + 2];
            frame.height = bigEndian16(data + at + 3);
            frame.width = bigEndian16(data + at + 5);
            frame.components = data[at + 7];
            frame.huffman = marker <= 0xC2;
            return frame;
        }
        at += length;
    }
}

}  // namespace quillmark
