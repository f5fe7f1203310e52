// The test PDF writer is checked against Poppler itself: what it writes must open, have the boxes
// and rotation asked for, and draw the text its content streams contain.
#include "tests/support/pdf_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <GlobalParams.h>
#include <PDFDoc.h>
#include <TextOutputDev.h>
#include <goo/GooString.h>

#include "tests/support/temp_dir.h"

namespace quillmark::test {
namespace {

struct PopplerGlobals {
    // Poppler needs its global parameters before a document is opened. They are created here if
    // nothing has set them yet, so existing ones are kept.
    PopplerGlobals() {
        if (!globalParams) globalParams = std::make_unique<GlobalParams>();
    }
};

// The static runs PopplerGlobals once, on the first call. Without a user argument no password is
// passed on, and the result may be a document that failed to open, so callers check isOk().
std::unique_ptr<PDFDoc> openDocument(const std::string& path, std::optional<std::string> user = std::nullopt) {
    static PopplerGlobals globals;
    std::optional<GooString> userPassword;
    if (user) userPassword = GooString(*user);
    return std::make_unique<PDFDoc>(std::make_unique<GooString>(path), std::nullopt, userPassword);
}

std::string pageText(PDFDoc& doc, int page) {
    // Without a file name the device keeps the text in memory, and the rectangle passed to getText
    // is far larger than a page, so the whole text comes back.
    TextOutputDev device(nullptr, true, 0, false, false);
    doc.displayPage(&device, page, 72, 72, 0, false, true, false);
    std::unique_ptr<GooString> text(device.getText(-1e6, -1e6, 1e6, 1e6));
    std::string result = text->toStr();
    // The line and page ends that the device puts after the text are stripped so that tests can
    // compare the bare text; leading characters stay.
    while (!result.empty() && (result.back() == '\n' || result.back() == ' ' || result.back() == '\f')) {
        result.pop_back();
    }
    return result;
}

TEST(PdfBuilder, PagesKeepBoxesRotationAndText) {
    TempDir dir;
    PdfBuilder pdf;
    int helvetica = pdf.addStandardFont("Helvetica");
    PdfPage first;
    first.fonts = {{"F1", helvetica}};
    // pdfString has to keep the parentheses from being read as string delimiters, or the text read
    // back below would differ.
    first.content = "BT /F1 12 Tf 72 700 Td " + pdfString("Hello (world)") + " Tj ET";
    pdf.addPage(first);
    PdfPage second;
    second.mediaBox = {0, 0, 400, 300};
    second.cropBox = PdfRect{10, 20, 390, 280};
    second.rotate = 90;
    pdf.addPage(second);
    pdf.write(dir.file("a.pdf"));

    auto doc = openDocument(dir.file("a.pdf"));
    ASSERT_TRUE(doc->isOk());
    ASSERT_EQ(doc->getNumPages(), 2);
    EXPECT_EQ(pageText(*doc, 1), "Hello (world)");
    EXPECT_DOUBLE_EQ(doc->getPageMediaWidth(2), 400);
    // The crop box spans 10 to 390 and 20 to 280, giving 380 by 260; the 90 degree rotation does
    // not swap these.
    EXPECT_DOUBLE_EQ(doc->getPageCropWidth(2), 380);
    EXPECT_DOUBLE_EQ(doc->getPageCropHeight(2), 260);
    EXPECT_EQ(doc->getPageRotate(2), 90);
    EXPECT_EQ(doc->getPDFMajorVersion(), 1);
    EXPECT_EQ(doc->getPDFMinorVersion(), 7);
}

TEST(PdfBuilder, Type0FontTextExtractsThroughToUnicode) {
    TempDir dir;
    PdfBuilder pdf;
    PdfType0FontSpec font;
    // The codes are two bytes each, so <00010002> shows code 1 and then code 2, and the expected
    // bytes are the UTF-8 forms of the two mapped characters.
    font.toUnicode = {{1, u"\u65E5"}, {2, u"\u672C"}};
    PdfPage page;
    page.fonts = {{"F1", pdf.addType0Font(font)}};
    page.content = "BT /F1 20 Tf 72 700 Td <00010002> Tj ET";
    pdf.addPage(page);
    pdf.write(dir.file("cjk.pdf"));

    auto doc = openDocument(dir.file("cjk.pdf"));
    ASSERT_TRUE(doc->isOk());
    EXPECT_EQ(pageText(*doc, 1), "\xE6\x97\xA5\xE6\x9C\xAC");
}

TEST(PdfBuilder, ImagesAnnotationsAndInlineImagesParse) {
    TempDir dir;
    PdfBuilder pdf;
    PdfImageSpec rgb;
    rgb.width = 2;
    rgb.height = 1;
    // Two pixels of three bytes each. The length is given because the data contains zero bytes, at
    // which a plain literal would end.
    rgb.data = std::string("\xFF\x00\x00\x00\x00\xFF", 6);
    rgb.mask = "[0 10 0 10 0 10]";
    PdfImageSpec stencil;
    stencil.imageMask = true;
    stencil.width = 8;
    stencil.height = 1;
    // Eight one-bit samples fill exactly one byte, and the bits of 0xAA alternate.
    stencil.data = "\xAA";
    PdfAnnotationSpec square;
    square.appearance = "0 0 1 rg 0 0 100 100 re f";
    PdfAnnotationSpec link;
    link.subtype = "Link";
    link.extraEntries = "/Border [0 0 1] /A << /S /URI /URI (http://example.com/) >>";
    PdfPage page;
    page.xObjects = {{"Im1", pdf.addImage(rgb)}, {"Im2", pdf.addImage(stencil)}};
    page.annotations = {pdf.addAnnotation(square), pdf.addAnnotation(link)};
    PdfImageSpec gray;
    gray.colourSpace = "DeviceGray";
    gray.width = 3;
    gray.height = 1;
    gray.data = std::string("\x00\x80\xFF", 3);
    page.content = "q 20 0 0 10 50 50 cm /Im1 Do Q q 8 0 0 8 10 10 cm /Im2 Do Q q 3 0 0 1 0 0 cm " +
                   inlineImage(gray) + " Q BT ET";
    pdf.addPage(page);
    pdf.write(dir.file("images.pdf"));

    auto doc = openDocument(dir.file("images.pdf"));
    ASSERT_TRUE(doc->isOk());
    EXPECT_EQ(doc->getPage(1)->getAnnots()->getAnnots().size(), 2u);
    EXPECT_EQ(pageText(*doc, 1), "");
}

TEST(PdfBuilder, QpdfEncryptionNeedsTheUserPassword) {
    TempDir dir;
    std::string plain = dir.write("plain.pdf", singlePagePdf("BT /F1 12 Tf 72 700 Td (Secret) Tj ET"));
    ASSERT_TRUE(encryptPdf(plain, dir.file("locked.pdf"), "user", "owner"));

    EXPECT_FALSE(openDocument(dir.file("locked.pdf"))->isOk());
    auto doc = openDocument(dir.file("locked.pdf"), "user");
    ASSERT_TRUE(doc->isOk());
    EXPECT_TRUE(doc->isEncrypted());
    EXPECT_EQ(pageText(*doc, 1), "Secret");
    EXPECT_FALSE(encryptPdf(dir.file("missing.pdf"), dir.file("x.pdf"), "u", "o"));
}

TEST(PdfBuilder, MissingHeaderIsWrittenOnRequest) {
    PdfBuilder pdf;
    pdf.setHeader("");
    pdf.addPage(PdfPage{});
    std::string bytes = pdf.build();
    EXPECT_EQ(bytes.find("%PDF-"), std::string::npos);
    // Searching backwards from position 0 tests for a prefix: with no header the bytes begin
    // directly with the first object.
    EXPECT_EQ(bytes.rfind("1 0 obj", 0), 0u);
}

}  // namespace
}  // namespace quillmark::test
