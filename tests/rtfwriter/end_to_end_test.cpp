// A generated PDF through the whole chain: extraction, layout, record file, companion writer, and
// LibreOffice reading the RTF back. Words, styles, a picture and a dashed line must come back where
// the PDF drew them.
#include "settings/convert_settings.h"
#include "extract/engine.h"
#include "layout/page_layout.h"
#include "records/writer_units.h"
#include "platform/code_page.h"
#include "tests/rtfwriter/office_readback.h"
#include "tests/rtfwriter/pdf_pages.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/sample_jpegs.h"

namespace quillmark {
namespace {

using test::kAscent;

class EndToEndTest : public test::OfficeReadback {
protected:
    // Extracts and lays out every page of the PDF like a conversion with default settings.
    std::unique_ptr<WriterPage> convert(const std::string& pdfPath) { return test::layOutPdf(pdfPath, ConvertSettings{}); }
};

struct Placed {
    const char* text;
    const char* font;
    double x, baseline, size;
};

TEST_F(EndToEndTest, GeneratedPdfComesBackFromTheOfficeSuite) {
    if (processCodePageNumber() != 65001) GTEST_SKIP() << "runs under the UTF-8 process code page";
    const Placed placed[] = {
        {"Alpha", "F1", 72, 100, 12},   {"Bravo", "F1", 300, 250, 18},  {"Charlie", "F1", 100, 520, 10},
        {"Strong", "F2", 72, 300, 14},  {"Leaning", "F3", 300, 400, 14},
    };
    test::PdfBuilder pdf;
    int helvetica = pdf.addStandardFont("Helvetica");
    int bold = pdf.addStandardFont("Helvetica-Bold");
    int oblique = pdf.addStandardFont("Arial,Italic");
    test::PdfType0FontSpec cjk;
    cjk.toUnicode = {{1, u"\u4e2d"}, {2, u"\u6587"}};
    int cjkFont = pdf.addType0Font(cjk);
    test::PdfImageSpec red;
    red.width = 2;
    red.height = 2;
    red.data = std::string("\xff\x00\x00\xff\x00\x00\xff\x00\x00\xff\x00\x00", 12);
    int image = pdf.addImage(red);

    test::PdfPage page;
    page.fonts = {{"F1", helvetica}, {"F2", bold}, {"F3", oblique}, {"F4", cjkFont}};
    page.xObjects = {{"Im1", image}};
    for (const Placed& p : placed) {
        page.content += "BT /" + std::string(p.font) + " " + std::to_string(p.size) + " Tf " + std::to_string(p.x) +
                        " " + std::to_string(792 - p.baseline) + " Td (" + p.text + ") Tj ET\n";
    }
    page.content += "BT /F4 16 Tf 72 172 Td <00010002> Tj ET\n";             // CJK at (72, 620)
    page.content += "q 100 0 0 60 350 282 cm /Im1 Do Q\n";                    // picture 350,450 100x60
    page.content += "q 0 0 1 RG 2 w [6 3] 0 d 72 52 m 540 52 l S Q\n";       // dashed line at y 740
    pdf.addPage(page);
    pdf.write(dir.file("source.pdf"));

    std::unique_ptr<WriterPage> pages = convert(dir.file("source.pdf"));
    ASSERT_NE(pages, nullptr);
    std::vector<std::string> rendered = render({{"document", pages.get()}});
    std::vector<test::RenderedPage> words = this->words(rendered[0]);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_NEAR(words[0].width, 612, 1.0);
    EXPECT_NEAR(words[0].height, 792, 1.0);

    auto find = [&](const std::string& text) {
        auto found = std::find_if(words[0].words.begin(), words[0].words.end(),
                                  [&](const test::Word& w) { return w.text == text; });
        return found == words[0].words.end() ? nullptr : &*found;
    };
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.text);
        const test::Word* word = find(p.text);
        ASSERT_NE(word, nullptr);
        EXPECT_NEAR(word->xMin, p.x, 3.0);
        EXPECT_NEAR(word->yMin + kAscent * p.size, p.baseline, 3.0) << "baseline";
    }
    const test::Word* cjkWord = find("\xe4\xb8\xad\xe6\x96\x87");
    ASSERT_NE(cjkWord, nullptr) << "the CJK word survives";
    EXPECT_NEAR(cjkWord->xMin, 72, 3.0);

    // Bold and italic are the runs' own: the office suite draws them in the bold and the italic
    // of whichever face stands in for Arial.
    std::string fonts = this->fonts(rendered[0]);
    EXPECT_NE(fonts.find("-Bold"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("-Italic"), std::string::npos) << fonts;

    test::Raster raster = this->raster(rendered[0], 1);
    test::Box picture = test::boundsOf(raster, [](const unsigned char* c) { return c[0] > 200 && c[1] < 60 && c[2] < 60; });
    EXPECT_NEAR(picture.left, 350, 3);
    EXPECT_NEAR(picture.top, 450, 3);
    EXPECT_NEAR(picture.right, 450, 3);
    EXPECT_NEAR(picture.bottom, 510, 3);
    test::Box line = test::boundsOf(raster, [](const unsigned char* c) { return c[2] > 200 && c[0] < 60 && c[1] < 60; });
    EXPECT_NEAR(line.left, 72, 3);
    EXPECT_NEAR(line.right, 540, 3);
    EXPECT_NEAR((line.top + line.bottom) / 2.0, 740, 3);
    EXPECT_LT(line.pixels, (line.right - line.left) * (line.bottom - line.top) * 3 / 4) << "the line is dashed";
}

// Pictures through the whole chain: a JPEG keeps its own bytes in the RTF, a picture clipped to its
// left half shows that half only, and a stencil logo over a yellow band lets the band show where
// the logo paints nothing.
TEST_F(EndToEndTest, JpegClippedAndMaskedPicturesComeBackFromTheOfficeSuite) {
    test::PdfBuilder pdf;
    test::PdfImageSpec jpeg;
    jpeg.width = 16;
    jpeg.height = 8;
    jpeg.data = std::string(test::kRedBlueJpeg.begin(), test::kRedBlueJpeg.end());
    jpeg.extraEntries = "/Filter /DCTDecode";
    test::PdfImageSpec greenBlue;
    greenBlue.width = 2;
    greenBlue.height = 1;
    greenBlue.data = std::string("\x00\xC0\x00\x00\x00\xFF", 6);
    test::PdfImageSpec yellow;
    yellow.data = std::string("\xFF\xFF\x00", 3);
    test::PdfImageSpec logo;  // a stencil: its left half painted
    logo.imageMask = true;
    logo.width = 2;
    logo.height = 1;
    logo.data = std::string("\x7F", 1);
    test::PdfPage page;
    page.xObjects = {{"Im1", pdf.addImage(jpeg)}, {"Im2", pdf.addImage(greenBlue)}, {"Im3", pdf.addImage(yellow)},
                     {"Im4", pdf.addImage(logo)}};
    page.content = "q 160 0 0 80 72 612 cm /Im1 Do Q\n"                            // 72..232 x 100..180
                   "q 300 592 100 100 re W n 200 0 0 100 300 592 cm /Im2 Do Q\n"  // 300..400 x 100..200 shows
                   "q 468 0 0 60 72 332 cm /Im3 Do Q\n"                            // band 72..540 x 400..460
                   "q 0 g 200 0 0 60 100 332 cm /Im4 Do Q\n";                      // logo 100..300 x 400..460
    pdf.addPage(page);
    pdf.write(dir.file("pictures.pdf"));

    std::unique_ptr<WriterPage> pages = convert(dir.file("pictures.pdf"));
    ASSERT_NE(pages, nullptr);
    const std::vector<std::string> rendered = render({{"pictures", pages.get()}});
    const std::string rtf = test::readFile(dir.file("pictures.rtf"));
    EXPECT_NE(rtf.find("\\jpegblip\\picw16\\pich8"), std::string::npos);
    EXPECT_NE(rtf.find(" " + jpeg.data + "}"), std::string::npos) << "the JPEG's own bytes follow \\binN";

    test::Raster raster = this->raster(rendered[0], 1);
    ASSERT_GT(raster.width, 0);
    auto red = [](const unsigned char* c) { return c[0] > 200 && c[1] < 80 && c[2] < 80; };
    test::Box jpegRed = test::boundsOf(raster, red);
    EXPECT_NEAR(jpegRed.left, 72, 3);
    EXPECT_NEAR(jpegRed.top, 100, 3);
    EXPECT_NEAR(jpegRed.bottom, 180, 3);
    EXPECT_LT(jpegRed.right, 170) << "the JPEG's right half is blue";

    auto green = [](const unsigned char* c) { return c[1] > 150 && c[0] < 80 && c[2] < 80; };
    test::Box shown = test::boundsOf(raster, green);
    EXPECT_NEAR(shown.left, 300, 3);
    EXPECT_NEAR(shown.right, 400, 3);
    EXPECT_NEAR(shown.top, 100, 3);
    EXPECT_NEAR(shown.bottom, 200, 3);
    const unsigned char* cutAway = raster.at(450, 150);
    EXPECT_GT(cutAway[0] + cutAway[1] + cutAway[2], 3 * 230) << "the clipped half stays white";

    const unsigned char* painted = raster.at(150, 430);
    EXPECT_LT(painted[0] + painted[1] + painted[2], 3 * 60) << "the logo paints its left half";
    const unsigned char* band = raster.at(250, 430);
    EXPECT_TRUE(band[0] > 200 && band[1] > 200 && band[2] < 80)
        << "the band shows through the logo: " << int(band[0]) << "," << int(band[1]) << "," << int(band[2]);
}

// The extent of the rendered words whose text is in `texts`, in points.
struct Extent {
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    int words = 0;
};
Extent extentOf(const test::RenderedPage& page, const std::vector<std::string>& texts) {
    Extent extent;
    for (const test::Word& word : page.words) {
        if (std::find(texts.begin(), texts.end(), word.text) == texts.end()) continue;
        extent.left = std::min(extent.left, word.xMin);
        extent.top = std::min(extent.top, word.yMin);
        extent.right = std::max(extent.right, word.xMax);
        extent.bottom = std::max(extent.bottom, word.yMax);
        ++extent.words;
    }
    return extent;
}

TEST_F(EndToEndTest, FacesRunsAndLineLengthsSurviveTheOfficeSuite) {
    test::PdfBuilder pdf;
    test::PdfPage page;
    page.fonts = {{"F1", pdf.addStandardFont("Times-Roman")}, {"F2", pdf.addStandardFont("Helvetica")},
                  {"F3", pdf.addStandardFont("Courier")}, {"F4", pdf.addStandardFont("Helvetica-Bold")}};
    page.content =
        "BT /F1 12 Tf 72 700 Td (Serif words) Tj ET\n"
        "BT /F2 12 Tf 72 670 Td (Sans words) Tj ET\n"
        "BT /F3 12 Tf 72 640 Td (Mono words) Tj ET\n"
        "BT /F2 12 Tf 72 600 Td (A plain sentence with one ) Tj /F4 12 Tf (heavy) Tj /F2 12 Tf ( word) Tj ET\n"
        // A long Times line set wider than the face's own metrics: the document must keep its length.
        "BT /F1 20 Tf 0.6 Tc 72 500 Td (The quick brown fox jumps over the lazy dog) Tj ET\n";
    pdf.addPage(page);
    pdf.write(dir.file("source.pdf"));

    std::unique_ptr<WriterPage> pages = convert(dir.file("source.pdf"));
    ASSERT_NE(pages, nullptr);
    const std::string rendered = render(*pages);
    const std::string rtf = test::readFile(dir.file("document.rtf"));

    // The font table names the faces as Word users have them, and the office suite draws each in
    // the face the table gives as its alternative here (or in the face itself, where installed).
    const std::string fonts = this->fonts(rendered);
    for (const char* family : {"Times New Roman", "Arial", "Courier New"}) {
        const std::size_t entry = rtf.find(std::string(" ") + family, rtf.find("\\fprq"));  // past \f0
        ASSERT_NE(entry, std::string::npos) << family << " in " << rtf.substr(0, 400);
        std::string drawn = family;
        const std::size_t alternative = rtf.find("{\\*\\falt ", entry);
        if (alternative < rtf.find(';', entry)) {
            drawn = rtf.substr(alternative + 8, rtf.find('}', alternative) - alternative - 8);
        }
        std::erase(drawn, ' ');
        EXPECT_NE(fonts.find(drawn), std::string::npos) << drawn << " in " << fonts;
    }
    EXPECT_NE(fonts.find("-Bold "), std::string::npos) << fonts;
    // The bold word is a bold run of its own inside the plain sentence.
    EXPECT_NE(rtf.find("\\b heavy}"), std::string::npos);
    const std::size_t plain = rtf.find(" A plain sentence with one }");
    ASSERT_NE(plain, std::string::npos);
    const std::string plainFormat = rtf.substr(rtf.rfind('{', plain), plain - rtf.rfind('{', plain));
    EXPECT_EQ(plainFormat.find("\\b"), std::string::npos) << plainFormat;

    // The long line is as long as in the PDF (within 2 %).
    const std::vector<std::string> line = {"The", "quick", "brown", "fox", "jumps", "over", "the", "lazy", "dog"};
    const std::vector<test::RenderedPage> source = words(dir.file("source.pdf"));
    const std::vector<test::RenderedPage> result = words(rendered);
    ASSERT_EQ(source.size(), 1u);
    ASSERT_EQ(result.size(), 1u);
    const Extent wanted = extentOf(source[0], line);
    const Extent got = extentOf(result[0], line);
    ASSERT_EQ(wanted.words, 9);
    ASSERT_EQ(got.words, 9);
    const double width = wanted.right - wanted.left;
    EXPECT_GT(width, 380);
    EXPECT_NEAR(got.left, wanted.left, 2.0);
    EXPECT_NEAR(got.right - got.left, width, 0.02 * width);
}

TEST_F(EndToEndTest, RotatedAndVerticalTextComeBackInPlace) {
    test::PdfBuilder pdf;
    test::PdfPage page;
    test::PdfType0FontSpec vertical;
    vertical.encoding = "Identity-V";
    vertical.toUnicode = {{1, u"\u7E26"}, {2, u"\u66F8"}, {3, u"\u304D"}};
    page.fonts = {{"F1", pdf.addStandardFont("Helvetica")}, {"F2", pdf.addType0Font(vertical)}};
    page.content =
        "BT /F1 14 Tf 0 1 -1 0 150 300 Tm (Upward text) Tj ET\n"
        "BT /F1 14 Tf -1 0 0 -1 450 600 Tm (Upside down) Tj ET\n"
        "BT /F1 14 Tf 72 720 Td (Level text) Tj ET\n"
        "BT /F2 20 Tf 400 500 Td <000100020003> Tj ET\n";
    pdf.addPage(page);
    pdf.write(dir.file("source.pdf"));

    std::unique_ptr<WriterPage> pages = convert(dir.file("source.pdf"));
    ASSERT_NE(pages, nullptr);
    const std::string rendered = render(*pages);
    const std::vector<test::RenderedPage> source = words(dir.file("source.pdf"));
    const std::vector<test::RenderedPage> result = words(rendered);
    ASSERT_EQ(result.size(), 1u);
    // Each rotated line comes back where the PDF has it, turned the same way: its words take the
    // same box (a quarter turn makes a tall, narrow one).
    for (const std::vector<std::string>& line :
         {std::vector<std::string>{"Upward", "text"}, std::vector<std::string>{"Upside", "down"},
          std::vector<std::string>{"Level", "text"}}) {
        SCOPED_TRACE(line.front());
        Extent wanted = extentOf(source[0], {line[0]});
        Extent got = extentOf(result[0], {line[0]});
        ASSERT_EQ(wanted.words, 1);
        ASSERT_EQ(got.words, 1);
        EXPECT_NEAR((got.left + got.right) / 2, (wanted.left + wanted.right) / 2, 4.0);
        EXPECT_NEAR((got.top + got.bottom) / 2, (wanted.top + wanted.bottom) / 2, 4.0);
        EXPECT_EQ(got.bottom - got.top > got.right - got.left, wanted.bottom - wanted.top > wanted.right - wanted.left);
    }
    // The vertical line's characters are all there.
    std::string all;
    for (const test::Word& word : result[0].words) all += word.text;
    for (const char* character : {"\xe7\xb8\xa6", "\xe6\x9b\xb8", "\xe3\x81\x8d"}) {
        EXPECT_NE(all.find(character), std::string::npos) << all;
    }
}

}  // namespace
}  // namespace quillmark
