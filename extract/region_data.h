#pragma once
// The clipping-region byte layout of ClipRegion items (the Windows RGNDATA layout): a 32-byte
// little-endian header (dwSize 32, iType 1, nCount, nRgnSize = 16 * nCount, rcBound) followed by
// nCount rectangles (left, top, right, bottom; right and bottom exclusive).

#include <cstdint>
#include <optional>
#include <vector>

namespace quillmark {

struct DeviceRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const DeviceRect&) const = default;
};

struct DecodedRegion {
    DeviceRect bound;
    std::vector<DeviceRect> rects;
};

// Encodes rectangles that are already sorted (top to bottom, then left to right) and do not
// overlap. The bound is the union of the rectangles; (0,0,0,0) for none.
std::vector<std::uint8_t> encodeRegionData(const std::vector<DeviceRect>& rects);

// Reads region bytes back; nothing when the header is malformed or the sizes do not agree.
std::optional<DecodedRegion> decodeRegionData(const std::vector<std::uint8_t>& data);
// Only the bound of region bytes, without reading the rectangles; nothing when malformed.
std::optional<DeviceRect> regionDataBound(const std::vector<std::uint8_t>& data);

}  // namespace quillmark
