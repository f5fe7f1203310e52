// Marked content and font details as the capture device sees them while a page is drawn: a probe
// device records, for every character, whether vertical point text is open, and the writing mode
// and Windows character set of the current font.
#include "pdfcore/marked_content.h"

#include <gtest/gtest.h>

#include <memory>

#include <GfxState.h>
#include <PDFDoc.h>

#include "extract/capture_device.h"
#include "pdfcore/core_configuration.h"
#include "pdfcore/font_details.h"
#include "pdfcore/page_display.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

using test::PdfBuilder;
using test::PdfPage;

// The -1 defaults lie outside every value the tests expect, so a field left unfilled cannot pass
// for a real reading.
struct SeenChar {
    char32_t unicode = 0;
    bool verticalPointText = false;
    int writingMode = -1;
    int windowsCharset = -1;
};

class ProbeDevice : public CaptureDevice {
public:
    ProbeDevice() : CaptureDevice(nullptr, "tmp") {}
    void drawChar(GfxState* state, double, double, double, double, double, double, CharCode, int,
                  const Unicode* u, int uLen) override {
        // The raw pointer is borrowed from the graphics state, so it is used within this call and
        // not stored.
        const GfxFont* font = state->getFont().get();
        // A character without a Unicode mapping is recorded as 0, and one that maps to several
        // values keeps only the first. The XRef goes along because a font's /WinCharSet may be an
        // indirect reference.
        seen.push_back(SeenChar{uLen > 0 ? static_cast<char32_t>(u[0]) : 0, isVerticalPointText(),
                                writingMode(font), windowsCharset(font, xref())});
    }
    std::vector<SeenChar> seen;
};

// Draws every page of the file on a probe device and returns what it saw.
std::vector<SeenChar> probe(const std::string& path) {
    createCoreConfiguration();
    std::vector<SeenChar> seen;
    {
        // The inner scope destroys the device and then the document before the configuration is
        // torn down, so neither outlives it.
        PDFDoc document(std::make_unique<GooString>(path));
        // This is an EXPECT because GoogleTest's ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(document.isOk());
        ProbeDevice device;
        device.startDoc(document.getXRef());
        // Pages count from 1. One device serves them all, so the characters stay in drawing order
        // across page breaks.
        for (int page = 1; page <= document.getNumPages(); ++page) {
            displayPageForCapture(document, page, device, 72);
        }
        seen = device.seen;
    }
    destroyCoreConfiguration();
    return seen;
}

// An A drawn inside vertical point text and a B drawn after it give "A+B-". The cast to char suits
// the ASCII letters these tests draw.
std::string verticalFlags(const std::vector<SeenChar>& seen) {
    std::string flags;
    for (const SeenChar& c : seen) {
        flags += static_cast<char>(c.unicode);
        flags += c.verticalPointText ? "+" : "-";
    }
    return flags;
}

class MarkedContent : public ::testing::Test {
protected:
    // The stack is shared state that outlives a document, and probe() leaves it alone, so each
    // test has to start and finish with it empty.
    void SetUp() override { clearMarkedContentStack(); }
    void TearDown() override { clearMarkedContentStack(); }

    // One Helvetica page per content stream; the page resources carry a properties resource /P0
    // whose dictionary says Vertical true.
    std::string write(const std::vector<std::string>& contents) {
        PdfBuilder pdf;
        int font = pdf.addStandardFont("Helvetica");
        for (const std::string& content : contents) {
            PdfPage page;
            page.fonts = {{"F1", font}};
            page.extraResources = "/Properties << /P0 << /Vertical true >> >>";
            page.content = content;
            pdf.addPage(page);
        }
        // Every call overwrites the same file, so a result must be probed before the next one is
        // written.
        pdf.write(dir.file("marked.pdf"));
        return dir.file("marked.pdf");
    }

    // The text goes into the PDF string unescaped, so it must not hold a backslash or an unpaired
    // bracket. Each piece is a whole text object that sets its own font, so it can stand anywhere
    // between marked content operators.
    static std::string show(const std::string& text) { return "BT /F1 12 Tf 72 700 Td (" + text + ") Tj ET\n"; }

    test::TempDir dir;
};

TEST_F(MarkedContent, VerticalPointTextFollowsTheOpenSequences) {
    const std::string vertical = "/PointText << /Vertical true >> BDC\n";
    // Only a PointText sequence opened with an inline dictionary whose Vertical is true turns the
    // flag on; the same dictionary reached through /P0 leaves it off. The flag then holds through
    // nested sequences and page breaks until the matching EMC.
    struct Case {
        const char* name;
        std::vector<std::string> pages;
        std::string expected;
    } cases[] = {
        {"inline dictionary", {vertical + show("A") + "EMC\n" + show("B")}, "A+B-"},
        {"named properties resource", {"/PointText /P0 BDC\n" + show("A") + "EMC\n" + show("B")}, "A-B-"},
        {"Vertical false", {"/PointText << /Vertical false >> BDC\n" + show("A") + "EMC\n"}, "A-"},
        {"other tag", {"/Span << /Vertical true >> BDC\n" + show("A") + "EMC\n"}, "A-"},
        {"nested in an outer BMC",
         {"/Outer BMC\n" + show("A") + vertical + show("B") + "EMC\n" + show("C") + "EMC\n" + show("D")},
         "A-B+C-D-"},
        {"marked points change nothing",
         {"/PointText << /Vertical true >> DP\n/PointText MP\n" + show("A")}, "A-"},
        {"stray EMC ignored", {"EMC\n" + vertical + show("A") + "EMC\nEMC\n" + show("B")}, "A+B-"},
        {"open across pages", {vertical + show("A"), show("B")}, "A+B+"},
        {"closed on the next page", {vertical + show("A"), show("B") + "EMC\n" + show("C")}, "A+B+C-"},
        {"named sequence inside vertical point text",
         {vertical + show("A") + "/Span /P0 BDC\n" + show("B") + "EMC\n" + show("C") + "EMC\n" + show("D")},
         "A+B+C+D-"},
        {"named sequence closed on the next page",
         {"/Span /P0 BDC\n" + vertical + show("A") + "EMC\n", "EMC\n" + vertical + show("B") + "EMC\n" + show("C")},
         "A+B+C-"},
        {"text without a font is not drawn", {vertical + "BT (x) Tj ET\n" + show("A") + "EMC\n" + show("B")}, "A+B-"},
        {"text in a font the page does not have",
         {"/Span /P0 BDC\n" + vertical + "BT /F9 12 Tf (x) Tj ET\n" + show("A") + "EMC\n" + show("B") + "EMC\n",
          show("C")},
         "A+B-C-"},
    };
    for (const Case& c : cases) {
        // Some cases leave a sequence open. Without this, the one left by "open across pages"
        // would still be there in the next case, whose single EMC would close only its own, and C
        // would read + instead of -.
        clearMarkedContentStack();
        EXPECT_EQ(verticalFlags(probe(write(c.pages))), c.expected) << c.name;
    }
}

TEST_F(MarkedContent, FormsAndAppearancesRunThroughTheSameStack) {
    PdfBuilder pdf;
    int font = pdf.addStandardFont("Helvetica");
    std::string resources = "/Font << /F1 " + std::to_string(font) + " 0 R >> /Properties << /P0 << >> >>";
    // The form opens a named sequence and closes it; the page's vertical sequence stays open.
    int form = pdf.addForm("/Span /P0 BDC " + show("B") + "EMC " + show("C"), {0, 0, 600, 800}, resources);
    test::PdfAnnotationSpec stamp;
    stamp.subtype = "Stamp";
    // The appearance runs after the page content, whose EMC has by then emptied the stack. E is
    // therefore vertical through the appearance's own sequence, and F shows that sequence closed
    // again.
    stamp.appearance = "/PointText << /Vertical true >> BDC " + show("E") + "EMC " + show("F");
    stamp.appearanceResources = resources;
    PdfPage page;
    page.fonts = {{"F1", font}};
    page.xObjects = {{"Fm0", form}};
    page.annotations = {pdf.addAnnotation(stamp)};
    page.content = "/PointText << /Vertical true >> BDC\n" + show("A") + "/Fm0 Do\n" + show("D") + "EMC\n";
    pdf.addPage(page);
    pdf.write(dir.file("forms.pdf"));
    EXPECT_EQ(verticalFlags(probe(dir.file("forms.pdf"))), "A+B+C+D+E+F-");
}

TEST_F(MarkedContent, FormsInHiddenOptionalContentAreNotRun) {
    PdfBuilder pdf;
    int font = pdf.addStandardFont("Helvetica");
    int group = pdf.add("<< /Type /OCG /Name (Hidden layer) >>");
    std::string groupRef = std::to_string(group) + " 0 R";
    // Listing the group under /OFF in the default configuration is what hides the layer.
    pdf.setCatalogEntries("/OCProperties << /OCGs [" + groupRef + "] /D << /OFF [" + groupRef + "] >> >>");
    std::string resources = "/Font << /F1 " + std::to_string(font) + " 0 R >> /Properties << /P0 << >> >>";
    int form = pdf.addForm("/Span /P0 BDC " + show("x") + "EMC", {0, 0, 600, 800}, resources);
    PdfPage page;
    page.fonts = {{"F1", font}};
    page.xObjects = {{"Fm0", form}};
    page.extraResources = "/Properties << /oc1 " + groupRef + " >>";
    // The first EMC must pair with the /OC sequence even though the form is skipped. If it closed
    // PointText instead, A would read -. An x in the result would mean the form had run.
    page.content = "/PointText << /Vertical true >> BDC\n/OC /oc1 BDC /Fm0 Do EMC\n" + show("A") + "EMC\n" + show("B");
    pdf.addPage(page);
    pdf.write(dir.file("hidden.pdf"));
    EXPECT_EQ(verticalFlags(probe(dir.file("hidden.pdf"))), "A+B-");
}

TEST_F(MarkedContent, SequenceLeftOpenStaysForTheNextDocument) {
    // Nothing clears the stack between the two probes here, so the B of the second file is drawn
    // inside the sequence that the first file opened.
    probe(write({"/PointText << /Vertical true >> BDC\n" + show("A")}));
    // This has to be an ASSERT, since the next lines index the first entry.
    ASSERT_EQ(markedContentStack().size(), 1u);
    EXPECT_EQ(markedContentStack()[0].tag, "PointText");
    // The two operands of BDC are the tag and the properties dictionary.
    EXPECT_EQ(markedContentStack()[0].operandCount, 2);
    EXPECT_EQ(verticalFlags(probe(write({show("B")}))), "B+");
}

TEST(FontDetails, WritingModeAndWindowsCharset) {
    test::TempDir dir;
    PdfBuilder pdf;
    int charsetObject = pdf.add("128");
    test::PdfType0FontSpec horizontal;
    // Each font maps code 1 to a letter of its own, so the recorded letter tells which font was
    // current.
    horizontal.toUnicode = {{1, u"H"}};
    horizontal.extraDescendantEntries = "/WinCharSet 134";
    test::PdfType0FontSpec vertical = horizontal;
    vertical.encoding = "Identity-V";
    vertical.toUnicode = {{1, u"V"}};
    vertical.extraDescendantEntries = "/WinCharSet " + std::to_string(charsetObject) + " 0 R";  // followed
    test::PdfType0FontSpec plain;
    plain.toUnicode = {{1, u"P"}};
    // A /WinCharSet that is a name and not an integer has to give the same result as none at all,
    // which is 1.
    test::PdfType0FontSpec notInteger = plain;
    notInteger.toUnicode = {{1, u"N"}};
    notInteger.extraDescendantEntries = "/WinCharSet /GB2312";
    PdfPage page;
    page.fonts = {{"FH", pdf.addType0Font(horizontal)},
                  {"FV", pdf.addType0Font(vertical)},
                  {"FP", pdf.addType0Font(plain)},
                  {"FN", pdf.addType0Font(notInteger)},
                  {"FS", pdf.addStandardFont("Helvetica")}};
    page.content =
        "BT /FH 12 Tf 72 700 Td <0001> Tj /FV 12 Tf <0001> Tj /FP 12 Tf <0001> Tj /FN 12 Tf <0001> Tj "
        "/FS 12 Tf (S) Tj ET";
    pdf.addPage(page);
    pdf.write(dir.file("fonts.pdf"));

    std::vector<SeenChar> seen = probe(dir.file("fonts.pdf"));
    // The loop below indexes a table of five entries by the position in seen, so a different count
    // must end the test here.
    ASSERT_EQ(seen.size(), 5u);
    struct Expected {
        char32_t unicode;
        int writingMode;
        int windowsCharset;
    } expected[] = {{U'H', 0, 134}, {U'V', 1, 128}, {U'P', 0, 1}, {U'N', 0, 1}, {U'S', 0, 1}};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].unicode, expected[i].unicode) << i;
        EXPECT_EQ(seen[i].writingMode, expected[i].writingMode) << i;
        EXPECT_EQ(seen[i].windowsCharset, expected[i].windowsCharset) << i;
    }
}

}  // namespace
}  // namespace quillmark
