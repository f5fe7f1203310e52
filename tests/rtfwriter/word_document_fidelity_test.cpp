// The finished Word document, not only the RTF: text boxes must stay invisible after the office
// suite has saved them as ".doc".
#include "office/office_finishing.h"
#include "records/png_encoder.h"
#include "tests/rtfwriter/office_readback.h"
#include "tests/support/writer_pages.h"

namespace quillmark {
namespace {

using test::addRecord;
using test::boundsOf;
using test::Box;
using test::lineAt;
using test::pointsToUnits;
using test::Raster;
using test::textAt;

class WordDocumentFidelityTest : public test::OfficeReadback {
protected:
    // The page through the whole chain: companion writer, office phase to ".doc", and the ".doc"
    // rendered to PDF by the office suite; the first page's pixels.
    Raster finishedPage(const WriterPage& page, const std::string& name) {
        const std::string pdf = finishedPdf(page, name);
        return pdf.empty() ? Raster{} : raster(pdf, 1);
    }
    // The same, the whole document rendered to PDF; empty when a step failed.
    std::string finishedPdf(const WriterPage& page, const std::string& name) {
        std::string rtf = dir.file(name + ".rtf");
        EXPECT_EQ(exportRtf(&page, rtf, 0, QUILLMARK_PROGRAM_DIR), 1);
        std::vector<OfficeFileResult> report;
        EXPECT_TRUE(finishInWord({rtf}, &report));
        if (report.size() != 1 || report[0].outcome != OfficeFileResult::Converted) {
            ADD_FAILURE() << "the office phase did not convert " << rtf;
            return {};
        }
        std::string log = dir.file(name + "-to-pdf.log");
        EXPECT_TRUE(test::run({"soffice", "--headless", "--norestore",
                               "-env:UserInstallation=file://" + dir.file("profile"), "--convert-to", "pdf",
                               "--outdir", dir.path(), report[0].docPath},
                              log))
            << test::readFile(log);
        return dir.file(name + ".pdf");
    }
};

TEST_F(WordDocumentFidelityTest, TextBoxesKeepNoBorderInTheDocFile) {
    WriterPage page;
    page.width = pointsToUnits(612);
    page.height = pointsToUnits(792);
    addRecord(page, textAt(100, 200, 14, "Borderless", kTextInTextBox));
    addRecord(page, textAt(300, 500, 10, "Second box", kTextInTextBox | kTextBold));
    Raster raster = finishedPage(page, "boxes");
    ASSERT_GT(raster.width, 0);

    // Every box reaches to the right edge of the page, so a border would leave ink far to the right
    // of the words; there must be none beyond the words themselves.
    auto dark = [](const unsigned char* rgb) { return rgb[0] < 160 && rgb[1] < 160 && rgb[2] < 160; };
    Box ink = boundsOf(raster, dark);
    ASSERT_GT(ink.pixels, 0) << "the words did not come back";
    EXPECT_LT(ink.right, 450) << "ink reaches to x " << ink.right << ": a text box has a visible border";
    EXPECT_GT(ink.left, 80);
    EXPECT_LT(ink.bottom, 520);
}

TEST_F(WordDocumentFidelityTest, TextBoxesOverAColouredBandShowNoFrameInTheDocFile) {
    WriterPage page;
    page.width = pointsToUnits(612);
    page.height = pointsToUnits(792);
    addRecord(page, test::filledRectangleAt(72, 180, 400, 240, 0x0000FF));  // red
    addRecord(page, textAt(100, 215, 14, "Boxed words", kTextInTextBox));
    Raster raster = finishedPage(page, "band");
    ASSERT_GT(raster.width, 0);
    // Inside the band every pixel is red or ink of the words: a frame around the box would draw
    // light lines across it.
    int light = 0, red = 0;
    for (int y = 182; y < 238; ++y) {
        for (int x = 74; x < 398; ++x) {
            const unsigned char* c = raster.at(x, y);
            if (c[0] > 200 && c[1] < 80 && c[2] < 80) ++red;
            else if (c[0] > 160 && c[1] > 160 && c[2] > 160) ++light;
        }
    }
    EXPECT_GT(red, 15000) << "the band came back red";
    EXPECT_EQ(light, 0) << "a text box frame shows over the band";
}

// Shapes of several colours under a picture and a shape over it keep that stacking in the .doc
// file: the picture shows over the first and under the second.
TEST_F(WordDocumentFidelityTest, PicturesStayBetweenTheShapesPaintedBeforeAndAfterInTheDocFile) {
    std::vector<std::uint8_t> pixels(4 * 4 * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 255;      // blue
        pixels[i + 2] = 255;  // red: magenta
    }
    BitmapView view;
    view.width = 4;
    view.height = 4;
    view.pixels = pixels.data();
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(encodeBitmapAsPng(view, [&](std::string_view bytes) { png.insert(png.end(), bytes.begin(), bytes.end()); }));
    // The same stack on the first page and on the second: the .doc file stacks the objects of
    // later pages by other rules than those of the first.
    const auto stack = [&](WriterPage& page) {
        page.width = pointsToUnits(612);
        page.height = pointsToUnits(792);
        addRecord(page, test::filledRectangleAt(72, 180, 400, 400, 0x0000FF));   // red
        addRecord(page, test::filledRectangleAt(80, 380, 90, 390, 0x00FF00));    // green
        addRecord(page, test::encodedPictureAt(100, 250, 200, 100, 100, 250, 300, 350, PictureEncoding::Png, 4, 4, png));
        addRecord(page, test::filledRectangleAt(250, 300, 350, 380, 0xFF0000));  // blue
        addRecord(page, textAt(100, 500, 14, "Words", kTextInTextBox));
    };
    WriterPage page;
    stack(page);
    page.next = std::make_unique<WriterPage>();
    stack(*page.next);
    const std::string pdf = finishedPdf(page, "stacked");
    ASSERT_FALSE(pdf.empty());
    for (int pageNumber : {1, 2}) {
        SCOPED_TRACE("page " + std::to_string(pageNumber));
        Raster raster = this->raster(pdf, pageNumber);
        ASSERT_GT(raster.width, 0);
        const auto is = [&](int x, int y, int r, int g, int b) {
            const unsigned char* c = raster.at(x, y);
            return std::abs(c[0] - r) < 60 && std::abs(c[1] - g) < 60 && std::abs(c[2] - b) < 60;
        };
        EXPECT_TRUE(is(80, 190, 255, 0, 0)) << "the band";
        EXPECT_TRUE(is(150, 300, 255, 0, 255)) << "the picture over the band";
        EXPECT_TRUE(is(290, 320, 0, 0, 255)) << "the square over the picture";
        EXPECT_TRUE(is(320, 370, 0, 0, 255)) << "the square over the band";
    }
}

TEST_F(WordDocumentFidelityTest, TurnedTextStaysTurnedAndInPlaceInTheDocFile) {
    // "Going up" at 90 degrees from (300, 400) and "Upside down" at 180 degrees from (500, 150),
    // 14 points, borderless in the ".doc" as upright boxes are.
    WriterPage page;
    page.width = pointsToUnits(612);
    page.height = pointsToUnits(792);
    addRecord(page, textAt(300, 400, 14, "Going up", kTextInTextBox));
    addRecord(page, test::detailAt(300, 400, 14, 56, "Going up", "Helvetica", 90));
    addRecord(page, textAt(500, 150, 14, "Upside down", kTextInTextBox));
    addRecord(page, test::detailAt(500, 150, 14, 78, "Upside down", "Helvetica", 180));
    Raster raster = finishedPage(page, "turned");
    ASSERT_GT(raster.width, 0);
    auto dark = [](const unsigned char* rgb) { return rgb[0] < 160 && rgb[1] < 160 && rgb[2] < 160; };
    auto inside = [&](int left, int top, int right, int bottom) {
        return [&, left, top, right, bottom](const unsigned char* rgb) {
            const std::ptrdiff_t offset = (rgb - reinterpret_cast<const unsigned char*>(raster.rgb.data())) / 3;
            const int x = static_cast<int>(offset % raster.width);
            const int y = static_cast<int>(offset / raster.width);
            return dark(rgb) && x >= left && x < right && y >= top && y < bottom;
        };
    };
    // Going up: glyphs stand left of the baseline x = 300, the line runs from y 400 upward.
    Box up = boundsOf(raster, inside(250, 250, 350, 450));
    ASSERT_GT(up.pixels, 0) << "the upward line did not come back";
    EXPECT_GT(up.bottom - up.top, 3 * (up.right - up.left)) << "the line is not turned";
    EXPECT_NEAR(up.bottom, 400, 3);
    EXPECT_NEAR(up.right, 302, 4);
    EXPECT_NEAR(up.top, 400 - 56, 6);
    // Upside down: the line runs leftward from x 500, its glyphs hang below the baseline y 150 and
    // the descender of its "p" reaches a fifth of an em above it.
    Box down = boundsOf(raster, inside(380, 100, 560, 200));
    ASSERT_GT(down.pixels, 0) << "the upside-down line did not come back";
    EXPECT_NEAR(down.right, 500, 3);
    EXPECT_NEAR(down.left, 500 - 78, 6);
    EXPECT_NEAR(down.top, 150 - 0.21 * 14, 3);
    EXPECT_GT(down.right - down.left, 3 * (down.bottom - down.top));
    // No border: nothing else is dark on the page.
    Box all = boundsOf(raster, dark);
    EXPECT_EQ(all.pixels, up.pixels + down.pixels);
}

// Lines of several colours in a row travel as one group of paths; every stroke must come back
// where it was once the office suite has saved the group in the ".doc".
TEST_F(WordDocumentFidelityTest, GroupedLinesComeBackInPlaceInTheDocFile) {
    WriterPage page;
    page.width = pointsToUnits(612);
    page.height = pointsToUnits(792);
    const std::uint32_t green = 0x0000C000, blue = 0x00FF0000, red = 0x000000FF;  // 0x00BBGGRR
    addRecord(page, lineAt(100, 200, 300, 200, 2, green, 0));  // an L of two segments
    addRecord(page, lineAt(300, 200, 300, 300, 2, green, 0));
    addRecord(page, lineAt(400, 400, 500, 400, 2, blue, 0));  // a rectangle's outline
    addRecord(page, lineAt(500, 400, 500, 450, 2, blue, 0));
    addRecord(page, lineAt(500, 450, 400, 450, 2, blue, 0));
    addRecord(page, lineAt(400, 450, 400, 400, 2, blue, 0));
    addRecord(page, lineAt(100, 600, 300, 650, 2, red, 0));    // a lone slanted line
    addRecord(page, textAt(100, 700, 12, "After", kTextInTextBox));
    Raster raster = finishedPage(page, "lines");
    ASSERT_GT(raster.width, 0);

    struct Expected {
        const char* name;
        bool (*match)(const unsigned char*);
        double left, top, right, bottom;
    } expected[] = {
        {"green L", [](const unsigned char* c) { return c[1] > 120 && c[0] < 80 && c[2] < 80; }, 100, 200, 300, 300},
        {"blue rectangle", [](const unsigned char* c) { return c[2] > 200 && c[0] < 60 && c[1] < 60; }, 400, 400, 500,
         450},
        {"red line", [](const unsigned char* c) { return c[0] > 200 && c[1] < 60 && c[2] < 60; }, 100, 600, 300, 650},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        Box box = boundsOf(raster, e.match);
        ASSERT_GT(box.pixels, 0) << "the stroke did not come back";
        EXPECT_NEAR(box.left, e.left, 3);
        EXPECT_NEAR(box.top, e.top, 3);
        EXPECT_NEAR(box.right, e.right, 3);
        EXPECT_NEAR(box.bottom, e.bottom, 3);
    }
    // Strokes, not filled shapes: inside the rectangle's outline the page stays white.
    const unsigned char* inside = raster.at(450, 425);
    EXPECT_GT(inside[0] + inside[1] + inside[2], 3 * 230);
}

// A table of 30 x 30 cells, each outlined by its own four strokes as PDF generators draw them:
// 3,600 segments in one run, more points than one path holds. Every cell edge must be drawn in
// the ".doc" file.
TEST_F(WordDocumentFidelityTest, EveryStrokeOfALargeTableSurvivesTheDocFile) {
    WriterPage page;
    page.width = pointsToUnits(612);
    page.height = pointsToUnits(792);
    const int cells = 30, size = 14, origin = 100;
    for (int row = 0; row < cells; ++row) {
        for (int column = 0; column < cells; ++column) {
            const double left = origin + column * size, top = origin + row * size;
            const double right = left + size, bottom = top + size;
            addRecord(page, lineAt(left, top, right, top, 1, 0, 0));
            addRecord(page, lineAt(right, top, right, bottom, 1, 0, 0));
            addRecord(page, lineAt(right, bottom, left, bottom, 1, 0, 0));
            addRecord(page, lineAt(left, bottom, left, top, 1, 0, 0));
        }
    }
    Raster raster = finishedPage(page, "table");
    ASSERT_GT(raster.width, 0);

    // Ink within a pixel or two of the point, across the stroke.
    auto inkNear = [&](int x, int y, bool acrossIsVertical) {
        for (int d = -2; d <= 2; ++d) {
            const unsigned char* c = raster.at(acrossIsVertical ? x : x + d, acrossIsVertical ? y + d : y);
            if (c[0] < 128 && c[1] < 128 && c[2] < 128) return true;
        }
        return false;
    };
    std::vector<std::string> missing;
    for (int line = 0; line <= cells; ++line) {
        for (int cell = 0; cell < cells; ++cell) {
            const int along = origin + cell * size + size / 2, at = origin + line * size;
            if (!inkNear(along, at, true)) missing.push_back("horizontal " + std::to_string(line) + "/" + std::to_string(cell));
            if (!inkNear(at, along, false)) missing.push_back("vertical " + std::to_string(line) + "/" + std::to_string(cell));
        }
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " cell edges missing, first: "
                                 << (missing.empty() ? "" : missing.front());
}

}  // namespace
}  // namespace quillmark
