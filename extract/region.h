#pragma once
// Banded rectangle regions: the clipping model of the capture device.
//
// A region is a set of device pixels, stored as horizontal bands (top inclusive, bottom exclusive)
// each holding sorted, non-touching spans [left, right). Vertically adjacent bands with identical
// spans are merged, so a region has exactly one canonical form and two regions covering the same
// pixels compare equal. Polygons are scan-converted at pixel centres: pixel (x, y) belongs to the
// polygon's region when the point (x + 0.5, y + 0.5) lies inside it under the chosen fill rule.

#include <cstdint>
#include <vector>

#include "extract/page_content.h"

namespace quillmark {

struct RegionRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;   // exclusive
    std::int32_t bottom = 0;  // exclusive
    bool operator==(const RegionRect&) const = default;
};

enum class FillRule {
    evenOdd,
    nonZeroWinding,
};

class Region {
public:
    Region() = default;  // the empty region

    // The pixels of [left, right) x [top, bottom); empty when either extent is not positive.
    static Region rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    // The pixels whose centres the closed polygon through the points encloses (the last point joins
    // the first). Fewer than three points enclose nothing.
    static Region polygon(const std::vector<DevicePoint>& points, FillRule rule);
    // The pixels whose centres an outline of several closed polygons encloses, the fill rule
    // deciding between them (a ring's hole, two separate discs).
    static Region outline(const std::vector<std::vector<DevicePoint>>& polygons, FillRule rule);

    Region intersected(const Region& other) const;

    bool empty() const { return bands_.empty(); }
    // Whether the region is one rectangle (or nothing); bands with equal spans are merged, so a
    // rectangle is a single band of a single span.
    bool isRectangle() const { return bands_.size() <= 1 && (bands_.empty() || bands_.front().spans.size() == 2); }
    // Bounding rectangle; all zero for the empty region.
    RegionRect bound() const;
    // Rectangles top to bottom and, within a band, left to right; they never overlap.
    std::vector<RegionRect> rectangles() const;
    // Whether the pixel (x, y) belongs to the region.
    bool contains(std::int32_t x, std::int32_t y) const;
    // One byte per pixel of the rectangle, rows from the top: 1 where the pixel belongs to the
    // region, else 0.
    std::vector<std::uint8_t> pixelsWithin(const RegionRect& rect) const;

    // The region in the Windows RGNDATA layout: a 32-byte little-endian header (dwSize 32,
    // iType 1, nCount, nRgnSize 16 * nCount, rcBound left, top, right, bottom) followed by nCount
    // rectangles of four int32 (left, top, right, bottom).
    std::vector<std::uint8_t> regionData() const;

    bool operator==(const Region&) const = default;

private:
    struct Band {
        std::int32_t top = 0;
        std::int32_t bottom = 0;
        std::vector<std::int32_t> spans;  // left0, right0, left1, right1, ... sorted, disjoint
        bool operator==(const Band&) const = default;
    };

    // Appends a band below the last one, merging it into the last band when it continues it with
    // identical spans; bands without spans are dropped.
    void appendBand(std::int32_t top, std::int32_t bottom, std::vector<std::int32_t> spans);

    std::vector<Band> bands_;
};

}  // namespace quillmark
