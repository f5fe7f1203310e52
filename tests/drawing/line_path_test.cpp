// Which lines of a run go into which path.
#include "drawing/line_path.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillmark::drawing {
namespace {

TEST(LineRunTest, ASegmentGoesBackToAPathOfItsPenOnlyOverStrokesItCannotTouch) {
    const LinePen black{20, 0}, red{20, 0xFF};
    struct Segment {
        LinePen pen;
        std::int64_t x1, y1, x2, y2;
    };
    // With pens 20 wide, a horizontal stroke covers 10 either side of its y. In the first case
    // black fills -10 to 10 and red 10 to 30: they share just an edge, so the later strokes go
    // back to their paths. In the last case red at 19 covers 9 to 29, one inside the black on
    // either side, so the second black cannot go back past it.
    struct Case {
        const char* name;
        std::vector<Segment> segments;
        std::vector<std::size_t> segmentsPerPath;
    } cases[] = {
        {"bars of a shaded chart: bands that only abut, two colours cycling",
         {{black, 0, 0, 100, 0}, {red, 0, 20, 100, 20}, {black, 200, 0, 300, 0}, {red, 200, 20, 300, 20}},
         {2, 2}},
        {"a red stroke crosses where the second black one lies: it stays on top",
         {{black, 0, 0, 100, 0}, {red, 150, -50, 150, 50}, {black, 100, 0, 200, 0}},
         {1, 1, 1}},
        {"strokes that overlap by a twip count as touching",
         {{black, 0, 0, 100, 0}, {red, 0, 19, 100, 19}, {black, 0, 38, 100, 38}},
         {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineRun run;
        for (const Segment& s : c.segments) run.add(s.pen, s.x1, s.y1, s.x2, s.y2);
        std::vector<std::size_t> counts;
        for (const LinePath& path : run.paths()) counts.push_back(path.segmentCount());
        EXPECT_EQ(counts, c.segmentsPerPath);
    }
    // A path further back than the look-back is not searched: the segment starts a new path.
    LineRun run;
    run.add(black, 0, 0, 10, 0);
    // These strokes have colours of their own and lie at y 1000 or beyond, so the last black one
    // is held back by the number of paths between, not by touching.
    for (std::size_t i = 0; i < LineRun::kLookBack; ++i) {
        run.add(LinePen{20, static_cast<std::uint32_t>(i + 1)}, 0, 1000 + 100 * std::int64_t(i), 10, 1000);
    }
    run.add(black, 0, 50, 10, 50);
    // The first black path, one for each colour between, and the new black path.
    EXPECT_EQ(run.paths().size(), LineRun::kLookBack + 2);
}

}  // namespace
}  // namespace quillmark::drawing
