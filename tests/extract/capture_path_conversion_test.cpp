#include "extract/path_conversion.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmark {
namespace {

using Points = std::vector<DevicePoint>;

}  // namespace
void PrintTo(const DevicePoint& point, std::ostream* out) { *out << "(" << point.x << ", " << point.y << ")"; }
namespace {
using UserSubpath = std::vector<std::pair<double, double>>;

// A 612 x 792 page at 72 dpi: user space flipped onto device space.
const TransformMatrix kPageMatrix{1, 0, 0, -1, 0, 792};
const TransformMatrix kIdentity{};

void convert(PathConverter& converter, const std::vector<UserSubpath>& path, const TransformMatrix& matrix,
             bool forFill, std::int32_t pageWidth = 612, std::int32_t pageHeight = 792) {
    converter.begin(matrix, pageWidth, pageHeight, forFill);
    for (const UserSubpath& subpath : path) {
        converter.beginSubpath();
        for (const auto& [x, y] : subpath) converter.addPoint(x, y);
    }
    converter.finish();
}

std::vector<Points> polygons(const PathConverter& converter) {
    std::vector<Points> result;
    for (std::size_t i = 0; i < converter.polygonCount(); ++i) {
        auto polygon = converter.polygon(i);
        result.emplace_back(polygon.begin(), polygon.end());
    }
    return result;
}

std::vector<Points> subpaths(const PathConverter& converter) {
    std::vector<Points> result;
    for (std::size_t i = 0; i < converter.subpathCount(); ++i) {
        auto subpath = converter.subpath(i);
        result.emplace_back(subpath.begin(), subpath.end());
    }
    return result;
}

// A rectangle as the PDF core delivers "re": four corners and the closing point.
UserSubpath rectangle(double x, double y, double w, double h) {
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
}

TEST(CapturePathConversionTest, FillJoinsOverlappingSubpathsThroughTheJunctionPoint) {
    struct Case {
        std::string name;
        std::vector<UserSubpath> path;
        std::vector<Points> expected;
    };
    const Points squareA{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    const Points squareB{{20, 20}, {30, 20}, {30, 30}, {20, 30}, {20, 20}};
    const std::vector<Case> cases{
        {"closed rectangle stays as it is", {rectangle(0, 0, 10, 10)}, {squareA}},
        {"open triangle is closed", {{{0, 0}, {10, 0}, {0, 10}}}, {{{0, 0}, {10, 0}, {0, 10}, {0, 0}}}},
        {"two separate squares share one polygon",
         {rectangle(0, 0, 10, 10), rectangle(20, 20, 10, 10)},
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {0, 0}, {20, 20}, {30, 20}, {30, 30}, {20, 30}, {20, 20}}}},
        // The flat line has no height: it ends the polygon of the square before it ...
        {"square then flat line", {rectangle(0, 0, 10, 10), {{0, 50}, {40, 50}}},
         {squareA, {{0, 50}, {40, 50}, {0, 50}}}},
        // ... but a square after the line is joined on through the line's first point.
        {"flat line then square", {{{0, 50}, {40, 50}}, rectangle(20, 20, 10, 10)},
         {{{0, 50}, {40, 50}, {0, 50}, {0, 50}, {20, 20}, {30, 20}, {30, 30}, {20, 30}, {20, 20}}}},
        // Each flat line ends the polygon before it; the square after the last one is joined to it.
        {"flat lines then square",
         {rectangle(0, 0, 10, 10), {{0, 50}, {40, 50}}, {{0, 60}, {40, 60}}, rectangle(20, 20, 10, 10)},
         {squareA, {{0, 50}, {40, 50}, {0, 50}}, {{0, 60}, {40, 60}, {0, 60}, {0, 60}, {20, 20}, {30, 20},
                                                  {30, 30}, {20, 30}, {20, 20}}}},
        {"single point", {{{5, 5}}}, {{{5, 5}}}},
    };
    PathConverter converter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        convert(converter, c.path, kIdentity, true);
        EXPECT_EQ(polygons(converter), c.expected);
        EXPECT_EQ(converter.subpathCount(), c.path.size());
    }
}

TEST(CapturePathConversionTest, StrokeKeepsEverySubpathOpenWithControlPointsAsVertices) {
    PathConverter converter;
    // A curve from (0, 0) through control points (0, 100) and (100, 100) to (100, 0), and a
    // two-point line: the device points are the control polygon, upside down on the page.
    convert(converter, {{{0, 0}, {0, 100}, {100, 100}, {100, 0}}, {{10.5, 20.4}, {-2.7, 791.6}}}, kPageMatrix,
            false);
    EXPECT_EQ(subpaths(converter),
              (std::vector<Points>{{{0, 792}, {0, 692}, {100, 692}, {100, 792}}, {{11, 772}, {-2, 0}}}));
    EXPECT_EQ(converter.polygonCount(), 0u);
}

TEST(CapturePathConversionTest, PointsAreHeldWithinTwoPageSizesAroundThePage) {
    struct Case {
        double x, y;
        DevicePoint expected;
    };
    const std::vector<Case> cases{
        {-900, 10, {-300, 10}}, {1000, 10, {600, 10}}, {10, -5000, {10, -200}},
        {10, 900, {10, 400}},   {-300, 400, {-299, 400}} /* -300 + 0.5 truncates to -299 */, {1e300, -1e300, {600, -200}},
    };
    PathConverter converter;
    for (bool forFill : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
            convert(converter, {{{c.x, c.y}}}, kIdentity, forFill, 300, 200);
            ASSERT_EQ(converter.subpathCount(), 1u);
            EXPECT_EQ(converter.subpath(0)[0], c.expected);
        }
    }
}

TEST(CapturePathConversionTest, BuffersAreReusedAcrossPaths) {
    PathConverter converter;
    std::vector<UserSubpath> many;
    for (int i = 0; i < 40; ++i) many.push_back(rectangle(i * 3.0, 0, 2, 2));
    convert(converter, many, kIdentity, true);
    EXPECT_EQ(converter.polygonCount(), 1u);
    EXPECT_EQ(converter.polygon(0).size(), 40u * 5 + 39);
    convert(converter, {rectangle(0, 0, 1, 1)}, kIdentity, true);
    EXPECT_EQ(polygons(converter), (std::vector<Points>{{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}}));
}

}  // namespace
}  // namespace quillmark
