// The finished Word document, not only the RTF: text boxes must stay invisible after the office
// suite has saved them as ".doc".
#include "output/office_finishing.h"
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
        return raster(dir.file(name + ".pdf"), 1);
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
