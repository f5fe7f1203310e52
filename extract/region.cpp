/*
 * Builds sets of device pixels from rectangles and polygons, intersects them, and reads them out
 * as rectangles, a byte mask or RGNDATA bytes. Polygon edges are sorted by top row and swept one
 * pixel row at a time; each row's crossings become spans, and the spans a band. Bands enter a
 * region through appendBand, from the top down and without overlap, which keeps the form
 * canonical. The readers depend on that order and on no band being without spans.
 */
#include "extract/region.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace quillmark {

namespace {

struct Edge {
    std::int32_t top;     // first pixel row whose centre the edge crosses
    std::int32_t bottom;  // first row below it
    double x0, y0;        // the edge's upper end
    double dx, dy;        // towards the lower end; dy > 0
    int direction;        // +1 downward in path order, -1 upward
};

struct Crossing {
    double x;
    int direction;
};

// Appends [left, right) to sorted spans, merging it with the last span when they touch or overlap.
void appendSpan(std::vector<std::int32_t>& spans, std::int32_t left, std::int32_t right) {
    // Spans must arrive in ascending order of their left ends, since only the last one is looked
    // at: [2, 5) followed by [5, 9) becomes [2, 9).
    if (left >= right) return;
    if (!spans.empty() && left <= spans.back()) {
        spans.back() = std::max(spans.back(), right);
        return;
    }
    spans.push_back(left);
    spans.push_back(right);
}

// Pixels whose centres lie in [xa, xb): from ceil(xa - 0.5) up to ceil(xb - 0.5), exclusive.
void appendCentreSpan(std::vector<std::int32_t>& spans, double xa, double xb) {
    // Pixel p belongs when xa <= p + 0.5 < xb. From 1.5 to 3.5 this gives 1 and 3, so pixels 1 and
    // 2 are in, and pixel 3, whose centre lies on the right end, is out.
    const double left = std::ceil(xa - 0.5);
    const double right = std::ceil(xb - 0.5);
    if (!(left < right)) return;
    appendSpan(spans, static_cast<std::int32_t>(left), static_cast<std::int32_t>(right));
}

void putLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    // The narrowing casts keep the low byte, so the order does not depend on the host: 0x01020304
    // is written as 04 03 02 01.
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 24));
}

void putRect(std::vector<std::uint8_t>& out, const RegionRect& rect) {
    putLittleEndian(out, static_cast<std::uint32_t>(rect.left));
    putLittleEndian(out, static_cast<std::uint32_t>(rect.top));
    putLittleEndian(out, static_cast<std::uint32_t>(rect.right));
    putLittleEndian(out, static_cast<std::uint32_t>(rect.bottom));
}

}  // namespace

void Region::appendBand(std::int32_t top, std::int32_t bottom, std::vector<std::int32_t> spans) {
    // bound() reads the first and last span of a band unchecked, so a band without spans must not
    // get in.
    if (spans.empty() || top >= bottom) return;
    // Rows 3 and 4 with spans {2, 7} become one band [3, 5). Only the last band is compared, so
    // callers have to append from the top down.
    if (!bands_.empty() && bands_.back().bottom == top && bands_.back().spans == spans) {
        bands_.back().bottom = bottom;
        return;
    }
    bands_.push_back(Band{top, bottom, std::move(spans)});
}

Region Region::rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    Region region;
    // appendBand rejects an empty height but not an empty width, so the width has to be tested
    // here.
    if (left < right && top < bottom) region.appendBand(top, bottom, {left, right});
    return region;
}

namespace {

// The rectangle an axis-aligned four-corner polygon (closed or not) encloses, if it is one. Its
// pixel centres are exactly those of [left, right) x [top, bottom), under either rule.
std::optional<RegionRect> axisAlignedRectangle(const std::vector<DevicePoint>& points) {
    std::size_t count = points.size();
    if (count == 5 && points[4] == points[0]) count = 4;
    if (count != 4) return std::nullopt;
    const DevicePoint& p0 = points[0];
    const DevicePoint& p1 = points[1];
    const DevicePoint& p2 = points[2];
    const DevicePoint& p3 = points[3];
    const bool acrossFirst = p0.y == p1.y && p1.x == p2.x && p2.y == p3.y && p3.x == p0.x;
    const bool downFirst = p0.x == p1.x && p1.y == p2.y && p2.x == p3.x && p3.y == p0.y;
    if (!acrossFirst && !downFirst) return std::nullopt;
    // In both corner orders p0 and p2 are opposite, so their minima and maxima give the sides
    // whatever the starting corner or direction.
    return RegionRect{std::min(p0.x, p2.x), std::min(p0.y, p2.y), std::max(p0.x, p2.x), std::max(p0.y, p2.y)};
}

}  // namespace

Region Region::polygon(const std::vector<DevicePoint>& points, FillRule rule) {
    if (points.size() < 3) return Region();
    if (const auto rect = axisAlignedRectangle(points))
        return rectangle(rect->left, rect->top, rect->right, rect->bottom);
    return outline({points}, rule);
}

Region Region::outline(const std::vector<std::vector<DevicePoint>>& polygons, FillRule rule) {
    Region region;
    std::vector<Edge> edges;
    for (const std::vector<DevicePoint>& points : polygons) {
        if (points.size() < 3) continue;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const DevicePoint& from = points[i];
            // The remainder joins the last point to the first. If the ring already repeats its
            // first point, that closing edge has no height and is dropped below.
            const DevicePoint& to = points[(i + 1) % points.size()];
            if (from.y == to.y) continue;  // horizontal edges cross no row centre
            const bool down = to.y > from.y;
            const DevicePoint& upper = down ? from : to;
            const DevicePoint& lower = down ? to : from;
            // Integer end points: the centres y + 0.5 in [upper.y, lower.y) are the rows upper.y .. lower.y - 1.
            edges.push_back(Edge{upper.y, lower.y, double(upper.x), double(upper.y),
                                 double(lower.x - upper.x), double(lower.y - upper.y), down ? 1 : -1});
        }
    }
    if (edges.empty()) return region;
    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.top < r.top; });

    std::int32_t lastRow = edges.front().bottom;
    for (const Edge& edge : edges) lastRow = std::max(lastRow, edge.bottom);

    // These point into edges, which must not grow or be reordered from here on.
    std::vector<const Edge*> active;
    std::vector<Crossing> crossings;
    std::size_t next = 0;
    for (std::int32_t row = edges.front().top; row < lastRow; ++row) {
        while (next < edges.size() && edges[next].top == row) active.push_back(&edges[next++]);
        // bottom is exclusive. Where an edge over rows 0 to 2 meets one starting at row 3, only
        // the second counts on row 3; keeping both would add a crossing.
        std::erase_if(active, [row](const Edge* edge) { return edge->bottom <= row; });
        if (active.empty()) {
            // The loop's increment follows, hence the minus one. The row must land exactly on that
            // top, because edges are taken in only when their top equals row.
            if (next < edges.size()) row = edges[next].top - 1;  // skip rows without edges
            continue;
        }

        const double centre = row + 0.5;
        crossings.clear();
        // Dividing last keeps a crossing that falls exactly on a pixel centre exact, so such a
        // pixel is decided the same way on every edge.
        for (const Edge* edge : active)
            crossings.push_back(
                Crossing{edge->x0 + (centre - edge->y0) * edge->dx / edge->dy, edge->direction});
        // The order of equal x values has no effect: a run that closes and reopens there gives two
        // touching spans, which appendSpan joins.
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& l, const Crossing& r) { return l.x < r.x; });

        std::vector<std::int32_t> spans;
        if (rule == FillRule::evenOdd) {
            // Closed rings cross each row centre an even number of times, so no crossing is left
            // without a partner.
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
                appendCentreSpan(spans, crossings[i].x, crossings[i + 1].x);
        } else {
            int winding = 0;
            double start = 0;
            // Two nested rings of the same direction count 1, 2, 1, 0 and give one span from the
            // first crossing to the last. With opposite directions the count is 1, 0, 1, 0 and the
            // inner ring is a hole.
            for (const Crossing& crossing : crossings) {
                const int before = winding;
                winding += crossing.direction;
                if (before == 0 && winding != 0) start = crossing.x;
                if (before != 0 && winding == 0) appendCentreSpan(spans, start, crossing.x);
            }
        }
        region.appendBand(row, row + 1, std::move(spans));
    }
    return region;
}

Region Region::intersected(const Region& other) const {
    Region result;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < bands_.size() && j < other.bands_.size()) {
        const Band& a = bands_[i];
        const Band& b = other.bands_[j];
        const std::int32_t top = std::max(a.top, b.top);
        const std::int32_t bottom = std::min(a.bottom, b.bottom);
        if (top < bottom) {
            std::vector<std::int32_t> spans;
            std::size_t p = 0;
            std::size_t q = 0;
            while (p < a.spans.size() && q < b.spans.size()) {
                const std::int32_t left = std::max(a.spans[p], b.spans[q]);
                const std::int32_t right = std::min(a.spans[p + 1], b.spans[q + 1]);
                appendSpan(spans, left, right);
                // The span that ends first can meet nothing further. With {0, 10} against {2, 4,
                // 6, 12} the results are [2, 4) and [6, 10): b's first span is left behind while
                // a's is kept for the second.
                if (a.spans[p + 1] < b.spans[q + 1]) p += 2;
                else q += 2;
            }
            result.appendBand(top, bottom, std::move(spans));
        }
        // Likewise the band that ends higher up is finished, while the other may still overlap the
        // next one.
        if (a.bottom < b.bottom) ++i;
        else if (b.bottom < a.bottom) ++j;
        else {
            ++i;
            ++j;
        }
    }
    return result;
}

RegionRect Region::bound() const {
    if (bands_.empty()) return {};
    RegionRect box{bands_.front().spans.front(), bands_.front().top, bands_.front().spans.back(),
                   bands_.back().bottom};
    // Top and bottom follow from the order of the bands, but the widest reach to either side can
    // be in any of them.
    for (const Band& band : bands_) {
        box.left = std::min(box.left, band.spans.front());
        box.right = std::max(box.right, band.spans.back());
    }
    return box;
}

std::vector<RegionRect> Region::rectangles() const {
    std::vector<RegionRect> rects;
    for (const Band& band : bands_)
        for (std::size_t s = 0; s < band.spans.size(); s += 2)
            rects.push_back(RegionRect{band.spans[s], band.top, band.spans[s + 1], band.bottom});
    return rects;
}

bool Region::contains(std::int32_t x, std::int32_t y) const {
    for (const Band& band : bands_) {
        if (y < band.top || y >= band.bottom) continue;
        for (std::size_t s = 0; s < band.spans.size(); s += 2)
            if (x >= band.spans[s] && x < band.spans[s + 1]) return true;
        // Bands do not overlap, so no later one can hold row y.
        return false;
    }
    return false;
}

std::vector<std::uint8_t> Region::pixelsWithin(const RegionRect& rect) const {
    const std::int64_t width = std::max(0, rect.right - rect.left), height = std::max(0, rect.bottom - rect.top);
    std::vector<std::uint8_t> pixels(std::size_t(width * height), 0);
    // Intersecting first keeps the writes below inside the buffer.
    for (const RegionRect& r : intersected(rectangle(rect.left, rect.top, rect.right, rect.bottom)).rectangles()) {
        for (std::int32_t y = r.top; y < r.bottom; ++y) {
            std::uint8_t* row = pixels.data() + std::size_t(y - rect.top) * std::size_t(width);
            // Offsets are relative to rect: with rect.left 10, a span [12, 14) sets bytes 2 and 3
            // of the row.
            std::fill(row + (r.left - rect.left), row + (r.right - rect.left), std::uint8_t(1));
        }
    }
    return pixels;
}

std::vector<std::uint8_t> Region::regionData() const {
    const std::vector<RegionRect> rects = rectangles();
    std::vector<std::uint8_t> data;
    data.reserve(32 + 16 * rects.size());
    // An empty region still gives the full header, with a count of zero and a zero bound.
    putLittleEndian(data, 32);                                        // dwSize
    putLittleEndian(data, 1);                                         // iType: rectangles
    putLittleEndian(data, static_cast<std::uint32_t>(rects.size()));  // nCount
    putLittleEndian(data, static_cast<std::uint32_t>(16 * rects.size()));  // nRgnSize
    putRect(data, bound());
    for (const RegionRect& rect : rects) putRect(data, rect);
    return data;
}

}  // namespace quillmark
