/*
 * Checks what page extraction records for things other than text: painted outlines, clip regions,
 * link borders, and areas that come out as rendered pictures. Each test builds a small PDF in
 * memory, hands it to ExtractedPage, and asserts that the page is ok before it looks at the
 * recorded items. Paths and segments are first flattened into strings or integer lists, so one
 * comparison covers a whole page and a mismatch prints readably. Expected values are in device
 * space, where y runs down from the top of the page, so they are flipped against the coordinates
 * in the content streams. Colours hold red in the low byte: pure red prints as 0000FF and blue as
 * FF0000.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "tests/extract/capture_fixture.h"
#include "tests/support/pdf_builder.h"

namespace quillmark {
namespace {

using test::ExtractedPage;
using Segment = std::vector<std::int32_t>;  // x1 y1 x2 y2 penWidth colour style
using Rects = std::vector<std::vector<std::int32_t>>;

// Flattens each line to plain integers in the field order given at Segment. The expected tables
// depend on that order, so a field added here has to be added to every row that lists segments.
std::vector<Segment> segments(const ExtractedPage& page) {
    std::vector<Segment> out;
    for (const LineSegment* line : page.lines())
        out.push_back({line->x1, line->y1, line->x2, line->y2, line->penWidth, std::int32_t(line->colour), line->style});
    return out;
}

// A path as text: its verbs as letters, its points rounded to hundredths, then its paint.
std::string describePath(const VectorPath& path) {
    std::string out;
    // The numeric value of the verb picks its letter, so the enum must keep the order move, line,
    // curve, close, starting at 0. Reordering it would change the letters without a compile error.
    for (PathVerb verb : path.verbs) out += "MLCZ"[static_cast<int>(verb)];
    char number[64];
    for (const PathPoint& point : path.points) {
        // Rounding first removes the noise of float arithmetic, and %g then drops trailing zeros,
        // so 772.0001 prints as 772. Points follow as one flat list: M and L take one each, C
        // takes three and Z takes none.
        std::snprintf(number, sizeof number, " %g,%g", std::round(point.x * 100) / 100, std::round(point.y * 100) / 100);
        out += number;
    }
    if (path.filled) {
        std::snprintf(number, sizeof number, " fill %06X%s", path.fillColour, path.evenOdd ? " even-odd" : "");
        out += number;
    }
    // Not an alternative to the fill: a path that is both filled and stroked prints both parts,
    // the fill first. Opacities are left out of the text, so a test that cares about them must
    // read the fields itself.
    if (path.stroked) {
        std::snprintf(number, sizeof number, " stroke %06X w%g cap%d join%d", path.strokeColour, path.lineWidth,
                      static_cast<int>(path.cap), static_cast<int>(path.join));
        out += number;
        // An empty dash list adds nothing, which is how a solid line reads in the expected
        // strings.
        for (float length : path.dash) {
            std::snprintf(number, sizeof number, " d%g", length);
            out += number;
        }
    }
    return out;
}

// Keeps the order in which the page lists its paths, so comparing the result also checks the
// painting order and the number of shapes.
std::vector<std::string> describePaths(const ExtractedPage& page) {
    std::vector<std::string> out;
    for (const VectorPath* path : page.paths()) out.push_back(describePath(*path));
    return out;
}

// Line width and dash lengths are expected in device units, after the matrix. Under a scale of 2,
// the user point 5,5 becomes 10,10 and then device 10,782, the width 3 becomes 6 and the dash 1 1
// becomes 2 2. A width of 0 stays 0, and a dash made up of zeros is dropped, leaving a solid line.
TEST(CaptureVectorTest, PaintedPathsKeepOutlineCurvesAndPaint) {
    struct Case {
        std::string name;
        std::string content;
        std::vector<std::string> expected;
    };
    // A page 792 high: device y = 792 - user y.
    const std::vector<Case> cases{
        {"stroked rectangle", "1 0 0 RG 10 20 30 40 re S",
         {"MLLLZ 10,772 40,772 40,732 10,732 stroke 0000FF w1 cap0 join0"}},
        {"curve stays a curve", "0 0 m 0 100 100 100 100 0 c S",
         {"MC 0,792 0,692 100,692 100,792 stroke 000000 w1 cap0 join0"}},
        {"dash, caps and joins", "[3 2] 0 d 1 J 2 j 0 0 1 RG 5 5 m 50 5 l 50 50 l S",
         {"MLL 5,787 50,787 50,742 stroke FF0000 w1 cap1 join2 d3 d2"}},
        {"widths and dashes follow the matrix", "2 0 0 2 0 0 cm 3 w [1 1] 0 d 5 5 m 10 5 l S",
         {"ML 10,782 20,782 stroke 000000 w6 cap0 join0 d2 d2"}},
        {"a dash of zeros is solid", "[0 0] 0 d 5 5 m 10 5 l S", {"ML 5,787 10,787 stroke 000000 w1 cap0 join0"}},
        {"hairline", "0 w 5 5 m 10 5 l S", {"ML 5,787 10,787 stroke 000000 w0 cap0 join0"}},
        {"two subpaths, one path", "0 0 m 10 0 l 20 20 m 30 20 l S",
         {"MLML 0,792 10,792 20,772 30,772 stroke 000000 w1 cap0 join0"}},
        {"filled rectangle", "0 1 0 rg 10 20 30 40 re f", {"MLLLZ 10,772 40,772 40,732 10,732 fill 00FF00"}},
        {"even-odd ring", "0 1 0 rg 0 0 30 30 re 10 10 10 10 re f*",
         {"MLLLZMLLLZ 0,792 30,792 30,762 0,762 10,782 20,782 20,772 10,772 fill 00FF00 even-odd"}},
        {"fill and stroke are one shape", "0 0 1 rg 1 0 0 RG 2 w 0 0 m 10 0 l 0 10 l b",
         {"MLLZ 0,792 10,792 0,782 fill FF0000 stroke 0000FF w2 cap0 join0"}},
        {"a stroke of another outline is a shape of its own", "0 0 m 10 0 l 0 10 l f 0 0 m 10 0 l 0 11 l S",
         {"MLL 0,792 10,792 0,782 fill 000000", "MLL 0,792 10,792 0,781 stroke 000000 w1 cap0 join0"}},
        {"an outline without a paint draws nothing", "0 0 m 10 0 l n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtractedPage page(test::singlePagePdf(c.content));
        ASSERT_TRUE(page.ok());
        EXPECT_EQ(describePaths(page), c.expected);
        // Straight strokes must arrive as paths and not as line segments as well, or they would be
        // recorded twice. Segments are what the link border test expects.
        EXPECT_TRUE(page.lines().empty());
    }
}

// The B operator fills and strokes one outline, so a single path has to carry both opacities. They
// are given different values, 0.5 for the fill and 0.25 for the stroke, so that swapping them
// would fail. Both are exact in binary floating point.
TEST(CaptureVectorTest, PaintKeepsItsOpacity) {
    test::PdfBuilder pdf;
    test::PdfPage pageSpec;
    pageSpec.content = "/Half gs 1 0 0 rg 1 0 0 RG 0 0 10 10 re B";
    pageSpec.extraResources = "/ExtGState << /Half << /ca 0.5 /CA 0.25 >> >>";
    pdf.addPage(pageSpec);
    ExtractedPage page(pdf.build());
    ASSERT_TRUE(page.ok());
    const auto paths = page.paths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_FLOAT_EQ(paths[0]->fillOpacity, 0.5f);
    EXPECT_FLOAT_EQ(paths[0]->strokeOpacity, 0.25f);
}

TEST(CaptureVectorTest, ShadingsAndPatternsBecomePicturesOfTheirRenderedArea) {
    struct Case {
        std::string name;
        std::string content;
        std::string resources;
    };
    // A red-to-blue gradient from x 100 to x 300, or a pattern of red and blue halves repeating
    // every 200 points, clipped to (100, 500)-(300, 600) in user space, with words over it.
    const std::string gradient =
        "/Shading << /Sh1 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [100 0 300 0] /Function "
        "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> /Extend [true true] >> >>";
    // The words lie inside the shaded area, at y 540 between 500 and 600, and are painted after it
    // in black. If the rendering took in everything on the page, they would show up in its pixels.
    const std::string words = " BT /F1 12 Tf 0 g 110 540 Td (Words) Tj ET";
    const std::vector<Case> cases{
        {"axial shading operator", "q 100 500 200 100 re W n /Sh1 sh Q" + words, gradient},
        {"shading pattern fill", "/Pattern cs /P1 scn 100 500 200 100 re f" + words,
         "/Pattern << /P1 << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [100 0 300 0] "
         "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >> >>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::PdfBuilder pdf;
        test::PdfPage pageSpec;
        pageSpec.fonts = {{"F1", pdf.addStandardFont("Helvetica")}};
        pageSpec.content = c.content;
        pageSpec.extraResources = c.resources;
        pdf.addPage(pageSpec);
        ExtractedPage page(pdf.build());
        ASSERT_TRUE(page.ok());
        // The rectangle filled with the pattern must not also appear as a path, since the picture
        // already stands for it.
        EXPECT_TRUE(page.paths().empty());
        EXPECT_EQ(page.joinedText(), "Words");
        const auto pictures = page.pictures();
        ASSERT_EQ(pictures.size(), 1u);
        const Picture& picture = *pictures[0];
        EXPECT_TRUE(picture.rendered);
        // The placement is in page units: the user area from y 500 to 600 has its top at 792 - 600
        // = 192 and is 200 by 100. The bitmap's own size in pixels is separate and is read from
        // its header below.
        EXPECT_EQ(std::vector<int>({picture.x, picture.y, picture.width, picture.height}),
                  std::vector<int>({100, 192, 200, 100}));
        const int w = picture.info.header.biWidth, h = picture.info.header.biHeight;
        // Guards the sampling below: with more than 100 columns, w / 20 is at least 5, so the
        // samples lie inside the edge columns.
        ASSERT_GT(w, 100);
        ASSERT_EQ(picture.pixels.size(), std::size_t(4) * w * h);
        // Rows are B, G, R, 0: red near the left edge, blue near the right, and no words drawn in.
        const std::uint8_t* row = picture.pixels.data() + std::size_t(h / 2) * w * 4;
        // One twentieth in from the left the gradient is about 95 percent red, roughly 242 red and
        // 13 blue, so the limits of 200 and 60 leave room for rounding and antialiasing. The right
        // sample mirrors it.
        const std::uint8_t* left = row + std::size_t(w / 20) * 4;
        EXPECT_GT(left[2], 200);
        EXPECT_LT(left[0], 60);
        const std::uint8_t* right = row + std::size_t(w - 1 - w / 20) * 4;
        EXPECT_GT(right[0], 200);
        EXPECT_LT(right[2], 60);
        // Red falls as blue rises along the gradient, so the two add up to about 255 at any point.
        // Even the middle, near 128 and 128, cannot have all channels under 40, so a pixel counted
        // here could not come from the gradient.
        int black = 0;
        for (std::size_t i = 0; i < picture.pixels.size(); i += 4)
            if (picture.pixels[i] < 40 && picture.pixels[i + 1] < 40 && picture.pixels[i + 2] < 40) ++black;
        EXPECT_EQ(black, 0) << "the words stay text";
    }
}

// A path of more points than the office suite handles well is rendered as a picture of its area:
// a fill within its bounds, a stroke with room for its width.
TEST(CaptureVectorTest, APathOfTooManyPointsBecomesAPictureOfItsArea) {
    // A red band from x 100 to 300, y 500 to 600, its top edge a saw of 30000 teeth.
    std::string saw = "100 500 m";
    // The loop includes 30000, so the last tooth lands exactly on x 300. Even steps sit at y 600
    // and odd ones at 598. Steps are only about 0.0067 apart, which is why x is written with four
    // decimals; with two, many neighbours would share the same x.
    for (int i = 0; i <= 30000; ++i) {
        char point[64];
        std::snprintf(point, sizeof point, " %.4f %d l", 100 + i * 200.0 / 30000, i % 2 ? 598 : 600);
        saw += point;
    }
    saw += " 300 500 l h";
    struct Case {
        std::string name;
        std::string paint;
        int reach;  // how far the area reaches past the outline, at most
    };
    // A fill may exceed its outline only by the rounding to whole units. The stroke is 8 wide, so
    // 4 of it lies outside the outline, and the larger limit also leaves room for the joins at the
    // sharp teeth.
    const std::vector<Case> cases{
        {"fill", "1 0 0 rg " + saw + " f", 2},
        {"stroke", "8 w 1 0 0 RG " + saw + " S", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::PdfBuilder pdf;
        test::PdfPage pageSpec;
        pageSpec.content = c.paint;
        pdf.addPage(pageSpec);
        ExtractedPage page(pdf.build());
        ASSERT_TRUE(page.ok());
        EXPECT_TRUE(page.paths().empty());
        const auto pictures = page.pictures();
        ASSERT_EQ(pictures.size(), 1u);
        const Picture& picture = *pictures[0];
        EXPECT_TRUE(picture.rendered);
        // The band covers device x 100..300, y 192..292.
        EXPECT_LE(picture.x, 100);
        // The bounds work in pairs: the picture must cover the whole band, so nothing is cut off,
        // yet reach no more than c.reach beyond it on each side.
        EXPECT_GE(picture.x, 100 - c.reach);
        EXPECT_LE(picture.y, 192);
        EXPECT_GE(picture.y, 192 - c.reach);
        EXPECT_GE(picture.x + picture.width, 300);
        EXPECT_LE(picture.x + picture.width, 300 + c.reach);
        EXPECT_GE(picture.y + picture.height, 292);
        EXPECT_LE(picture.y + picture.height, 292 + c.reach);
        ASSERT_FALSE(picture.pixels.empty());
        // Red in the band's middle: B, G, R, 0, rows bottom first.
        const int w = picture.info.header.biWidth, h = picture.info.header.biHeight;
        const std::uint8_t* middle = picture.pixels.data() + (std::size_t(h / 2) * w + w / 2) * 4;
        // The stroke case is left out because its centre is not painted: the line follows the
        // outline, about 50 units away from the middle of the band.
        if (c.name == "fill") {
            EXPECT_GT(middle[2], 200);
            EXPECT_LT(middle[1], 60);
        }
    }
}

// Each coordinate is clamped by itself, so the direction of the line may change. On this page 300
// high, x -9000 becomes -1200 and device y 300 - 50000 = -49700 becomes -1200, while 290 and 100
// are within range and stay as they are.
TEST(CaptureVectorTest, PointsFarOffThePageAreClamped) {
    ExtractedPage page(test::singlePagePdf("-9000 10 m 100 50000 l S", "Helvetica", {0, 0, 300, 300}));
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(describePaths(page), (std::vector<std::string>{"ML -1200,290 100,-1200 stroke 000000 w1 cap0 join0"}));
}

// A new region is recorded at the start of the page, at each save, at each clip and at each
// restore that has a matching save. That is why saving, clipping and restoring gives four entries,
// the second equal to the first.
TEST(CaptureVectorTest, ClipRegionsFollowSaveClipAndRestore) {
    struct Case {
        std::string name;
        std::string content;
        std::vector<Rects> clips;
    };
    // The first rectangle of each entry is the bounding box and the rest are the rectangles that
    // make up the region, so a plain rectangle appears twice. The even-odd hole at device y 772 to
    // 782 splits the region into a full band, a left and a right piece, and another full band. An
    // empty region has a zero box and no rectangles after it.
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
        // Must stop the case here, because front() on an empty list is undefined behaviour.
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
    // The link's rectangle spans device y 792 - 90 = 702 to 792 - 72 = 720. Its four sides form a
    // closed loop from the bottom left corner: along the bottom, up the right side, back along the
    // top and down the left. A width of 0.4 is cut to 0 but still gives segments, whereas a width
    // of exactly 0, or no /Border array, gives none.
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

// What a soft mask is made of never reaches the page; what is painted through a soft mask, with a
// blend mode, inside a group composited with an opacity, through text that clips or across a clip
// that is not a rectangle becomes a rendered picture of its area; a plain group, a fill the clip
// does not cut and what follows the restore are painted paths as ever.
TEST(CaptureVectorTest, WhatOnlyARenderingShowsBecomesRenderedAreas) {
    struct Case {
        std::string name;
        std::string content;
        std::size_t pictures;      // rendered areas
        std::size_t paths;
        std::string text;
    };
    // In device space this square covers y 792 - 300 = 492 to 792 - 100 = 692, which the picture
    // checks below rely on.
    const std::string redSquare = "1 0 0 rg 100 100 200 200 re f";
    const std::string after = " 0 0 1 rg 400 400 50 50 re f";  // after the restore: a plain fill
    // A circle of radius 130 about the square's centre: it cuts the square's corners.
    const double k = 0.5523 * 130;
    char circleText[512];
    // Four cubic curves approximate the circle about (200, 200), with control points k, about
    // 71.8, from the ends of each quarter. The square's corners are about 141 from the centre,
    // beyond the radius of 130, while its sides are only 100 away, so just the corners are cut.
    // The 40 unit square of the next case has corners about 28 away and is untouched.
    std::snprintf(circleText, sizeof circleText,
                  "330 200 m 330 %g %g 330 200 330 c %g 330 70 %g 70 200 c 70 %g %g 70 200 70 c %g 70 330 %g 330 200 c h ",
                  200 + k, 200 + k, 200 - k, 200 + k, 200 - k, 200 - k, 200 + k, 200 - k);
    const std::string circle = circleText;
    // The trailing blue square accounts for one path wherever it is present. A count of 1
    // therefore means the red square became a picture, and 2 means it stayed a path.
    const std::vector<Case> cases{
        {"painted through a soft mask", "q /Masked gs " + redSquare + " Q" + after, 1, 1, ""},
        {"a soft mask cleared again", "q /Masked gs /Unmasked gs " + redSquare + " Q" + after, 0, 2, ""},
        {"a blend mode", "q /Multiply gs " + redSquare + " Q" + after, 1, 1, ""},
        {"a group drawn half see-through", "q /Half gs /Group Do Q" + after, 1, 1, ""},
        {"a group drawn opaque", "q /Group Do Q" + after, 0, 2, ""},
        {"painted through text that clips", "q BT 7 Tr /F1 48 Tf 100 150 Td (Clip) Tj ET " + redSquare + " Q" + after, 1,
         1, ""},
        {"cut by a circle", "q " + circle + "W n " + redSquare + " Q" + after, 1, 1, ""},
        {"well inside a circle", "q " + circle + "W n 180 180 40 40 re f Q" + after, 0, 2, ""},
        {"words under a soft mask stay words", "q /Masked gs BT /F1 12 Tf 100 500 Td (Words) Tj ET Q", 0, 0, "Words"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::PdfBuilder pdf;
        // The soft mask's own content: a white page-sized fill and a word, neither of them painted.
        const int mask = pdf.addStream(
            "/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Group << /S /Transparency /CS /DeviceRGB >> "
            "/Resources << /Font << /F1 " + std::to_string(pdf.addStandardFont("Helvetica")) + " 0 R >> >>",
            "1 g 0 0 612 792 re f BT /F1 30 Tf 50 50 Td (Mask) Tj ET");
        // The mask and group streams have to be added before the page is described, because the
        // page's resources refer to them by the object numbers returned here.
        const int group = pdf.addStream(
            "/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Group << /S /Transparency >>", redSquare);
        test::PdfPage pageSpec;
        pageSpec.fonts = {{"F1", pdf.addStandardFont("Helvetica")}};
        pageSpec.xObjects = {{"Group", group}};
        pageSpec.extraResources =
            "/ExtGState << /Masked << /SMask << /S /Luminosity /G " + std::to_string(mask) +
            " 0 R >> >> /Unmasked << /SMask /None >> /Multiply << /BM /Multiply >> /Half << /ca 0.5 >> >>";
        pageSpec.content = c.content;
        pdf.addPage(pageSpec);
        ExtractedPage page(pdf.build());
        ASSERT_TRUE(page.ok());
        const auto pictures = page.pictures();
        EXPECT_EQ(pictures.size(), c.pictures);
        for (const Picture* picture : pictures) {
            EXPECT_TRUE(picture->rendered);
            // The red square: device (100, 492)-(300, 692), give or take the edge.
            EXPECT_NEAR(picture->x, 100, 2);
            EXPECT_NEAR(picture->y, 492, 2);
            EXPECT_NEAR(picture->x + picture->width, 300, 2);
            EXPECT_NEAR(picture->y + picture->height, 692, 2);
        }
        // A mask whose content leaked would raise this count through its page-sized fill, and its
        // word would turn up in the joined text checked next.
        EXPECT_EQ(page.paths().size(), c.paths) << testing::PrintToString(describePaths(page));
        EXPECT_EQ(page.joinedText(), c.text);
        if (c.name == "cut by a circle") {
            // The rendering shows only inside the circle: its corners are see-through.
            ASSERT_EQ(pictures.size(), 1u);
            const Picture& picture = *pictures[0];
            EXPECT_TRUE(picture.alpha);
            const int w = picture.info.header.biWidth, h = picture.info.header.biHeight;
            ASSERT_EQ(picture.pixels.size(), std::size_t(4) * w * h);
            // In a picture with alpha the fourth byte of each pixel is its opacity. Rows follow
            // each other without padding, so the pixel index is row * w + x.
            const auto opacityAt = [&](int x, int row) { return picture.pixels[(std::size_t(row) * w + x) * 4 + 3]; };
            EXPECT_EQ(opacityAt(0, 0), 0);
            EXPECT_EQ(opacityAt(w - 1, h - 1), 0);
            EXPECT_EQ(opacityAt(w / 2, h / 2), 255);
        } else {
            // Cases that expect no picture pass through this loop without checking anything; their
            // count was already compared above.
            for (const Picture* picture : pictures) EXPECT_FALSE(picture->alpha) << "a rectangle's rendering is opaque";
        }
    }
}

// Annotations whose stored appearance is drawn (stamps, comment icons, shapes) come through as
// painted paths like the page's own; others are not drawn.
TEST(CaptureVectorTest, AnnotationAppearancesArePaintedLikeThePage) {
    // The appearance's box is as large as the annotation's rectangle, so it is only shifted by
    // (100, 100). Its first corner 0,0 lands on user 100,100, which is device 100,692.
    struct Case {
        std::string subtype;
        std::vector<std::string> expected;
    };
    // The appearance fills its box red; the annotation's rectangle is (100, 100)-(200, 150).
    const std::vector<Case> cases{
        {"Square", {"MLLLZ 100,692 200,692 200,642 100,642 fill 0000FF"}},
        {"Stamp", {"MLLLZ 100,692 200,692 200,642 100,642 fill 0000FF"}},
        {"Text", {"MLLLZ 100,692 200,692 200,642 100,642 fill 0000FF"}},
        {"Popup", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtype);
        test::PdfBuilder pdf;
        test::PdfAnnotationSpec annotation;
        annotation.subtype = c.subtype;
        annotation.rect = {100, 100, 200, 150};
        // The Popup case gets the same appearance as the others, so its empty result comes from
        // the subtype and not from having nothing to draw.
        annotation.appearance = "1 0 0 rg 0 0 100 50 re f";
        test::PdfPage pageSpec;
        pageSpec.annotations = {pdf.addAnnotation(annotation)};
        pdf.addPage(pageSpec);
        ExtractedPage page(pdf.build());
        ASSERT_TRUE(page.ok());
        EXPECT_EQ(describePaths(page), c.expected);
    }
}

}  // namespace
}  // namespace quillmark
