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
using test::pointsToUnits;
using test::Raster;
using test::textAt;

class WordDocumentFidelityTest : public test::OfficeReadback {};

TEST_F(WordDocumentFidelityTest, TextBoxesKeepNoBorderInTheDocFile) {
    WriterPage page;
    page.width = pointsToUnits(612);
    page.height = pointsToUnits(792);
    addRecord(page, textAt(100, 200, 14, "Borderless", kTextInTextBox));
    addRecord(page, textAt(300, 500, 10, "Second box", kTextInTextBox | kTextBold));

    std::string rtf = dir.file("boxes.rtf");
    ASSERT_EQ(exportRtf(&page, rtf, 0, QUILLMARK_PROGRAM_DIR), 1);
    std::vector<OfficeFileResult> report;
    ASSERT_TRUE(finishInWord({rtf}, &report));
    ASSERT_EQ(report.size(), 1u);
    ASSERT_EQ(report[0].outcome, OfficeFileResult::Converted) << report[0].detail;

    std::string log = dir.file("doc-to-pdf.log");
    ASSERT_TRUE(test::run({"soffice", "--headless", "--norestore", "-env:UserInstallation=file://" + dir.file("profile"),
                           "--convert-to", "pdf", "--outdir", dir.path(), report[0].docPath},
                          log))
        << test::readFile(log);
    Raster raster = this->raster(dir.file("boxes.pdf"), 1);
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

}  // namespace
}  // namespace quillmark
