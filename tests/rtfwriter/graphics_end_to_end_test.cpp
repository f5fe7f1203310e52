// Painted graphics of a generated PDF through the whole chain, rendered back by LibreOffice and
// compared with the PDF's own rendering pixel by pixel: fills keep their colour, shape and holes,
// and what the PDF paints later hides what it painted before.
#include <cmath>

#include "settings/convert_settings.h"
#include "extract/engine.h"
#include "layout/page_layout.h"
#include "records/writer_units.h"
#include "tests/rtfwriter/office_readback.h"
#include "tests/rtfwriter/pdf_pages.h"
#include "tests/support/pdf_builder.h"

namespace quillmark {
namespace {

// A closed circle of four Bezier arcs, in user space.
std::string circle(double cx, double cy, double r) {
    const double c = 0.5523 * r;
    char text[512];
    std::snprintf(text, sizeof text,
                  "%g %g m %g %g %g %g %g %g c %g %g %g %g %g %g c %g %g %g %g %g %g c %g %g %g %g %g %g c h ",
                  cx + r, cy, cx + r, cy + c, cx + c, cy + r, cx, cy + r, cx - c, cy + r, cx - r, cy + c, cx - r, cy,
                  cx - r, cy - c, cx - c, cy - r, cx, cy - r, cx + c, cy - r, cx + r, cy - c, cx + r, cy);
    return text;
}

bool red(const unsigned char* c) { return c[0] > 200 && c[1] < 80 && c[2] < 80; }
bool blue(const unsigned char* c) { return c[2] > 200 && c[0] < 80 && c[1] < 80; }
bool green(const unsigned char* c) { return c[1] > 100 && c[0] < 80 && c[2] < 80; }
bool magenta(const unsigned char* c) { return c[0] > 200 && c[2] > 200 && c[1] < 80; }
bool dark(const unsigned char* c) { return c[0] < 80 && c[1] < 80 && c[2] < 80; }

// The share of the pixels matching in `a` that have a matching pixel in `b` within `reach` pixels.
template <typename Match>
double inkFoundWithin(const test::Raster& a, const test::Raster& b, Match match, int reach) {
    long total = 0, found = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (!match(a.at(x, y))) continue;
            ++total;
            bool near = false;
            for (int dy = -reach; dy <= reach && !near; ++dy)
                for (int dx = -reach; dx <= reach && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = nx >= 0 && ny >= 0 && nx < b.width && ny < b.height && match(b.at(nx, ny));
                }
            if (near) ++found;
        }
    }
    return total == 0 ? 0.0 : static_cast<double>(found) / total;
}

// A 2 x 2 magenta image.
test::PdfImageSpec magentaImage() {
    test::PdfImageSpec image;
    image.width = 2;
    image.height = 2;
    image.data = std::string("\xff\x00\xff\xff\x00\xff\xff\x00\xff\xff\x00\xff", 12);
    return image;
}

class GraphicsEndToEndTest : public test::OfficeReadback {
protected:
    std::unique_ptr<WriterPage> convert(const std::string& pdfPath) { return test::layOutPdf(pdfPath, ConvertSettings{}); }
};

TEST_F(GraphicsEndToEndTest, FillsCurvesHolesAndPaintingOrderComeBack) {
    test::PdfBuilder pdf;
    const test::PdfImageSpec image = magentaImage();
    test::PdfPage page;
    page.fonts = {{"F1", pdf.addStandardFont("Helvetica")}};
    page.xObjects = {{"Im1", pdf.addImage(image)}};
    // Top-left coordinates: a red band at (72, 110)-(372, 150) under black text; a blue disc at
    // (150, 300) of radius 60; a green ring at (400, 300), radius 60 with a hole of 30; a magenta
    // picture at (100, 450)-(300, 550) whose right half a white rectangle painted later hides.
    page.content = "1 0 0 rg 72 642 300 40 re f\n"
                   "BT /F1 24 Tf 0 g 80 652 Td (Banded) Tj ET\n"
                   "0 0 1 rg " + circle(150, 492, 60) + "f\n"
                   "0 0.6 0 rg " + circle(400, 492, 60) + circle(400, 492, 30) + "f*\n"
                   "q 200 0 0 100 100 242 cm /Im1 Do Q\n"
                   "1 g 200 242 100 100 re f\n";
    pdf.addPage(page);
    pdf.write(dir.file("source.pdf"));

    std::unique_ptr<WriterPage> pages = convert(dir.file("source.pdf"));
    ASSERT_NE(pages, nullptr);
    const std::string rendered = render(*pages);
    const test::Raster got = raster(rendered, 1);
    const test::Raster wanted = raster(dir.file("source.pdf"), 1);
    ASSERT_GT(got.width, 0);
    ASSERT_EQ(got.width, wanted.width);

    // The band is red where the PDF has it, and the text on it is readable.
    const test::Box band = test::boundsOf(got, red);
    EXPECT_NEAR(band.left, 72, 2);
    EXPECT_NEAR(band.top, 110, 2);
    EXPECT_NEAR(band.right, 372, 2);
    EXPECT_NEAR(band.bottom, 150, 2);
    const std::vector<test::RenderedPage> text = words(rendered);
    ASSERT_EQ(text.size(), 1u);
    ASSERT_EQ(text[0].words.size(), 1u);
    EXPECT_EQ(text[0].words[0].text, "Banded");
    const test::Box ink = test::boundsOf(got, [&](const unsigned char* c) {
        const std::ptrdiff_t at = (c - reinterpret_cast<const unsigned char*>(got.rgb.data())) / 3;
        const int y = static_cast<int>(at / got.width);
        return dark(c) && y > 110 && y < 150;
    });
    EXPECT_GT(ink.pixels, 100) << "the words lie over the band";

    // The disc is round and the ring keeps its hole: their ink matches the PDF's within 2 pixels.
    for (auto match : {blue, green}) {
        EXPECT_GT(inkFoundWithin(wanted, got, match, 2), 0.99);
        EXPECT_GT(inkFoundWithin(got, wanted, match, 2), 0.99);
    }
    EXPECT_FALSE(green(got.at(400, 300))) << "the ring's hole is filled";

    // The white rectangle painted over the picture's right half hides it.
    const test::Box picture = test::boundsOf(got, magenta);
    EXPECT_NEAR(picture.left, 100, 2);
    EXPECT_NEAR(picture.right, 200, 2);
    EXPECT_NEAR(picture.top, 450, 2);
    EXPECT_NEAR(picture.bottom, 550, 2);
}

// A picture seen through a circle shows only inside the circle; an axial gradient comes back as a
// picture of its area that runs from the first colour to the second.
TEST_F(GraphicsEndToEndTest, ClippedPicturesAndGradientsComeBackInTheirShape) {
    test::PdfBuilder pdf;
    const test::PdfImageSpec image = magentaImage();
    test::PdfPage page;
    page.xObjects = {{"Im1", pdf.addImage(image)}};
    // Top-left coordinates: the picture fills (100, 200)-(300, 400) seen through a circle of radius
    // 80 at (200, 300); the gradient runs red to blue from x 350 to x 550 over (350, 500)-(550, 600).
    page.content = "q " + circle(200, 492, 80) + "W n q 200 0 0 200 100 392 cm /Im1 Do Q Q\n"
                   "q 350 192 200 100 re W n /Sh1 sh Q\n";
    page.extraResources =
        "/Shading << /Sh1 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [350 0 550 0] /Function "
        "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> /Extend [true true] >> >>";
    pdf.addPage(page);
    pdf.write(dir.file("source.pdf"));

    std::unique_ptr<WriterPage> pages = convert(dir.file("source.pdf"));
    ASSERT_NE(pages, nullptr);
    const test::Raster got = raster(render(*pages), 1);
    ASSERT_EQ(got.width, 612);

    // Magenta inside the circle, none outside it (a pixel of slack for the edge's anti-aliasing).
    long inside = 0, insideMagenta = 0, outsideMagenta = 0;
    for (int y = 200; y < 400; ++y) {
        for (int x = 100; x < 300; ++x) {
            const double distance = std::hypot(x + 0.5 - 200, y + 0.5 - 300);
            const bool isMagenta = magenta(got.at(x, y));
            if (distance < 78) {
                ++inside;
                insideMagenta += isMagenta;
            } else if (distance > 82) {
                outsideMagenta += isMagenta;
            }
        }
    }
    EXPECT_GT(insideMagenta, inside * 99 / 100);
    EXPECT_EQ(outsideMagenta, 0) << "the picture shows outside its circle";

    // The gradient fills its area, red at its left end, blue at its right, purple between.
    const test::Box area = test::boundsOf(got, [&](const unsigned char* c) {
        const std::ptrdiff_t at = (c - reinterpret_cast<const unsigned char*>(got.rgb.data())) / 3;
        return at % got.width >= 320 && c[1] < 80 && c[0] + c[2] > 200;
    });
    EXPECT_NEAR(area.left, 350, 2);
    EXPECT_NEAR(area.right, 550, 2);
    EXPECT_NEAR(area.top, 500, 2);
    EXPECT_NEAR(area.bottom, 600, 2);
    EXPECT_TRUE(red(got.at(353, 550)));
    EXPECT_TRUE(blue(got.at(546, 550)));
    const unsigned char* middle = got.at(450, 550);
    EXPECT_NEAR(middle[0], 128, 40);
    EXPECT_NEAR(middle[2], 128, 40);
}

}  // namespace
}  // namespace quillmark
