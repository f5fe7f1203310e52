/*
 * Tests how a Region is built from polygons, outlines and rectangles, intersected and written out
 * as bytes. Most tests compare its rectangle list with one worked out by hand: bands from top to
 * bottom, each running left to right, with right and bottom edges exclusive. Random polygons are
 * instead compared pixel by pixel with insidePolygon, a separate count of edge crossings that
 * shares no code with Region. A pixel belongs to a region when its centre, at x + 0.5 and y + 0.5,
 * lies inside the shape under the chosen fill rule.
 */
#include "extract/region.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace quillmark {
namespace {

using Rects = std::vector<RegionRect>;

// The corners run clockwise on a y-down device and the last edge back to the start is left
// implied.
std::vector<DevicePoint> square(int left, int top, int right, int bottom) {
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

// Puts two polygons into one point list: two squares of 4 points become 11. The path runs from the
// first start to the second and, through the implied last edge, back again, so the link is crossed
// once each way and cancels under both fill rules. Both lists must have at least one point.
std::vector<DevicePoint> joined(std::vector<DevicePoint> first, const std::vector<DevicePoint>& second) {
    const DevicePoint junction = first.front();
    first.push_back(junction);  // close the first part
    first.push_back(junction);  // the junction slot
    first.insert(first.end(), second.begin(), second.end());
    first.push_back(second.front());
    return first;
}

// Even-odd or non-zero containment of a point, counted directly from the edges.
bool insidePolygon(const std::vector<DevicePoint>& points, double x, double y, FillRule rule) {
    int winding = 0;
    int crossings = 0;
    // Casts a ray to the right from the point and counts the edges it meets; the modulo adds the
    // closing edge, so open and closed lists give the same answer.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const DevicePoint& a = points[i];
        const DevicePoint& b = points[(i + 1) % points.size()];
        // Counting an end with y equal to the ray's as above it makes a shared vertex count once,
        // and it skips horizontal edges, so the division below never has a zero divisor.
        if ((a.y <= y) == (b.y <= y)) continue;
        const double cx = a.x + (y - a.y) * double(b.x - a.x) / double(b.y - a.y);
        // A crossing exactly at x does not count, so a point on a left edge is inside and one on a
        // right edge is outside. In the triangle below, row 0 meets the slanted side at 3.5, which
        // leaves out pixel 3 with its centre at 3.5.
        if (cx <= x) continue;
        ++crossings;
        winding += b.y > a.y ? 1 : -1;
    }
    return rule == FillRule::evenOdd ? (crossings % 2) != 0 : winding != 0;
}

TEST(RegionTest, PolygonsCoverThePixelsWhoseCentresTheyEnclose) {
    struct Case {
        std::string name;
        std::vector<DevicePoint> points;
        FillRule rule;
        Rects expected;
    };
    std::vector<DevicePoint> triangle{{0, 0}, {4, 0}, {0, 4}};
    // The nested squares tell the rules apart: a centre in the inner square has two edges to its
    // right, which is even and so a hole, but a winding of 2, which is filled. The last two shapes
    // enclose no area and must give an empty list.
    const std::vector<Case> cases{
        {"square even-odd", square(0, 0, 10, 10), FillRule::evenOdd, {{0, 0, 10, 10}}},
        {"square winding", square(0, 0, 10, 10), FillRule::nonZeroWinding, {{0, 0, 10, 10}}},
        {"square drawn backwards", {{0, 10}, {10, 10}, {10, 0}, {0, 0}}, FillRule::nonZeroWinding,
         {{0, 0, 10, 10}}},
        // Hypotenuse x = 4 - y: row y takes the pixels with centre x + 0.5 < 3.5 - y.
        {"triangle", triangle, FillRule::evenOdd, {{0, 0, 3, 1}, {0, 1, 2, 2}, {0, 2, 1, 3}}},
        {"L shape merges equal bands", {{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 6}, {0, 6}}, FillRule::evenOdd,
         {{0, 0, 4, 2}, {0, 2, 2, 6}}},
        {"nested squares even-odd leave a hole", joined(square(0, 0, 6, 6), square(2, 2, 4, 4)),
         FillRule::evenOdd, {{0, 0, 6, 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {0, 4, 6, 6}}},
        {"nested squares winding fill", joined(square(0, 0, 6, 6), square(2, 2, 4, 4)),
         FillRule::nonZeroWinding, {{0, 0, 6, 6}}},
        {"overlapping squares even-odd", joined(square(0, 0, 4, 4), square(2, 2, 6, 6)), FillRule::evenOdd,
         {{0, 0, 4, 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {2, 4, 6, 6}}},
        {"overlapping squares winding", joined(square(0, 0, 4, 4), square(2, 2, 6, 6)),
         FillRule::nonZeroWinding, {{0, 0, 4, 2}, {0, 2, 6, 4}, {2, 4, 6, 6}}},
        {"negative coordinates", square(-5, -3, -1, 2), FillRule::evenOdd, {{-5, -3, -1, 2}}},
        {"degenerate line", {{0, 0}, {5, 5}}, FillRule::evenOdd, {}},
        {"zero-height polygon", {{0, 3}, {5, 3}, {9, 3}}, FillRule::nonZeroWinding, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Region::polygon(c.points, c.rule).rectangles(), c.expected);
    }
}

TEST(RegionTest, RandomPolygonsMatchAPointByPointCount) {
    // The fixed seed repeats the same polygons on each run with the same standard library, so a
    // reported round can be reproduced.
    std::mt19937 random(20021);
    std::uniform_int_distribution<int> coordinate(-6, 26);
    std::uniform_int_distribution<int> size(3, 9);
    for (int round = 0; round < 300; ++round) {
        std::vector<DevicePoint> points(static_cast<std::size_t>(size(random)));
        for (DevicePoint& point : points) point = {coordinate(random), coordinate(random)};
        // Every fifth round replaces the random polygon: odd ones with an open list, even ones
        // with a closed list that takes the corners the other way round.
        if (round % 5 == 0) {
            // Axis-aligned rectangles in either direction, closed or open, empty ones included.
            const int x0 = coordinate(random), y0 = coordinate(random);
            const int x1 = coordinate(random), y1 = coordinate(random);
            points = round % 2 ? std::vector<DevicePoint>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}
                               : std::vector<DevicePoint>{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
        }
        for (FillRule rule : {FillRule::evenOdd, FillRule::nonZeroWinding}) {
            const Region region = Region::polygon(points, rule);
            // Coordinates reach from -6 to 26, so this range leaves a margin in which pixels
            // outside the polygon must stay out.
            for (int y = -8; y < 28; ++y)
                for (int x = -8; x < 28; ++x)
                    ASSERT_EQ(region.contains(x, y), insidePolygon(points, x + 0.5, y + 0.5, rule))
                        << "round " << round << " pixel " << x << "," << y;
            // Sorted top to bottom, then left to right, never overlapping, never touching in a band.
            const Rects rects = region.rectangles();
            for (std::size_t i = 1; i < rects.size(); ++i) {
                const RegionRect& before = rects[i - 1];
                const RegionRect& rect = rects[i];
                if (rect.top == before.top) {
                    ASSERT_EQ(rect.bottom, before.bottom);
                    // The gap must be strict, because two rectangles that touch within a band
                    // should have been one.
                    ASSERT_GT(rect.left, before.right);
                } else {
                    ASSERT_GE(rect.top, before.bottom);
                }
            }
        }
    }
}

TEST(RegionTest, IntersectionKeepsCommonPixels) {
    // A 6 by 6 square with a hole over columns and rows 2 to 3. Cut to columns 0 and 1 it loses
    // the hole, so its three bands become alike and join into one rectangle.
    const Region holed = Region::polygon(joined(square(0, 0, 6, 6), square(2, 2, 4, 4)), FillRule::evenOdd);
    struct Case {
        std::string name;
        Region left;
        Region right;
        Rects expected;
    };
    const std::vector<Case> cases{
        {"overlapping rectangles", Region::rectangle(0, 0, 10, 10), Region::rectangle(5, -5, 20, 7),
         {{5, 0, 10, 7}}},
        {"disjoint rectangles", Region::rectangle(0, 0, 10, 10), Region::rectangle(10, 0, 20, 10), {}},
        {"with the empty region", Region::rectangle(0, 0, 10, 10), Region(), {}},
        {"rectangle across a hole", Region::rectangle(1, 1, 5, 5), holed,
         {{1, 1, 5, 2}, {1, 2, 2, 4}, {4, 2, 5, 4}, {1, 4, 5, 5}}},
        // Bands that become equal after cutting are merged again.
        {"cut merges bands", holed, Region::rectangle(0, 0, 2, 6), {{0, 0, 2, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.left.intersected(c.right).rectangles(), c.expected);
        EXPECT_EQ(c.right.intersected(c.left), c.left.intersected(c.right));
        // An empty region counts as a rectangle too, hence "at most one" and not "exactly one".
        EXPECT_EQ(c.left.intersected(c.right).isRectangle(), c.expected.size() <= 1);
    }
}

// An outline of several polygons under one fill rule: separate parts, holes and overlaps.
TEST(RegionTest, OutlinesOfSeveralPolygonsFollowTheFillRule) {
    // Every polygon takes its corners in the same order, so overlaps add up to a winding of 2 and
    // stay filled under the non-zero rule.
    const auto points = [](const Rects& rects) {
        std::vector<std::vector<DevicePoint>> polygons;
        for (const RegionRect& r : rects)
            polygons.push_back({{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}});
        return polygons;
    };
    struct Case {
        std::string name;
        Rects polygons;
        FillRule rule;
        Rects expected;
    };
    const std::vector<Case> cases{
        {"two separate squares", {{0, 0, 2, 2}, {4, 0, 6, 2}}, FillRule::nonZeroWinding, {{0, 0, 2, 2}, {4, 0, 6, 2}}},
        {"a square in a square, even-odd", {{0, 0, 6, 6}, {2, 2, 4, 4}}, FillRule::evenOdd,
         {{0, 0, 6, 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {0, 4, 6, 6}}},
        {"a square in a square, same turn, non-zero", {{0, 0, 6, 6}, {2, 2, 4, 4}}, FillRule::nonZeroWinding,
         {{0, 0, 6, 6}}},
        {"overlapping squares, even-odd", {{0, 0, 4, 2}, {2, 0, 6, 2}}, FillRule::evenOdd, {{0, 0, 2, 2}, {4, 0, 6, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Region region = Region::outline(points(c.polygons), c.rule);
        EXPECT_EQ(region.rectangles(), c.expected);
        EXPECT_EQ(region.isRectangle(), c.expected.size() <= 1);
    }
}

// Reads little-endian 32-bit words whatever the host's byte order. Building them unsigned keeps
// the top byte's shift well defined, and FF FF FF FF comes out as -1.
std::vector<std::int32_t> words(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::int32_t> result(bytes.size() / 4);
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = std::int32_t(std::uint32_t(bytes[4 * i]) | std::uint32_t(bytes[4 * i + 1]) << 8 |
                                 std::uint32_t(bytes[4 * i + 2]) << 16 | std::uint32_t(bytes[4 * i + 3]) << 24);
    return result;
}

TEST(RegionTest, RegionDataUsesTheRectangleListLayout) {
    // The slanted left edge from (0, 0) to (-1, 6) first takes in the pixel column -1 at row 3.
    const Region shape = Region::polygon({{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 6}, {-1, 6}}, FillRule::evenOdd);
    const std::vector<std::uint8_t> data = shape.regionData();
    ASSERT_EQ(data.size(), 32u + 3 * 16u);
    // The first 8 words are the header, with the rectangle count 3, their size of 48 bytes and the
    // bounds -1, 0, 4, 6; four words per rectangle follow.
    EXPECT_EQ(words(data), (std::vector<std::int32_t>{32, 1, 3, 48, -1, 0, 4, 6,  //
                                                      0, 0, 4, 2, 0, 2, 2, 3, -1, 3, 2, 6}));
    EXPECT_EQ(Region::rectangle(0, 0, 612, 792).regionData().size(), 48u);
    EXPECT_EQ(words(Region().regionData()), (std::vector<std::int32_t>{32, 1, 0, 0, 0, 0, 0, 0}));
    // A rectangle without width is written just like the empty region, and its height of 5 does
    // not show in the bounds.
    EXPECT_EQ(words(Region::rectangle(0, 0, 0, 5).regionData()),
              (std::vector<std::int32_t>{32, 1, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace quillmark
