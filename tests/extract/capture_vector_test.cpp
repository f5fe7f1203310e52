#include <gtest/gtest.h>

#include <string>

#include "tests/extract/capture_fixture.h"
#include "tests/support/pdf_builder.h"

namespace quillmark {
namespace {

using test::ExtractedPage;
using Segment = std::vector<std::int32_t>;  // x1 y1 x2 y2 penWidth colour style
using Rects = std::vector<std::vector<std::int32_t>>;

std::vector<Segment> segments(const ExtractedPage& page) {
    std::vector<Segment> out;
    for (const LineSegment* line : page.lines())
        out.push_back({line->x1, line->y1, line->x2, line->y2, line->penWidth, std::int32_t(line->colour), line->style});
    return out;
}

std::vector<DevicePoint> points(std::initializer_list<std::pair<int, int>> list) {
    std::vector<DevicePoint> out;
    for (const auto& [x, y] : list) out.push_back({x, y});
    return out;
}

TEST(CaptureVectorTest, StrokedPathsBecomeSegments) {
    struct Case {
        std::string name;
        std::string content;
        std::vector<Segment> expected;
    };
    // A page 792 high: device y = 792 - user y.
    const std::vector<Case> cases{
        {"rectangle, closed by the core", "1 0 0 RG 10 20 30 40 re S",
         {{10, 772, 40, 772, 1, 0xFF, 0}, {40, 772, 40, 732, 1, 0xFF, 0}, {40, 732, 10, 732, 1, 0xFF, 0},
          {10, 732, 10, 772, 1, 0xFF, 0}}},
        {"curve keeps its control polygon", "0 0 m 0 100 100 100 100 0 c S",
         {{0, 792, 0, 692, 1, 0, 0}, {0, 692, 100, 692, 1, 0, 0}, {100, 692, 100, 792, 1, 0, 0}}},
        {"dashed", "[3 2] 0 d 0 0 1 RG 5 5 m 50 5 l 50 50 l S",
         {{5, 787, 50, 787, 1, 0xFF0000, 1}, {50, 787, 50, 742, 1, 0xFF0000, 1}}},
        {"pen width from the matrix", "2 0 0 2 0 0 cm 3 w 5 5 m 10 5 l S", {{10, 782, 20, 782, 6, 0, 0}}},
        {"hairline", "0 w 5 5 m 10 5 l S", {{5, 787, 10, 787, 1, 0, 0}}},
        {"zero-length segment kept", "5 5 m 5 5 l S", {{5, 787, 5, 787, 1, 0, 0}}},
        {"two subpaths", "0 0 m 10 0 l 20 20 m 30 20 l S", {{0, 792, 10, 792, 1, 0, 0}, {20, 772, 30, 772, 1, 0, 0}}},
        {"grey stroke colour truncated", "0.5 G 0 0 m 1 0 l S", {{0, 792, 1, 792, 1, 0x7F7F7F, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtractedPage page(test::singlePagePdf(c.content));
        ASSERT_TRUE(page.ok());
        EXPECT_EQ(segments(page), c.expected);
        EXPECT_TRUE(page.polygons().empty());
    }
}

TEST(CaptureVectorTest, FilledPathsBecomePolygonsWithAnOutlineForOneSubpath) {
    struct Case {
        std::string name;
        std::string content;
        std::vector<std::vector<DevicePoint>> polygons;
        std::int32_t fillRule;
        std::size_t outlineSegments;
    };
    const std::vector<Case> cases{
        {"rectangle", "0 1 0 rg 10 20 30 40 re f",
         {points({{10, 772}, {40, 772}, {40, 732}, {10, 732}, {10, 772}})}, 2, 4},
        {"two squares even-odd", "0 1 0 rg 0 0 10 10 re 20 20 10 10 re f*",
         {points({{0, 792}, {10, 792}, {10, 782}, {0, 782}, {0, 792}, {0, 792}, {20, 772}, {30, 772}, {30, 762},
                  {20, 762}, {20, 772}})},
         1, 0},
        {"open triangle closed", "0 1 0 rg 0 0 m 10 0 l 0 10 l f", {points({{0, 792}, {10, 792}, {0, 782}, {0, 792}})},
         2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtractedPage page(test::singlePagePdf(c.content));
        ASSERT_TRUE(page.ok());
        const auto polygons = page.polygons();
        ASSERT_EQ(polygons.size(), c.polygons.size());
        for (std::size_t i = 0; i < polygons.size(); ++i) {
            EXPECT_EQ(polygons[i]->points, c.polygons[i]);
            EXPECT_EQ(polygons[i]->fillRule, c.fillRule);
            EXPECT_EQ(polygons[i]->colour, 0xFF00u);
            EXPECT_EQ(polygons[i]->reserved2, 1);
        }
        const auto outline = segments(page);
        ASSERT_EQ(outline.size(), c.outlineSegments);
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const DevicePoint& from = c.polygons[0][i];
            const DevicePoint& to = c.polygons[0][i + 1];
            EXPECT_EQ(outline[i], (Segment{from.x, from.y, to.x, to.y, 1, 0xFF00, 0}));
        }
    }
}

TEST(CaptureVectorTest, PointsFarOffThePageAreClamped) {
    ExtractedPage page(test::singlePagePdf("-900 10 m 100 5000 l S", "Helvetica", {0, 0, 300, 300}));
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(segments(page), (std::vector<Segment>{{-300, 290, 100, -300, 1, 0, 0}}));
}

TEST(CaptureVectorTest, ClipRegionsFollowSaveClipAndRestore) {
    struct Case {
        std::string name;
        std::string content;
        std::vector<Rects> clips;
    };
    const Rects pageRegion{{0, 0, 612, 792}, {0, 0, 612, 792}};
    const std::vector<Case> cases{
        {"empty page", "", {pageRegion}},
        {"save, clip, restore", "q 10 10 100 100 re W n Q",
         {pageRegion, pageRegion, {{10, 682, 110, 782}, {10, 682, 110, 782}}, pageRegion}},
        {"even-odd clip with a hole", "0 0 30 30 re 10 10 10 10 re W* n",
         {pageRegion,
          {{0, 762, 30, 792}, {0, 762, 30, 772}, {0, 772, 10, 782}, {20, 772, 30, 782}, {0, 782, 30, 792}}}},
        {"winding clip fills the hole", "0 0 30 30 re 10 10 10 10 re W n", {pageRegion, {{0, 762, 30, 792}, {0, 762, 30, 792}}}},
        {"clips intersect", "0 0 30 30 re W n 20 20 30 30 re W n",
         {pageRegion, {{0, 762, 30, 792}, {0, 762, 30, 792}}, {{20, 762, 30, 772}, {20, 762, 30, 772}}}},
        {"restore without save records nothing", "Q Q", {pageRegion}},
        {"clip off the page", "-100 -100 50 50 re W n", {pageRegion, {{0, 0, 0, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtractedPage page(test::singlePagePdf(c.content));
        ASSERT_TRUE(page.ok());
        ASSERT_FALSE(page.page().items.empty());
        EXPECT_EQ(page.page().items.front().kind, kPageItemClip);
        std::vector<Rects> clips;
        for (const ClipRegion* clip : page.clips()) clips.push_back(test::clipRectangles(*clip));
        EXPECT_EQ(clips, c.clips);
    }
}

TEST(CaptureVectorTest, LinkBordersBecomeBlueSegments) {
    struct Case {
        std::string name;
        std::string entries;
        std::vector<Segment> expected;
    };
    const std::vector<Case> cases{
        {"border width 2", "/Border [0 0 2]",
         {{72, 720, 144, 720, 2, 0xFF0000, 0}, {144, 720, 144, 702, 2, 0xFF0000, 0},
          {144, 702, 72, 702, 2, 0xFF0000, 0}, {72, 702, 72, 720, 2, 0xFF0000, 0}}},
        {"thin border", "/Border [0 0 0.4]",
         {{72, 720, 144, 720, 0, 0xFF0000, 0}, {144, 720, 144, 702, 0, 0xFF0000, 0},
          {144, 702, 72, 702, 0, 0xFF0000, 0}, {72, 702, 72, 720, 0, 0xFF0000, 0}}},
        {"no border", "/Border [0 0 0]", {}},
        {"border array missing", "", {}},
        {"border style dictionary only", "/BS << /W 3 >>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::PdfBuilder pdf;
        test::PdfAnnotationSpec link;
        link.subtype = "Link";
        link.rect = {72, 72, 144, 90};
        link.extraEntries = c.entries + " /A << /S /URI /URI (https://example.org/) >>";
        test::PdfPage pageSpec;
        pageSpec.annotations = {pdf.addAnnotation(link)};
        pdf.addPage(pageSpec);
        ExtractedPage page(pdf.build());
        ASSERT_TRUE(page.ok());
        EXPECT_EQ(segments(page), c.expected);
    }
}

}  // namespace
}  // namespace quillmark
