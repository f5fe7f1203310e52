// The shapes of painted paths: kept whole with their curves, dropped, or cut to the clip; thin
// filled rectangles as rules.
#include "layout/vector_shapes.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "records/shape_geometry.h"

namespace quillmark {
namespace {

// Builds four points for five verbs, since Close takes no point of its own. The path is filled and
// not stroked, which a thin rectangle must be to become a rule, and the fill colour set here is
// the one the rule tests expect back as the stroke colour.
VectorPath rectangle(float left, float top, float right, float bottom) {
    VectorPath path;
    path.verbs = {PathVerb::Move, PathVerb::Line, PathVerb::Line, PathVerb::Line, PathVerb::Close};
    path.points = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    path.filled = true;
    path.fillColour = 0x0000FF;
    return path;
}

VectorPath disc() {  // a circle of radius 50 at (100, 100), four curves
    VectorPath path;
    // Control points 0.5523 of the radius from the ends of a quarter arc make a cubic curve follow
    // the circle closely; here that is about 27.6. The path needs 13 points: one for Move and
    // three for each of the four curves.
    const float c = 0.5523f * 50;
    path.verbs = {PathVerb::Move, PathVerb::Curve, PathVerb::Curve, PathVerb::Curve, PathVerb::Curve, PathVerb::Close};
    path.points = {{150, 100}, {150, 100 + c}, {100 + c, 150}, {100, 150}, {100 - c, 150}, {50, 100 + c}, {50, 100},
                   {50, 100 - c}, {100 - c, 50}, {100, 50}, {100 + c, 50}, {150, 100 - c}, {150, 100}};
    path.filled = true;
    path.stroked = true;
    path.lineWidth = 2;
    return path;
}

// Indexes the letters by the enumerator's value, so it relies on ShapeVerb running Move, Line,
// Curve, Close from 0. A reordered enum would give wrong letters here.
std::string verbsOf(const WriterShape& shape) {
    std::string out;
    for (ShapeVerb verb : shape.verbs) out += "MLCZ"[static_cast<int>(verb)];
    return out;
}

TEST(VectorShapes, PathsAreKeptWholeDroppedOrCutToTheClip) {
    struct Case {
        std::string name;
        VectorPath path;
        std::optional<ClipBox> clip;
        // An entry that starts with "poly" is not compared verb by verb, because the number of
        // lines in a flattened curve is not fixed. Only its last letter, the paint, is compared,
        // and no curve may remain.
        std::vector<std::string> shapes;  // verbs of each shape, then "f" filled, "s" stroked
    };
    // The disc reaches from 50 to 150 both ways, so the box to 200 holds it whole, the one from
    // 300 misses it, and the one ending at x 100 cuts it through its centre.
    const std::vector<Case> cases{
        {"no clip keeps the curves", disc(), std::nullopt, {"MCCCCZ fs"}},
        {"inside the clip", disc(), ClipBox{0, 0, 200, 200}, {"MCCCCZ fs"}},
        {"outside the clip", disc(), ClipBox{300, 300, 400, 400}, {}},
        {"across the clip: the fill, then the stroke, flattened and cut", disc(), ClipBox{0, 0, 100, 200},
         {"polygon f", "polyline s"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shapes = shapesOfPath(c.path, c.clip, 2.0f);
        ASSERT_EQ(shapes.size(), c.shapes.size());
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            const WriterShape& shape = *shapes[i];
            const std::string paint = std::string(shape.flags & kShapeFilled ? "f" : "") +
                                      (shape.flags & kShapeStroked ? "s" : "");
            const std::string verbs = verbsOf(shape);
            // Keeps verbs and points in step, also for cut outlines whose verbs are not known
            // beforehand: a whole disc must have 13 points.
            EXPECT_EQ(static_cast<long long>(shape.points.size()), shapePointsNeeded(shape.verbs));
            if (c.shapes[i].rfind("poly", 0) == 0) {
                EXPECT_EQ(verbs.find('C'), std::string::npos) << "a cut outline is flattened";
                EXPECT_EQ(paint, c.shapes[i].substr(c.shapes[i].size() - 1));
                for (const ShapePoint& point : shape.points) EXPECT_LE(point.x, 200.01f) << "cut at x 100, zoom 2";
            } else {
                EXPECT_EQ(verbs + " " + paint, c.shapes[i]);
            }
        }
    }
}

TEST(VectorShapes, ThinFilledRectanglesBecomeRules) {
    struct Case {
        std::string name;
        VectorPath path;
        bool rule;
        ShapePoint from, to;  // the rule, writer units at zoom 2
        float width;
    };
    // Has the same measurements as the first rule below, so the stroke alone is what keeps it from
    // becoming one.
    VectorPath stroked = rectangle(10, 10, 210, 11);
    stroked.stroked = true;
    VectorPath seeThrough = rectangle(10, 10, 210, 11);
    seeThrough.fillOpacity = 0.5f;
    // A rule runs along the middle of its rectangle and is as wide as the rectangle is thin. From
    // y 10 to 11 the middle is 10.5, at zoom 2 y 21 with width 2; from x 50 to 50.5 it is 50.25,
    // so x 100.5 with width 1.
    const std::vector<Case> cases{
        {"a horizontal rule", rectangle(10, 10, 210, 11), true, {20, 21}, {420, 21}, 2},
        {"a vertical rule", rectangle(50, 20, 50.5f, 120), true, {100.5f, 40}, {100.5f, 240}, 1},
        {"a see-through rule keeps its opacity", seeThrough, true, {20, 21}, {420, 21}, 2},
        {"too thick", rectangle(10, 10, 210, 12), false, {}, {}, 0},
        {"too short for its thickness", rectangle(10, 10, 13, 11), false, {}, {}, 0},
        {"filled and stroked", stroked, false, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shapes = shapesOfPath(c.path, std::nullopt, 2.0f);
        ASSERT_EQ(shapes.size(), 1u);
        const WriterShape& shape = *shapes[0];
        // A rectangle that is no rule stays one filled outline. Only the filled bit is tested,
        // because the stroked case has its stroke flag as well.
        if (!c.rule) {
            EXPECT_TRUE(shape.flags & kShapeFilled);
            EXPECT_EQ(verbsOf(shape), "MLLLZ");
            continue;
        }
        // The flags must match exactly: a fill left beside the stroke would paint the shape twice,
        // which would show in the see-through case.
        EXPECT_EQ(shape.flags, kShapeStroked);
        EXPECT_EQ(verbsOf(shape), "ML");
        EXPECT_EQ(shape.strokeColour, 0x0000FFu);
        EXPECT_FLOAT_EQ(shape.strokeOpacity, c.path.fillOpacity);
        EXPECT_FLOAT_EQ(shape.lineWidth, c.width);
        // Cap 0 ends the line flat at its end points; a round or square cap would make the rule
        // longer than the rectangle it replaces.
        EXPECT_EQ(shape.cap, 0);
        ASSERT_EQ(shape.points.size(), 2u);
        EXPECT_FLOAT_EQ(shape.points[0].x, c.from.x);
        EXPECT_FLOAT_EQ(shape.points[0].y, c.from.y);
        EXPECT_FLOAT_EQ(shape.points[1].x, c.to.x);
        EXPECT_FLOAT_EQ(shape.points[1].y, c.to.y);
    }
}

// A dashed stroke drawn out as its dashes: lengths and gaps from the pattern, the phase moving
// the start, and dashes of no length drawn as dots where the caps are round.
TEST(VectorShapes, DashedStrokesAreDrawnOutAsTheirDashes) {
    struct Case {
        std::string name;
        std::vector<float> dash;
        float phase;
        std::uint8_t cap;
        std::vector<float> lengths;  // of the dashes drawn, in order
    };
    // The line is 100 long. With phase 5 the first dash has 5 left, the next ones start at 15, 35,
    // 55 and 75, and the one at 95 is cut to 5 by the line's end. The pattern 30, 10, 5, 10
    // repeats every 55, giving dashes at 0, 40, 55 and 95.
    const std::vector<Case> cases{
        {"even dashes", {10, 10}, 0, 0, {10, 10, 10, 10, 10}},
        {"a phase shortens the first", {10, 10}, 5, 0, {5, 10, 10, 10, 10, 5}},
        {"long and short", {30, 10, 5, 10}, 0, 0, {30, 5, 30, 5}},
        {"round dots", {0, 20}, 0, 1, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriterShape line;
        line.flags = kShapeStroked;
        line.lineWidth = 4;
        line.cap = c.cap;
        line.dash = c.dash;
        line.dashPhase = c.phase;
        line.verbs = {ShapeVerb::Move, ShapeVerb::Line};
        line.points = {{0, 0}, {100, 0}};
        const WriterShape drawn = dashedStroke(line);
        EXPECT_EQ(drawn.flags, kShapeStroked);
        // The pattern has to be gone from the result, or the dashes would be dashed again when
        // drawn.
        EXPECT_TRUE(drawn.dash.empty());
        std::vector<float> lengths;
        float start = 0;
        // Verbs and points share one index because Move and Line take one point each; a curve or a
        // Close in the result would break that pairing. The line is horizontal, so the difference
        // in x is the dash's length.
        for (std::size_t i = 0; i < drawn.verbs.size(); ++i) {
            if (drawn.verbs[i] == ShapeVerb::Move) start = drawn.points[i].x;
            if (drawn.verbs[i] == ShapeVerb::Line) lengths.push_back(drawn.points[i].x - start);
        }
        ASSERT_EQ(lengths.size(), c.lengths.size());
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            if (c.lengths[i] == 0) {
                EXPECT_GT(lengths[i], 0.0f) << "a dot has a sliver of length, so its caps are drawn";
                EXPECT_LT(lengths[i], 0.5f);
            } else {
                EXPECT_NEAR(lengths[i], c.lengths[i], 1e-3) << i;
            }
        }
    }
}

}  // namespace
}  // namespace quillmark
