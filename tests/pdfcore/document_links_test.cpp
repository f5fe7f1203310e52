// Links and outline read from generated PDFs: link areas in device units of the displayed page
// (crop box, resolution), URI and GoTo actions with explicit, numbered and named destinations,
// destinations' tops on their own pages, and a nested outline.
#include "pdfcore/document_links.h"

#include <gtest/gtest.h>

#include <PDFDoc.h>

#include "pdfcore/core_configuration.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

using test::PdfAnnotationSpec;
using test::PdfBuilder;
using test::PdfPage;

// Page 1 links to an address, to a named place on page 2 (cropped), to page 3 (turned) by its
// number, through a script and to a name the document does not have. The outline is three deep.
std::string linkedDocument(const test::TempDir& dir) {
    PdfBuilder pdf;
    auto link = [&pdf](test::PdfRect rect, const std::string& entries) {
        PdfAnnotationSpec spec;
        spec.subtype = "Link";
        spec.rect = rect;
        spec.extraEntries = "/Border [0 0 0] " + entries;
        return pdf.addAnnotation(spec);
    };
    PdfPage first;
    first.annotations = {
        link({100, 700, 200, 720}, "/A << /S /URI /URI (https://example.org/a b) >>"),
        link({100, 600, 200, 620}, "/A << /S /GoTo /D (second) >>"),
        link({100, 500, 200, 520}, "/Dest [2 /FitH 300]"),
        link({100, 400, 200, 420}, "/A << /S /JavaScript /JS (app.alert(1)) >>"),
        link({100, 300, 200, 320}, "/A << /S /GoTo /D (nowhere) >>"),
    };
    pdf.addPage(first);
    PdfPage second;
    second.cropBox = test::PdfRect{50, 50, 562, 742};
    const int secondPage = pdf.addPage(second);
    PdfPage third;
    third.rotate = 90;
    pdf.addPage(third);

    const int outlines = pdf.reserve(), top = pdf.reserve(), middle = pdf.reserve(), deep = pdf.reserve(),
              next = pdf.reserve();
    pdf.define(top, "<< /Title (Part One) /Parent " + std::to_string(outlines) + " 0 R /Next " + std::to_string(next) +
                        " 0 R /First " + std::to_string(middle) + " 0 R /Last " + std::to_string(middle) +
                        " 0 R /Count 2 /Dest [0 /XYZ 0 792 0] >>");
    pdf.define(middle, "<< /Title <FEFF004300680061007000740065007200202160> /Parent " + std::to_string(top) +
                           " 0 R /First " + std::to_string(deep) + " 0 R /Last " + std::to_string(deep) +
                           " 0 R /Count 1 /A << /S /GoTo /D (second) >> >>");
    pdf.define(deep, "<< /Title (Deep) /Parent " + std::to_string(middle) + " 0 R /Dest [" +
                         std::to_string(secondPage) + " 0 R /Fit] >>");
    pdf.define(next, "<< /Title (Part Two) /Parent " + std::to_string(outlines) + " 0 R /Prev " +
                         std::to_string(top) + " 0 R /Dest [2 /XYZ null 500 null] >>");
    pdf.define(outlines, "<< /Type /Outlines /First " + std::to_string(top) + " 0 R /Last " + std::to_string(next) +
                             " 0 R /Count 4 >>");
    pdf.setCatalogEntries("/Outlines " + std::to_string(outlines) + " 0 R /Names << /Dests << /Names [(second) [" +
                          std::to_string(secondPage) + " 0 R /XYZ 0 700 0]] >> >>");
    pdf.write(dir.file("linked.pdf"));
    return dir.file("linked.pdf");
}

TEST(DocumentLinksTest, LinksOfAPageWithTheirAreasAndDestinationsResolved) {
    test::TempDir dir;
    const std::string path = linkedDocument(dir);
    createCoreConfiguration();
    {
        PDFDoc document(std::make_unique<GooString>(path));
        ASSERT_TRUE(document.isOk());
        const std::vector<DocumentLink> links = pageLinks(document, 1, 144);
        ASSERT_EQ(links.size(), 5u);
        // At 144 dpi a point is two device units, y down from the page's top.
        EXPECT_DOUBLE_EQ(links[0].left, 200);
        EXPECT_DOUBLE_EQ(links[0].right, 400);
        EXPECT_DOUBLE_EQ(links[0].top, 144);
        EXPECT_DOUBLE_EQ(links[0].bottom, 184);
        EXPECT_EQ(links[0].action, DocumentLink::Action::Uri);
        EXPECT_EQ(links[0].uri, "https://example.org/a b");
        // Page 2 is shown from its crop box: 742 points is its top.
        EXPECT_EQ(links[1].action, DocumentLink::Action::Page);
        EXPECT_EQ(links[1].targetPage, 2);
        EXPECT_DOUBLE_EQ(links[1].targetTop, 84);
        // Page 3 is turned: its place is not a height on it, the link leads to the page.
        EXPECT_EQ(links[2].action, DocumentLink::Action::Page);
        EXPECT_EQ(links[2].targetPage, 3);
        EXPECT_LT(links[2].targetTop, 0);
        EXPECT_EQ(links[3].action, DocumentLink::Action::None);
        EXPECT_EQ(links[4].action, DocumentLink::Action::None);
        EXPECT_TRUE(pageLinks(document, 2, 144).empty());
        EXPECT_TRUE(pageLinks(document, 9, 144).empty());
    }
    destroyCoreConfiguration();
}

TEST(DocumentLinksTest, TheOutlineInReadingOrderWithDepthsAndPlaces) {
    test::TempDir dir;
    const std::string path = linkedDocument(dir);
    createCoreConfiguration();
    {
        PDFDoc document(std::make_unique<GooString>(path));
        ASSERT_TRUE(document.isOk());
        const std::vector<OutlineEntry> outline = documentOutline(document, 72);
        ASSERT_EQ(outline.size(), 4u);
        EXPECT_EQ(outline[0].title, "Part One");
        EXPECT_EQ(outline[0].depth, 1);
        EXPECT_EQ(outline[0].page, 1);
        EXPECT_DOUBLE_EQ(outline[0].top, 0);
        EXPECT_EQ(outline[1].title, "Chapter \xe2\x85\xa0");  // a UTF-16 title
        EXPECT_EQ(outline[1].depth, 2);
        EXPECT_EQ(outline[1].page, 2);
        EXPECT_DOUBLE_EQ(outline[1].top, 42);
        EXPECT_EQ(outline[2].title, "Deep");
        EXPECT_EQ(outline[2].depth, 3);
        EXPECT_EQ(outline[2].page, 2);
        EXPECT_LT(outline[2].top, 0);  // /Fit names no place
        EXPECT_EQ(outline[3].title, "Part Two");
        EXPECT_EQ(outline[3].depth, 1);
        EXPECT_EQ(outline[3].page, 3);
    }
    destroyCoreConfiguration();
}

}  // namespace
}  // namespace quillmark
