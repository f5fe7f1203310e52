// Roles from a tagged PDF's structure tree, through capture and layout into the record file: a
// generated page whose content marks every piece of text (inline and named properties, a form
// XObject with ids of its own, an /Artifact sequence), a tree that names headings, a list, a
// table with a header spanning two columns, a custom type mapped to H2. A tree that cannot be
// trusted (a cycle, a /Pg that is no page, nesting beyond the limit) gives no roles and the page
// still converts.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "layout/page_layout.h"
#include "pdfcore/structure_roles.h"
#include "records/record_file.h"
#include "tests/extract/capture_fixture.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

// Each piece of text on its own line, far enough apart to be a block of its own.
const char* const kPageContent =
    "/Artifact << /Type /Pagination >> BDC BT /F1 9 Tf 72 760 Td (Running head) Tj ET EMC\n"
    "/H1 << /MCID 0 >> BDC BT /F1 20 Tf 72 700 Td (Title) Tj ET EMC\n"
    "/P << /MCID 1 >> BDC BT /F1 11 Tf 72 650 Td (Body text) Tj ET EMC\n"
    "/Lbl << /MCID 2 >> BDC BT /F1 11 Tf 72 600 Td (1.) Tj ET EMC\n"
    "/LBody << /MCID 3 >> BDC BT /F1 11 Tf 150 600 Td (First item) Tj ET EMC\n"
    "/TH << /MCID 4 >> BDC BT /F1 11 Tf 72 550 Td (Header) Tj ET EMC\n"
    "/TD << /MCID 5 >> BDC BT /F1 11 Tf 72 500 Td (Left) Tj ET EMC\n"
    "/TD << /MCID 6 >> BDC BT /F1 11 Tf 300 500 Td (Right) Tj ET EMC\n"
    "/Subhead /Named BDC BT /F1 14 Tf 72 450 Td (Section) Tj ET EMC\n"
    "/H << /MCID 8 >> BDC BT /F1 12 Tf 72 400 Td (Deep) Tj ET EMC\n"
    "/Span << /MCID 9 >> BDC BT /F1 11 Tf 72 350 Td (Loose) Tj ET EMC\n"
    "/Fm Do\n";

// The form's own id 0 is not the page's id 0.
const char* const kFormContent = "/P << /MCID 0 >> BDC BT /F1 11 Tf 72 300 Td (In form) Tj ET EMC";

enum class TreeFault { None, Cycle, MissingPage, TooDeep, NoTree };

std::string taggedPdf(TreeFault fault) {
    test::PdfBuilder pdf;
    const int font = pdf.addStandardFont("Helvetica");
    const int form = pdf.addForm(kFormContent, {0, 0, 612, 792}, "/Font << /F1 " + std::to_string(font) + " 0 R >>");
    test::PdfPage page;
    page.fonts = {{"F1", font}};
    page.xObjects = {{"Fm", form}};
    page.extraResources = "/Properties << /Named << /MCID 7 >> >>";
    page.content = kPageContent;
    page.extraEntries = "/StructParents 0";
    const int pageObject = pdf.addPage(page);
    if (fault == TreeFault::NoTree) return pdf.build();
    const int root = pdf.reserve();
    const int document = pdf.reserve();

    const auto ref = [](int object) { return std::to_string(object) + " 0 R"; };
    const std::string pg = fault == TreeFault::MissingPage ? ref(font) : ref(pageObject);
    const auto element = [&](const std::string& type, const std::string& kids, const std::string& extra = "") {
        return pdf.add("<< /Type /StructElem /S /" + type + " /P " + ref(document) + " /K " + kids + extra + " >>");
    };
    int heading = element("H1", "0", " /Pg " + pg);
    // Nested deeper than any document has reason to be.
    for (int depth = 0; fault == TreeFault::TooDeep && depth <= kMaxStructureDepth; ++depth) {
        heading = element("Div", ref(heading));
    }
    const int paragraph = element("P", "1");
    const int label = element("Lbl", "2");
    const int body = element("LBody", "[<< /Type /MCR /MCID 3 >>]");
    const int item = element("LI", "[" + ref(label) + " " + ref(body) + "]");
    const int list = element("L", ref(item));
    const int header = element("TH", "4", " /A << /O /Table /ColSpan 2 >>");
    const int left = element("TD", "5");
    const int right = element("TD", "6");
    const int firstRow = element("TR", "[" + ref(header) + "]");
    const int secondRow = element("TR", "[" + ref(left) + " " + ref(right) + "]");
    const int table = element("Table", "[" + ref(firstRow) + " " + ref(secondRow) + "]");
    const int custom = element("Subhead", "7");
    const int deep = element("H", "8");
    const int inner = element("Sect", ref(deep));
    const int outer = element("Sect", ref(inner));
    const int loose = element("Span", "9");
    const int inForm = element("P", "<< /Type /MCR /MCID 0 /Stm " + ref(form) + " >>");
    std::string kids = "[" + ref(heading) + " " + ref(paragraph) + " " + ref(list) + " " + ref(table) + " " +
                       ref(custom) + " " + ref(outer) + " " + ref(loose) + " " + ref(inForm);
    if (fault == TreeFault::Cycle) kids += " " + ref(document);  // the document inside itself
    kids += "]";
    pdf.define(document, "<< /Type /StructElem /S /Document /P " + ref(root) + " /Pg " + pg + " /K " + kids + " >>");
    pdf.define(root, "<< /Type /StructTreeRoot /K " + ref(document) + " /RoleMap << /Subhead /H2 >> >>");
    pdf.setCatalogEntries("/StructTreeRoot " + ref(root) + " /MarkInfo << /Marked true >>");
    return pdf.build();
}

// Every span's role by its text, as the record file gives it back.
std::map<std::string, WriterTextRole> rolesThroughRecordFile(const std::string& pdfBytes) {
    test::ExtractedPage extracted(pdfBytes);
    EXPECT_TRUE(extracted.ok());
    if (!extracted.ok()) return {};
    WriterPage laidOut;
    layoutPage(laidOut, extracted.page(), 1.0f, ConvertSettings{}, "UTF-8");
    test::TempDir dir;
    const std::string path = dir.file("page.rec");
    EXPECT_TRUE(writeRecordFile(&laidOut, path));
    std::string error;
    const std::unique_ptr<WriterPage> read = readRecordFile(path, &error);
    EXPECT_NE(read, nullptr) << error;
    std::map<std::string, WriterTextRole> roles;
    if (!read) return roles;
    for (const WriterRecord& record : read->records) {
        const WriterTextDetail* detail = record.textDetail();
        if (!detail) continue;
        for (const WriterTextLine& line : detail->lines) {
            for (const WriterTextSpan& span : line.spans) {
                EXPECT_LE(span.role, detail->roles.size());
                roles[span.text] = span.role == 0 ? WriterTextRole{} : detail->roles[span.role - 1];
            }
        }
    }
    return roles;
}

TEST(StructureRoles, TheTreeDecidesWhatEachPieceOfTextIs) {
    const std::map<std::string, WriterTextRole> roles = rolesThroughRecordFile(taggedPdf(TreeFault::None));
    ASSERT_EQ(roles.size(), 12u);

    EXPECT_EQ(roles.at("Running head").kind, TextRoleKind::Artifact);
    EXPECT_EQ(roles.at("Title").kind, TextRoleKind::Heading);
    EXPECT_EQ(roles.at("Title").headingLevel, 1);
    EXPECT_EQ(roles.at("Body text").kind, TextRoleKind::Paragraph);
    EXPECT_EQ(roles.at("Section").kind, TextRoleKind::Heading);  // the role map's H2
    EXPECT_EQ(roles.at("Section").headingLevel, 2);
    EXPECT_EQ(roles.at("Deep").kind, TextRoleKind::Heading);  // H inside two sections
    EXPECT_EQ(roles.at("Deep").headingLevel, 2);
    EXPECT_EQ(roles.at("Loose").kind, TextRoleKind::Other);
    EXPECT_EQ(roles.at("In form").kind, TextRoleKind::Paragraph);
    EXPECT_NE(roles.at("In form").element, roles.at("Body text").element);

    const WriterTextRole& label = roles.at("1.");
    const WriterTextRole& body = roles.at("First item");
    EXPECT_EQ(label.kind, TextRoleKind::ListLabel);
    EXPECT_EQ(body.kind, TextRoleKind::ListBody);
    EXPECT_NE(label.list, 0u);
    EXPECT_EQ(label.list, body.list);
    EXPECT_EQ(label.listDepth, 1);
    EXPECT_NE(label.element, body.element);
    EXPECT_EQ(roles.at("Body text").list, 0u);

    const WriterTextRole& header = roles.at("Header");
    const WriterTextRole& left = roles.at("Left");
    const WriterTextRole& right = roles.at("Right");
    for (const WriterTextRole* cell : {&header, &left, &right}) {
        EXPECT_EQ(cell->kind, TextRoleKind::TableCell);
        EXPECT_NE(cell->table, 0u);
        EXPECT_EQ(cell->table, header.table);
    }
    EXPECT_EQ(header.headerCell, 1);
    EXPECT_EQ(header.row, 0);
    EXPECT_EQ(header.column, 0);
    EXPECT_EQ(left.headerCell, 0);
    EXPECT_EQ(left.row, 1);
    EXPECT_EQ(left.column, 0);
    EXPECT_EQ(right.row, 1);
    EXPECT_EQ(right.column, 1);
}

TEST(StructureRoles, ATreeThatCannotBeTrustedOrNoTreeGivesNoRolesAndStillConverts) {
    for (TreeFault fault : {TreeFault::Cycle, TreeFault::MissingPage, TreeFault::TooDeep, TreeFault::NoTree}) {
        SCOPED_TRACE(static_cast<int>(fault));
        const std::map<std::string, WriterTextRole> roles = rolesThroughRecordFile(taggedPdf(fault));
        ASSERT_EQ(roles.size(), 12u);  // all the text is there
        for (const auto& [text, role] : roles) {
            // Without a tree even the /Artifact sequence says nothing: untagged files stay as they were.
            EXPECT_EQ(role.kind, TextRoleKind::None) << text;
        }
    }
}

}  // namespace
}  // namespace quillmark
