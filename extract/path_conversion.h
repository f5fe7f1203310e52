#pragma once
// Conversion of a path of the graphics state into device points for lines, filled polygons and
// clipping regions.
//
// Every point of every subpath, curve control points included (curves are not flattened), becomes
// the rounded device point of the current matrix. For filling and clipping each subpath is closed
// (its first point repeated when the last differs) and consecutive subpaths whose bounding boxes
// overlap are joined into one polygon through the polygon's first point, the junction point. All
// points are held within [-pageWidth, 2 * pageWidth] x [-pageHeight, 2 * pageHeight].
//
// The converter keeps its buffers between paths (room for 256 points and 16 subpaths from the
// start), so ordinary paths convert without allocating.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "extract/page_content.h"
#include "extract/transform_matrix.h"

namespace quillmark {

class PathConverter {
public:
    PathConverter();

    // Starts a path. With forFill the subpaths are closed and joined into polygons.
    void begin(const TransformMatrix& matrix, std::int32_t pageWidth, std::int32_t pageHeight, bool forFill);
    void beginSubpath();
    // A point of the current subpath in user space.
    void addPoint(double x, double y);
    // Closes, clamps and (for filling) joins the subpaths.
    void finish();

    // The subpaths in device points (after finish; closed when converting for filling).
    std::size_t subpathCount() const { return subpathStarts_.size(); }
    std::span<const DevicePoint> subpath(std::size_t index) const;

    // The polygons (after finish of a path converted for filling).
    std::size_t polygonCount() const { return polygonStarts_.size(); }
    std::span<const DevicePoint> polygon(std::size_t index) const;

private:
    struct Box {
        std::int16_t minX, minY, maxX, maxY;
    };
    static bool overlaps(const Box& box, const Box& other);

    TransformMatrix matrix_;
    std::int32_t pageWidth_ = 0;
    std::int32_t pageHeight_ = 0;
    bool forFill_ = false;

    std::vector<DevicePoint> points_;        // the subpaths one after another
    std::vector<std::size_t> subpathStarts_;
    std::vector<std::size_t> subpathSizes_;
    std::vector<Box> boxes_;
    std::vector<DevicePoint> polygonPoints_;  // the polygons one after another
    std::vector<std::size_t> polygonStarts_;
    std::vector<std::size_t> polygonSizes_;
};

}  // namespace quillmark
