#pragma once
// Consecutive lines drawn with the same pen, gathered into one path. A PDF draws a curve, a chart
// or a table as many short segments; each as its own drawing object makes a page of a few thousand
// objects, which the word processors open very slowly. One freeform object per run of segments
// draws the same strokes: a segment that starts where the previous one ended continues the stroke,
// any other starts a new one.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "drawing/twip_box.h"
#include "records/writer_model.h"

namespace quillmark::drawing {

// Colour and width of a line, in twips.
struct LinePen {
    std::int64_t widthTwips = 0;
    std::uint32_t colour = 0;
    bool operator==(const LinePen&) const = default;
};

struct PathPoint {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool startsStroke = false;  // a move to this point rather than a line from the previous one
};

class LinePath {
public:
    // Segment ends closer than this (one writer unit) are the same point: the layout rounds each
    // segment's ends on its own, so a connected stroke comes back with steps of one unit.
    static constexpr std::int64_t kJoinTwips = 6;
    // A path is closed for more once it holds this many points; the next segment starts a new one.
    static constexpr std::size_t kMostPoints = 4096;

    explicit LinePath(LinePen pen) : pen_(pen) {}

    // Continues the stroke when `from` is the last point, starts a new stroke otherwise.
    void addSegment(std::int64_t fromX, std::int64_t fromY, std::int64_t toX, std::int64_t toY);

    const LinePen& pen() const { return pen_; }
    const std::vector<PathPoint>& points() const { return points_; }
    std::size_t segmentCount() const { return segments_; }
    bool empty() const { return segments_ == 0; }
    bool full() const { return points_.size() >= kMostPoints; }

    std::int64_t left() const { return left_; }
    std::int64_t top() const { return top_; }
    std::int64_t right() const { return right_; }
    std::int64_t bottom() const { return bottom_; }

    // Whether ink of this path may reach into the given box: the box around its points, widened
    // by half the pen on every side, overlaps the given box.
    bool mayTouch(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) const;

private:
    void addPoint(std::int64_t x, std::int64_t y, bool startsStroke);

    LinePen pen_;
    std::vector<PathPoint> points_;
    std::size_t segments_ = 0;
    std::int64_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};

}  // namespace quillmark::drawing

namespace quillmark::drawing {

// The paths of one run of consecutive lines of a page, in drawing order. A segment joins the last
// path when it has that path's pen; otherwise it joins an earlier path of its pen when none of the
// paths drawn after that one may touch it (so moving it down in the stacking order changes nothing
// on the page), and starts a new path when neither is possible. A chart or a shaded bar drawn as
// hundreds of strokes that cycle through a few colours so becomes a few paths, not hundreds.
class LineRun {
public:
    // How many of the latest paths a segment may go back over to find one of its pen.
    static constexpr std::size_t kLookBack = 256;

    void add(const LinePen& pen, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2);
    const std::vector<LinePath>& paths() const { return paths_; }
    bool empty() const { return paths_.empty(); }
    void clear() { paths_.clear(); }

private:
    std::vector<LinePath> paths_;
};

// Adds a line record to the run, in twips: a solid line as one segment, a dashed one as its dashes,
// each a segment of the path (the dash pattern then looks the same in every word processor). A
// line whose ends round to one point adds nothing.
void addWriterLine(LineRun& run, const WriterLine& line);

// The box of a path's drawing object: around its points, padded by half the pen (at least half a
// point) so that it has an extent in both directions.
TwipBox strokeBox(const LinePath& path);

}  // namespace quillmark::drawing
