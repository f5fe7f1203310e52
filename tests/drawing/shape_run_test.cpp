// Which neighbouring shapes become one drawing object, and what the object holds.
#include "drawing/shape_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark::drawing {
namespace {

// A closed square of side 100 writer units at (x, y).
WriterShape square(float x, float y, std::uint32_t flags) {
    WriterShape shape;
    shape.flags = flags;
    shape.fillColour = 0x0000FF;
    shape.strokeColour = 0x000000;
    shape.lineWidth = 4;
    shape.verbs = {ShapeVerb::Move, ShapeVerb::Line, ShapeVerb::Line, ShapeVerb::Line, ShapeVerb::Close};
    // Close takes no point, so the five verbs need four.
    shape.points = {{x, y}, {x + 100, y}, {x + 100, y + 100}, {x, y + 100}};
    return shape;
}

WriterShape strokeOf(float x, float y) { return square(x, y, kShapeStroked); }
WriterShape fillOf(float x, float y) { return square(x, y, kShapeFilled); }

TEST(ShapeRun, NeighboursThatPaintAlikeBecomeOneObject) {
    WriterShape redPen = strokeOf(200, 0);
    redPen.strokeColour = 0x0000FF;
    WriterShape seeThrough = fillOf(100, 0);
    seeThrough.fillOpacity = 0.5f;
    WriterShape dashed = square(0, 200, kShapeFilled | kShapeStroked);
    dashed.dash = {20, 10};
    WriterShape otherRule = fillOf(100, 0);
    otherRule.flags |= kShapeEvenOdd;
    struct Case {
        std::string name;
        std::vector<WriterShape> shapes;
        // Zero leaves the number of subpaths unchecked, as for the dashes, which are checked
        // further down by their verbs.
        std::vector<std::size_t> subpaths;  // subpaths of each object, in order
    };
    // In the case of another pen between, the third stroke has the first one's pen but still
    // starts a new object, so nothing is moved across the red one. Fills join when they share an
    // edge, as at x 100, but not when they overlap, as 0 to 100 and 50 to 150 do. Earlier members
    // count as well as the last: the fill at 20 is clear of the one at 200 but overlaps the first.
    const std::vector<Case> cases{
        {"the strokes of a table's cells", {strokeOf(0, 0), strokeOf(100, 0), strokeOf(0, 100), strokeOf(100, 100)},
         {4}},
        {"overlapping strokes of one pen", {strokeOf(0, 0), strokeOf(50, 50)}, {2}},
        {"another pen between keeps the order", {strokeOf(0, 0), redPen, strokeOf(300, 0)}, {1, 1, 1}},
        {"fills that touch", {fillOf(0, 0), fillOf(100, 0), fillOf(0, 100)}, {3}},
        {"fills that overlap", {fillOf(0, 0), fillOf(50, 50)}, {1, 1}},
        {"a fill overlapping an earlier member", {fillOf(0, 0), fillOf(200, 0), fillOf(20, 20)}, {2, 1}},
        {"see-through fills", {fillOf(0, 0), seeThrough}, {1, 1}},
        {"another fill rule", {fillOf(0, 0), otherRule}, {1, 1}},
        {"a fill beside a stroke", {fillOf(0, 0), strokeOf(200, 0)}, {1, 1}},
        {"a dashed outline is its fill, then its dashes", {dashed}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeRun run;
        for (const WriterShape& shape : c.shapes) run.add(shape);
        ASSERT_EQ(run.shapes().size(), c.subpaths.size());
        std::size_t points = 0;
        for (std::size_t i = 0; i < c.subpaths.size(); ++i) {
            const WriterShape& object = *run.shapes()[i];
            std::size_t moves = 0;
            // The comparison adds 1 for a Move and 0 otherwise; each Move opens a subpath.
            for (ShapeVerb verb : object.verbs) moves += verb == ShapeVerb::Move;
            if (c.subpaths[i] > 0) {
                EXPECT_EQ(moves, c.subpaths[i]) << "object " << i;
            }
            // Joining must keep verbs and points in step: one point too many or too few would
            // shift the subpaths after it.
            EXPECT_EQ(static_cast<long long>(object.points.size()), shapePointsNeeded(object.verbs));
            points += object.points.size();
        }
        if (c.name == "the strokes of a table's cells") {
            // Four squares of four points each: edges that neighbours share are kept twice, not
            // merged.
            EXPECT_EQ(points, 16u);
        }
        if (c.name == "a dashed outline is its fill, then its dashes") {
            // The fill has to come first so that the dashes are painted over it.
            EXPECT_EQ(run.shapes()[0]->flags, kShapeFilled);
            EXPECT_EQ(run.shapes()[1]->flags, kShapeStroked);
            EXPECT_GT(run.shapes()[1]->verbs.size(), 10u) << "the dashes drawn out";
        }
    }
}

TEST(ShapeRun, WithoutItsFillAShapeKeepsOnlyItsStroke) {
    // The even-odd flag concerns the fill, so it must go together with it: the flags expected
    // below are the stroke's alone.
    const WriterShape both = square(0, 0, kShapeFilled | kShapeStroked | kShapeEvenOdd);
    ShapeRun run;
    run.add(both, true);
    run.add(fillOf(200, 0), true);
    ASSERT_EQ(run.shapes().size(), 1u) << "a fill alone draws nothing";
    EXPECT_EQ(run.shapes()[0]->flags, kShapeStroked);
    EXPECT_EQ(run.shapes()[0]->points, both.points);
}

TEST(ShapeRun, AJoinedObjectKeepsToItsPointBudgetAndTheRecordsStayAsTheyWere) {
    std::vector<WriterShape> cells;
    // The integer division gives the row, 40 squares to each, so cell 41 lies at (100, 100). All
    // have the same pen, which leaves the point budget as the reason to split: 1500 squares have
    // 6000 points, more than the 4000 one object may hold.
    for (int i = 0; i < 1500; ++i) cells.push_back(strokeOf(float(i % 40) * 100, float(i / 40) * 100));
    ShapeRun run;
    for (const WriterShape& cell : cells) run.add(cell);
    ASSERT_GT(run.shapes().size(), 1u);
    std::size_t points = 0;
    for (const WriterShape* object : run.shapes()) {
        EXPECT_LE(object->points.size(), 4000u);
        points += object->points.size();
    }
    // The sum shows that no square is lost or drawn twice where one object ends and the next
    // begins.
    EXPECT_EQ(points, 1500u * 4u);
    EXPECT_EQ(cells.front().points.size(), 4u) << "a record's shape is not changed";
    run.clear();
    EXPECT_TRUE(run.empty());
}

}  // namespace
}  // namespace quillmark::drawing
