// How pages are drawn and summarised: the drawing box rule, the clip to the crop box, links, the
// annotation filter, and the summary facts including permissions.
#include "pdfcore/page_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <GfxState.h>
#include <OutputDev.h>
#include <Catalog.h>
#include <Form.h>
#include <PDFDoc.h>

#include "pdfcore/core_configuration.h"
#include "pdfcore/document_queries.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

using test::PdfBuilder;
using test::PdfPage;
using test::PdfRect;

// Records the page size, clips, characters and links in the order the core reports them.
class ProbeDevice : public OutputDev {
public:
    // Device y runs downwards from the page's top, so on a 792 point high page a rectangle from
    // 100 to 200 up is reported as 592 to 692.
    bool upsideDown() override { return true; }
    bool useDrawChar() override { return true; }
    bool interpretType3Chars() override { return false; }
    void startPage(int, GfxState* state, XRef*) override {
        width = state->getPageWidth();
        height = state->getPageHeight();
    }
    // Takes the bounding box of the clip in force, in device units, and rounds it so that tiny
    // floating point differences do not change the recorded text.
    void clip(GfxState* state) override {
        double xMin, yMin, xMax, yMax;
        state->getClipBBox(&xMin, &yMin, &xMax, &yMax);
        events += "clip(" + std::to_string(std::lround(xMin)) + "," + std::to_string(std::lround(yMin)) + "," +
                  std::to_string(std::lround(xMax)) + "," + std::to_string(std::lround(yMax)) + ")";
    }
    // Keeps the first Unicode value as one byte, enough for the ASCII letters the tests draw; a
    // character without a Unicode value leaves no event.
    void drawChar(GfxState*, double, double, double, double, double, double, CharCode, int, const Unicode* u,
                  int uLen) override {
        if (uLen > 0) events += static_cast<char>(u[0]);
    }
    void processLink(AnnotLink*) override { events += "[link]"; }
    double width = 0;
    double height = 0;
    // One running record for clips, characters and links, so comparing it as a whole checks their
    // order and also that nothing else of these kinds was reported.
    std::string events;
};

struct Drawn {
    double width = 0;
    double height = 0;
    std::string events;
};

// Draws at 72 dpi, where one point is one device unit, so expected sizes and clips can be written
// in points. A document that fails to open is recorded as a test failure and yields zero sizes and
// no events.
Drawn drawFirstPage(const std::string& path) {
    createCoreConfiguration();
    ProbeDevice device;
    {
        // The inner block ends the document's life before destroyCoreConfiguration runs, while the
        // device outlives both so that its results can be copied.
        PDFDoc document(std::make_unique<GooString>(path));
        EXPECT_TRUE(document.isOk());
        if (document.isOk()) displayPageForCapture(document, 1, device, 72);
    }
    destroyCoreConfiguration();
    return Drawn{device.width, device.height, device.events};
}

// A page is as large as its crop box, however small the margins it cuts off, and the crop box
// clips what is drawn.
TEST(PageDisplay, DrawingBoxIsTheCropBox) {
    test::TempDir dir;
    struct Case {
        std::optional<PdfRect> cropBox;
        double width;
        double height;
        std::string clip;  // the clip the device receives before the content
    } cases[] = {
        {std::nullopt, 600, 800, ""},
        {PdfRect{10, 10, 590, 790}, 580, 780, "clip(0,0,580,780)"},            // small margins
        {PdfRect{100, 100, 500, 700}, 400, 600, "clip(0,0,400,600)"},          // wide side margins
        {PdfRect{0, 100, 600, 700}, 600, 600, "clip(0,0,600,600)"},            // tall margins only
        {PdfRect{-50, -50, 300, 900}, 300, 800, "clip(0,0,300,800)"},          // reaching past the media box
    };
    // The media box is 600 by 800, so the last case's crop box is cut to it: -50 to 300 across
    // leaves 0 to 300, and -50 to 900 up leaves 0 to 800.
    for (const Case& c : cases) {
        PdfBuilder pdf;
        PdfPage page;
        page.mediaBox = {0, 0, 600, 800};
        page.cropBox = c.cropBox;
        pdf.addPage(page);
        pdf.write(dir.file("box.pdf"));
        std::string label = c.cropBox ? "crop " + std::to_string((*c.cropBox)[2]) : "no crop";

        Drawn device = drawFirstPage(dir.file("box.pdf"));
        EXPECT_DOUBLE_EQ(device.width, c.width) << label;
        EXPECT_DOUBLE_EQ(device.height, c.height) << label;
        // The pages have no content, so the clip is the entire record; without a crop box even
        // that is absent.
        EXPECT_EQ(device.events, c.clip) << label;

        DocumentSummary summary = readDocumentSummary(dir.file("box.pdf"));
        EXPECT_DOUBLE_EQ(summary.pageWidth, c.width) << label;
        EXPECT_DOUBLE_EQ(summary.pageHeight, c.height) << label;
    }
}

// The crop box is 400 by 600 points. Drawing applies the quarter turn and gives 600 by 400, for
// the page size as well as for the clip, while the summary keeps the unturned 400 by 600.
TEST(PageDisplay, RotatedCropBoxPageIsDrawnTurned) {
    test::TempDir dir;
    PdfBuilder pdf;
    PdfPage page;
    page.mediaBox = {0, 0, 600, 800};
    page.cropBox = PdfRect{100, 100, 500, 700};
    page.rotate = 90;
    pdf.addPage(page);
    pdf.write(dir.file("turned.pdf"));
    Drawn device = drawFirstPage(dir.file("turned.pdf"));
    EXPECT_DOUBLE_EQ(device.width, 600);
    EXPECT_DOUBLE_EQ(device.height, 400);
    EXPECT_EQ(device.events, "clip(0,0,600,400)");
    DocumentSummary summary = readDocumentSummary(dir.file("turned.pdf"));
    EXPECT_DOUBLE_EQ(summary.pageWidth, 400);
    EXPECT_DOUBLE_EQ(summary.pageHeight, 600);
}

// Each stored appearance draws its own letter, so the record tells which ones were let through and
// in what order: page text, then the link, then the Square's S and the Circle's C.
TEST(PageDisplay, OnlyStoredAppearancesOfListedSubtypesAreDrawnAfterLinks) {
    test::TempDir dir;
    PdfBuilder pdf;
    int font = pdf.addStandardFont("Helvetica");
    std::string fontResource = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
    auto letter = [](char c) { return std::string("BT /F1 10 Tf 2 2 Td (") + c + ") Tj ET"; };
    // Adds the annotation to the document at once and returns its object number, which the page
    // then lists. Without a letter no appearance is set, and extra can bring an appearance
    // dictionary of its own.
    auto annotation = [&](const std::string& subtype, std::optional<char> drawn, const std::string& extra = "") {
        test::PdfAnnotationSpec annotationOptions;
        annotationOptions.subtype = subtype;
        if (drawn) annotationOptions.appearance = letter(*drawn);
        annotationOptions.appearanceResources = fontResource;
        annotationOptions.extraEntries = extra;
        return pdf.addAnnotation(annotationOptions);
    };
    // The two states draw different letters: /AS /On must select the capital C, and a small c in
    // the record would mean that the other state was taken.
    int on = pdf.addForm(letter('C'), {0, 0, 100, 100}, fontResource);
    int off = pdf.addForm(letter('c'), {0, 0, 100, 100}, fontResource);
    std::string states = "/AP << /N << /On " + std::to_string(on) + " 0 R /Off " + std::to_string(off) +
                         " 0 R >> >> /AS /On";
    PdfPage page;
    page.fonts = {{"F1", font}};
    page.content = letter('T');
    // The link is reported as [link] but its own L is not drawn, and Popup and Caret stay out
    // although they have appearances. The Widget has a value but no appearance, so nothing of its
    // text may show.
    page.annotations = {
        annotation("Square", 'S'),
        annotation("Popup", 'P'),
        annotation("Link", 'L', "/Border [0 0 1] /A << /S /URI /URI (http://example.com/) >>"),
        annotation("Text", std::nullopt),  // no stored appearance: nothing, none generated
        annotation("Circle", std::nullopt, states),
        annotation("Stamp", 'X', "/AS /On"),  // with a state, a stream N is not an appearance
        annotation("Widget", std::nullopt, "/FT /Tx /V (typed)"),
        annotation("Caret", 'K'),  // not a listed subtype
        annotation("Ink", 'I', "/F 2"),  // hidden flag
    };
    pdf.addPage(page);
    pdf.write(dir.file("annots.pdf"));

    // Each appearance is drawn as a form, clipped to its rectangle. The hidden Ink annotation: the
    // core itself skips annotations flagged hidden.
    EXPECT_EQ(drawFirstPage(dir.file("annots.pdf")).events,
              "T[link]clip(100,592,200,692)Sclip(100,592,200,692)C");
}

// A form whose dictionary asks readers to make the fields' appearances (NeedAppearances) must not
// have the core make them either: a field shows its stored appearance or nothing, as any
// annotation does. The fields' values differ from what their stored appearances show.
TEST(PageDisplay, FormFieldsShowTheirStoredAppearancesWhateverTheFormAsks) {
    test::TempDir dir;
    struct Case {
        const char* label;
        const char* formEntries;  // besides /Fields and /DR
        bool storedAppearance;
        const char* fieldEntries;
        std::string drawn;  // after the page's own "T"
    } cases[] = {
        {"text field, appearances asked for", "/NeedAppearances true", true, "/FT /Tx /V (typed)", "clip(100,592,200,692)W"},
        {"text field, appearances not asked for", "/NeedAppearances false", true, "/FT /Tx /V (typed)",
         "clip(100,592,200,692)W"},
        {"text field without one, appearances asked for", "/NeedAppearances true", false, "/FT /Tx /V (typed)", ""},
        {"check box, appearances asked for", "/NeedAppearances true", false, "/FT /Btn /V /On /AS /On @states",
         "clip(100,592,200,692)C"},
        {"choice field, appearances asked for", "/NeedAppearances true", true,
         "/FT /Ch /Ff 131072 /Opt [(one) (two)] /V (two)", "clip(100,592,200,692)W"},
    };
    for (const Case& c : cases) {
        PdfBuilder pdf;
        int font = pdf.addStandardFont("Helvetica");
        std::string fontResource = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
        auto letter = [](char l) { return std::string("BT /F1 10 Tf 2 2 Td (") + l + ") Tj ET"; };
        int on = pdf.addForm(letter('C'), {0, 0, 100, 100}, fontResource);
        int off = pdf.addForm(letter('c'), {0, 0, 100, 100}, fontResource);
        std::string fieldEntries = c.fieldEntries;
        // The 7 characters of @states give way to references to the two forms just added, whose
        // numbers are not known when the cases are written. The /AS /On before it stays and picks
        // C; entries without the marker go on unchanged.
        std::string::size_type states = fieldEntries.find("@states");
        if (states != std::string::npos) {
            fieldEntries.replace(states, 7, "/AP << /N << /On " + std::to_string(on) + " 0 R /Off " +
                                                std::to_string(off) + " 0 R >> >>");
        }
        test::PdfAnnotationSpec field;
        field.subtype = "Widget";
        if (c.storedAppearance) field.appearance = letter('W');
        field.appearanceResources = fontResource;
        field.extraEntries = fieldEntries + " /T (field) /DA (/F1 10 Tf 0 g)";
        // One object serves as both form field and page annotation, so its number goes into
        // /Fields and into the page's annotations.
        int widget = pdf.addAnnotation(field);
        pdf.setCatalogEntries("/AcroForm << /Fields [" + std::to_string(widget) + " 0 R] " + c.formEntries +
                              " /DA (/F1 10 Tf 0 g) /DR << " + fontResource + " >> >>");
        PdfPage page;
        page.fonts = {{"F1", font}};
        page.content = letter('T');
        page.annotations = {widget};
        pdf.addPage(page);
        pdf.write(dir.file("form.pdf"));
        EXPECT_EQ(drawFirstPage(dir.file("form.pdf")).events, "T" + c.drawn) << c.label;
    }
}

// Should the core have built the form while it still asked for appearances, its fields are not
// drawn at all rather than drawn with appearances the core made.
TEST(PageDisplay, FieldsOfAFormBuiltAskingForAppearancesAreNotDrawn) {
    test::TempDir dir;
    PdfBuilder pdf;
    int font = pdf.addStandardFont("Helvetica");
    std::string fontResource = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
    test::PdfAnnotationSpec field;
    field.subtype = "Widget";
    field.appearance = "BT /F1 10 Tf 2 2 Td (W) Tj ET";
    field.appearanceResources = fontResource;
    field.extraEntries = "/FT /Tx /V (typed) /T (field) /DA (/F1 10 Tf 0 g)";
    int widget = pdf.addAnnotation(field);
    // An annotation beside the field shows that the page's other appearances are still drawn. Its
    // own rectangle tells it apart: 300 to 400 up becomes 392 to 492 from the top.
    test::PdfAnnotationSpec square;
    square.appearance = "BT /F1 10 Tf 2 2 Td (S) Tj ET";
    square.appearanceResources = fontResource;
    square.rect = {300, 300, 400, 400};
    int other = pdf.addAnnotation(square);
    pdf.setCatalogEntries("/AcroForm << /Fields [" + std::to_string(widget) +
                          " 0 R] /NeedAppearances true /DR << " + fontResource + " >> >>");
    PdfPage page;
    page.fonts = {{"F1", font}};
    page.content = "BT /F1 10 Tf 2 2 Td (T) Tj ET";
    page.annotations = {widget, other};
    pdf.addPage(page);
    pdf.write(dir.file("form.pdf"));

    createCoreConfiguration();
    ProbeDevice device;
    {
        PDFDoc document(std::make_unique<GooString>(dir.file("form.pdf")));
        ASSERT_TRUE(document.isOk());
        // Asking the catalog for its form builds it while NeedAppearances is still true. This has
        // to come before displayPageForCapture, since the case under test is a form that already
        // exists when drawing starts.
        ASSERT_NE(document.getCatalog()->getForm(), nullptr);
        ASSERT_TRUE(document.getCatalog()->getForm()->getNeedAppearances());
        displayPageForCapture(document, 1, device, 72);
    }
    destroyCoreConfiguration();
    EXPECT_EQ(device.events, "Tclip(300,392,400,492)S");
}

TEST(PageDisplay, PageWithoutAnnotationsHasNoLinks) {
    test::TempDir dir;
    PdfBuilder pdf;
    PdfPage page;
    page.fonts = {{"F1", pdf.addStandardFont("Helvetica")}};
    page.content = "BT /F1 10 Tf 2 2 Td (A) Tj ET";
    pdf.addPage(page);
    pdf.write(dir.file("plain.pdf"));
    // Equality with the bare letter rules out a link event, and a clip as well, when the page has
    // neither annotations nor a crop box.
    EXPECT_EQ(drawFirstPage(dir.file("plain.pdf")).events, "A");
}

TEST(DocumentSummary, FactsAndPermissions) {
    test::TempDir dir;
    PdfBuilder pdf;
    pdf.setHeader("%PDF-1.4");
    PdfPage page;
    page.mediaBox = {0, 0, 595.3, 841.9};
    page.rotate = 90;  // not applied to the summary's page size
    pdf.addPage(page);
    // A second page of default size makes the count 2 and shows that the summary's size is taken
    // from the first page.
    pdf.addPage(PdfPage{});
    pdf.write(dir.file("plain.pdf"));
    // These take away printing, changing and adding notes but leave copying alone, which is why
    // canCopy stays true.
    std::vector<std::string> restrictions{"--print=none", "--modify=none", "--annotate=n"};
    // The empty user password lets this file open without one, under the restrictions; giving the
    // owner password lifts them.
    ASSERT_TRUE(test::encryptPdf(dir.file("plain.pdf"), dir.file("restricted.pdf"), "", "owner", 256, restrictions));
    // With an empty owner password too, opening without a password already counts as the owner, so
    // the same restrictions do not apply.
    ASSERT_TRUE(test::encryptPdf(dir.file("plain.pdf"), dir.file("empty-owner.pdf"), "", "", 256, restrictions));
    ASSERT_TRUE(test::encryptPdf(dir.file("plain.pdf"), dir.file("user.pdf"), "user", "owner", 256));

    struct Case {
        std::string file;
        std::string owner;
        bool valid;
        bool print, change, copy, notes;
    } cases[] = {
        {"plain.pdf", "", true, true, true, true, true},
        {"restricted.pdf", "", true, false, false, true, false},
        {"restricted.pdf", "owner", true, true, true, true, true},
        {"empty-owner.pdf", "", true, true, true, true, true},
        {"user.pdf", "", false, false, false, false, false},
    };
    // user.pdf is read without its user password, so its summary is invalid and its permissions
    // are all false.
    for (const Case& c : cases) {
        DocumentSummary summary = readDocumentSummary(dir.file(c.file), c.owner);
        EXPECT_EQ(summary.valid, c.valid) << c.file;
        EXPECT_EQ(summary.canPrint, c.print) << c.file << " " << c.owner;
        EXPECT_EQ(summary.canChange, c.change) << c.file << " " << c.owner;
        EXPECT_EQ(summary.canCopy, c.copy) << c.file << " " << c.owner;
        EXPECT_EQ(summary.canAddNotes, c.notes) << c.file << " " << c.owner;
        if (!c.valid) continue;
        EXPECT_EQ(summary.pageCount, 2) << c.file;
        EXPECT_DOUBLE_EQ(summary.pageWidth, 595.3) << c.file;
        EXPECT_DOUBLE_EQ(summary.pageHeight, 841.9) << c.file;
    }
    EXPECT_NEAR(readDocumentSummary(dir.file("plain.pdf")).pdfVersion, 1.4, 1e-9);

    // The same builder is written again with no header line; the document still counts as valid
    // and its version is reported as 0.
    pdf.setHeader("");
    pdf.write(dir.file("no-header.pdf"));
    DocumentSummary headerless = readDocumentSummary(dir.file("no-header.pdf"));
    EXPECT_TRUE(headerless.valid);
    EXPECT_EQ(headerless.pdfVersion, 0.0);
    EXPECT_FALSE(readDocumentSummary(dir.file("missing.pdf")).valid);
}

}  // namespace
}  // namespace quillmark
