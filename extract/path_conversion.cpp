/*
 * Maps path points through a matrix to integer device points and, for filling, closes the subpaths
 * and gathers them into polygons. One conversion is begin, then beginSubpath and addPoint, then a
 * single finish, after which the spans can be read. Subpaths and polygons are start and size pairs
 * over two shared point buffers, so a start stays right when a buffer grows. A second finish
 * without begin would append to the box and polygon lists again.
 */
#include "extract/path_conversion.h"

#include <algorithm>

#include "extract/device_rounding.h"

namespace quillmark {

namespace {
constexpr std::size_t kInitialPoints = 256;
constexpr std::size_t kInitialSubpaths = 16;
}  // namespace

PathConverter::PathConverter() {
    points_.reserve(kInitialPoints);
    // The extra room allows one added point per subpath, such as the repeated first point while
    // finish uses this buffer as scratch.
    polygonPoints_.reserve(kInitialPoints + kInitialSubpaths);
    subpathStarts_.reserve(kInitialSubpaths);
    subpathSizes_.reserve(kInitialSubpaths);
    boxes_.reserve(kInitialSubpaths);
    polygonStarts_.reserve(kInitialSubpaths);
    polygonSizes_.reserve(kInitialSubpaths);
}

void PathConverter::begin(const TransformMatrix& matrix, std::int32_t pageWidth, std::int32_t pageHeight,
                          bool forFill) {
    matrix_ = matrix;
    pageWidth_ = pageWidth;
    pageHeight_ = pageHeight;
    forFill_ = forFill;
    points_.clear();
    subpathStarts_.clear();
    subpathSizes_.clear();
    boxes_.clear();
    polygonPoints_.clear();
    polygonStarts_.clear();
    polygonSizes_.clear();
}

void PathConverter::beginSubpath() {
    subpathStarts_.push_back(points_.size());
    subpathSizes_.push_back(0);
}

void PathConverter::addPoint(double x, double y) {
    // A point that arrives before any beginSubpath opens the first subpath itself, so back() below
    // has an element.
    if (subpathStarts_.empty()) beginSubpath();
    points_.push_back(DevicePoint{rounded(matrix_.mapX(x, y)), rounded(matrix_.mapY(x, y))});
    ++subpathSizes_.back();
}

bool PathConverter::overlaps(const Box& box, const Box& other) {
    // The comparisons are strict, so boxes that only share an edge do not overlap: with x ranges 0
    // to 10 and 10 to 20, 10 > 10 fails.
    return box.maxX > other.minX && box.minX < other.maxX && box.maxY > other.minY && box.minY < other.maxY;
}

void PathConverter::finish() {
    const std::size_t count = subpathStarts_.size();
    if (forFill_) {
        // Boxes from the unclamped device points, then close every subpath that does not end where
        // it starts. Points are appended at the end of the buffer, so the subpaths are rebuilt in
        // place from the back to keep them contiguous.
        std::vector<DevicePoint> closed;
        closed.swap(polygonPoints_);  // reuse the polygon buffer's capacity as scratch
        closed.clear();
        for (std::size_t s = 0; s < count; ++s) {
            const DevicePoint* first = points_.data() + subpathStarts_[s];
            const std::size_t size = subpathSizes_[s];
            Box box{0, 0, 0, 0};
            if (size > 0) {
                std::int32_t minX = first->x, maxX = first->x, minY = first->y, maxY = first->y;
                for (std::size_t p = 1; p < size; ++p) {
                    minX = std::min(minX, first[p].x);
                    maxX = std::max(maxX, first[p].x);
                    minY = std::min(minY, first[p].y);
                    maxY = std::max(maxY, first[p].y);
                }
                // The boxes are held as 16-bit values.
                box = Box{static_cast<std::int16_t>(minX), static_cast<std::int16_t>(minY),
                          static_cast<std::int16_t>(maxX), static_cast<std::int16_t>(maxY)};
            }
            boxes_.push_back(box);
            const std::size_t start = closed.size();
            closed.insert(closed.end(), first, first + size);
            // The test uses rounded points, so ends that round to the same device point count as
            // closed, and a single point is not doubled.
            if (size > 0 && !(first[size - 1] == first[0])) closed.push_back(first[0]);
            // Two open triangles with starts 0, 3 and sizes 3, 3 become starts 0, 4 and sizes 4,
            // 4.
            subpathStarts_[s] = start;
            subpathSizes_[s] = closed.size() - start;
        }
        // The two swaps make the closed points current and hand the old point buffer to the
        // polygons, so both allocations survive.
        points_.swap(closed);
        polygonPoints_.swap(closed);
        polygonPoints_.clear();
    }

    const std::int32_t minX = -pageWidth_, maxX = 2 * pageWidth_;
    const std::int32_t minY = -pageHeight_, maxY = 2 * pageHeight_;
    for (DevicePoint& point : points_) {
        // On a page 600 wide, x = 5000 becomes 1200. The inner max keeps the upper bound from
        // falling below the lower one, which std::clamp requires.
        point.x = std::clamp(point.x, minX, std::max(minX, maxX));
        point.y = std::clamp(point.y, minY, std::max(minY, maxY));
    }
    if (!forFill_) return;

    std::size_t i = 0;
    while (i < count) {
        const std::size_t polygonStart = polygonPoints_.size();
        const DevicePoint* first = points_.data() + subpathStarts_[i];
        polygonPoints_.insert(polygonPoints_.end(), first, first + subpathSizes_[i]);
        // Taken after clamping, so it equals the polygon's first stored point; an empty subpath
        // gives (0, 0).
        const DevicePoint junction = subpathSizes_[i] > 0 ? first[0] : DevicePoint{};
        ++i;
        while (i < count) {
            std::size_t ii = i;
            while (ii < count && !overlaps(boxes_[ii], boxes_[i])) ++ii;
            if (ii == count) break;
            for (std::size_t m = i; m <= ii; ++m) {
                // Each joined part is preceded by the junction: two closed subpaths of 5 points
                // give 5 + 1 + 5 = 11.
                polygonPoints_.push_back(junction);
                const DevicePoint* part = points_.data() + subpathStarts_[m];
                polygonPoints_.insert(polygonPoints_.end(), part, part + subpathSizes_[m]);
            }
            i = ii + 1;
        }
        polygonStarts_.push_back(polygonStart);
        polygonSizes_.push_back(polygonPoints_.size() - polygonStart);
    }
}

std::span<const DevicePoint> PathConverter::subpath(std::size_t index) const {
    // The span views the converter's own buffer, so it must not be used once the next path begins;
    // the index is not checked.
    return {points_.data() + subpathStarts_[index], subpathSizes_[index]};
}

std::span<const DevicePoint> PathConverter::polygon(std::size_t index) const {
    return {polygonPoints_.data() + polygonStarts_[index], polygonSizes_[index]};
}

}  // namespace quillmark
