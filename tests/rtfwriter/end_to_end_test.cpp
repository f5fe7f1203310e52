// A generated PDF through the whole chain: extraction, layout, record file, companion writer, and
// LibreOffice reading the RTF back. Words, styles, a picture and a dashed line must come back where
// the PDF drew them.
#include "settings/convert_settings.h"
#include "extract/engine.h"
#include "output/page_layout.h"
#include "output/writer_units.h"
#include "platform/code_page.h"
#include "tests/rtfwriter/office_readback.h"
#include "tests/support/pdf_builder.h"

namespace quillmark {
namespace {

using test::kAscent;

class EndToEndTest : public test::OfficeReadback {
protected:
    // Extracts and lays out every page of the PDF like a conversion with default settings.
    std::unique_ptr<WriterPage> convert(const std::string& pdfPath) {
        EngineDocument* document = engineOpenDocument(pdfPath.c_str(), "", "", 72);
        EXPECT_NE(document, nullptr);
        if (!document) return nullptr;
        const ConvertSettings settings;
        std::unique_ptr<WriterPage> first;
        WriterPage* last = nullptr;
        for (int number = 1; number <= engineGetPageCount(document); ++number) {
            auto page = std::make_unique<WriterPage>();
            PageContent* content = engineExtractPage(document, number);
            EXPECT_NE(content, nullptr);
            if (content) {
                layoutPage(*page, *content, zoomScaleFromPageZoom(settings.pageZoom), settings);
                engineFreePage(content);
            }
            WriterPage* added = page.get();
            if (last) last->next = std::move(page);
            else first = std::move(page);
            last = added;
        }
        engineCloseDocument(document);
        return first;
    }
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

    std::string fonts = this->fonts(rendered[0]);
    EXPECT_NE(fonts.find("Sans-Bold "), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("Sans-Italic "), std::string::npos) << fonts;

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

}  // namespace
}  // namespace quillmark
