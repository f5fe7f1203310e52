/*
 * Writes and reads the byte form of a list of rectangles: a 32-byte header with the count, the
 * sizes and the bound, then 16 bytes for each rectangle. Encoding computes the bound from the
 * list. Both readers first pass the bytes through wellFormed, and the unchecked get32 and getRect
 * depend on that. They hand back the stored bound without comparing it with the rectangles.
 */
#include "extract/region_data.h"

#include <algorithm>

namespace quillmark {

namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t get32(const std::vector<std::uint8_t>& data, size_t offset) {
    // The four bytes must lie within data. The casts come before the shifts so that a high byte of
    // 0x80 or more does not shift into the sign of an int.
    return static_cast<std::uint32_t>(data[offset]) | static_cast<std::uint32_t>(data[offset + 1]) << 8 |
           static_cast<std::uint32_t>(data[offset + 2]) << 16 | static_cast<std::uint32_t>(data[offset + 3]) << 24;
}

void putRect(std::vector<std::uint8_t>& out, const DeviceRect& rect) {
    put32(out, static_cast<std::uint32_t>(rect.left));
    put32(out, static_cast<std::uint32_t>(rect.top));
    put32(out, static_cast<std::uint32_t>(rect.right));
    put32(out, static_cast<std::uint32_t>(rect.bottom));
}

DeviceRect getRect(const std::vector<std::uint8_t>& data, size_t offset) {
    return DeviceRect{static_cast<std::int32_t>(get32(data, offset)), static_cast<std::int32_t>(get32(data, offset + 4)),
                      static_cast<std::int32_t>(get32(data, offset + 8)),
                      static_cast<std::int32_t>(get32(data, offset + 12))};
}

constexpr size_t kHeaderSize = 32;
constexpr size_t kRectSize = 16;

}  // namespace

std::vector<std::uint8_t> encodeRegionData(const std::vector<DeviceRect>& rects) {
    DeviceRect bound;
    if (!rects.empty()) {
        // Starting from the first rectangle and not from zeros keeps the origin out of the bound:
        // a single rectangle from 5 to 9 gives 5 as its left, not 0.
        bound = rects.front();
        for (const DeviceRect& rect : rects) {
            bound.left = std::min(bound.left, rect.left);
            bound.top = std::min(bound.top, rect.top);
            bound.right = std::max(bound.right, rect.right);
            bound.bottom = std::max(bound.bottom, rect.bottom);
        }
    }
    std::vector<std::uint8_t> out;
    out.reserve(kHeaderSize + kRectSize * rects.size());
    put32(out, static_cast<std::uint32_t>(kHeaderSize));
    put32(out, 1);  // rectangles
    put32(out, static_cast<std::uint32_t>(rects.size()));
    put32(out, static_cast<std::uint32_t>(kRectSize * rects.size()));
    putRect(out, bound);
    for (const DeviceRect& rect : rects) putRect(out, rect);
    return out;
}

namespace {

bool wellFormed(const std::vector<std::uint8_t>& data) {
    // The length test has to come first, since the reads after it need the header to be there.
    if (data.size() < kHeaderSize || get32(data, 0) != kHeaderSize || get32(data, 4) != 1) return false;
    std::uint32_t count = get32(data, 8);
    // Two rectangles need a size field of 32 and 64 bytes in all; a longer buffer fails just as a
    // shorter one does.
    return get32(data, 12) == count * kRectSize && data.size() == kHeaderSize + size_t{count} * kRectSize;
}

}  // namespace

std::optional<DeviceRect> regionDataBound(const std::vector<std::uint8_t>& data) {
    if (!wellFormed(data)) return std::nullopt;
    return getRect(data, 16);
}

std::optional<DecodedRegion> decodeRegionData(const std::vector<std::uint8_t>& data) {
    if (!wellFormed(data)) return std::nullopt;
    std::uint32_t count = get32(data, 8);
    DecodedRegion region;
    region.bound = getRect(data, 16);
    for (std::uint32_t i = 0; i < count; ++i) region.rects.push_back(getRect(data, kHeaderSize + i * kRectSize));
    return region;
}

}  // namespace quillmark
