// Tables, headers and footers of flowing text (Use Text Box off), read back by readers we did not
// write: python-docx reads the .docx of the program docx, LibreOffice the .doc it saves from the
// RTF of the program rtf (its flat XML export), and LibreOffice renders both, so the pages keep
// their count and the running text its place.
#include <filesystem>
#include <sstream>

#include "records/record_file.h"
#include "run/companion_run.h"
#include "platform/process_runner.h"
#include "settings/convert_settings.h"
#include "tests/rtfwriter/office_readback.h"
#include "tests/rtfwriter/pdf_pages.h"
#include "tests/support/docx_program.h"
#include "tests/support/pdf_builder.h"

namespace quillmark {
namespace {

std::string textLine(const std::string& font, double size, double x, double baseline, const std::string& text) {
    std::ostringstream out;
    out << "BT /" << font << " " << size << " Tf " << x << " " << 792 - baseline << " Td (" << text << ") Tj ET\n";
    return out.str();
}

// A rule from (x1, y1) to (x2, y2), y down the page.
std::string rule(double x1, double y1, double x2, double y2) {
    std::ostringstream out;
    out << x1 << " " << 792 - y1 << " m " << x2 << " " << 792 - y2 << " l S\n";
    return out.str();
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class WordStructureTest : public test::OfficeReadback {
protected:
    std::unique_ptr<WriterPage> layOut(const std::string& pdf) {
        ConvertSettings settings;
        settings.useTextBox = 0;
        return test::layOutPdf(pdf, settings);
    }

    std::string writeDocx(const std::string& name, const WriterPage& first) {
        return test::writeDocxWithProgram(dir, name, first);
    }

    // The RTF of the pages saved as .doc by LibreOffice; returns its path.
    std::string writeDoc(const std::string& name, const WriterPage& first) {
        int writerExit = -2;
        EXPECT_EQ(exportRtf(&first, dir.file(name + ".rtf"), 0, QUILLMARK_PROGRAM_DIR, &writerExit), 1);
        office("doc", {dir.file(name + ".rtf")});
        return dir.file(name + ".doc");
    }

    void office(const std::string& format, const std::vector<std::string>& documents) {
        std::vector<std::string> command = {"soffice", "--headless", "--norestore",
                                            "-env:UserInstallation=file://" + dir.file("profile"), "--convert-to",
                                            format, "--outdir", dir.path()};
        command.insert(command.end(), documents.begin(), documents.end());
        EXPECT_TRUE(test::run(command, dir.file("office.log"))) << test::readFile(dir.file("office.log"));
    }

    // What a python-docx script prints about the document, or nothing (and the test skipped) where
    // python-docx is not installed.
    std::string pythonDocx(const std::string& docx, const std::string& script) {
        if (!test::run({"/usr/bin/python3", "-c", "import docx"}, dir.file("python.log"))) return {};
        const std::string out = dir.file("python.out");
        std::filesystem::remove(out);
        EXPECT_TRUE(test::run({"/usr/bin/python3", "-c", "import docx, sys\nd = docx.Document(sys.argv[1])\n" + script,
                               docx},
                              out))
            << test::readFile(out);
        return test::readFile(out);
    }

    static std::string withExtension(const std::string& path, const std::string& extension) {
        return path.substr(0, path.rfind('.')) + "." + extension;
    }
};

// python-docx: each table's rows as "a|b|c" lines, a merged cell as the same text in every column
// it covers and "^" where it continues one above; tables apart by "--".
constexpr const char* kTablesScript = R"(
for t in d.tables:
    for r, row in enumerate(t.rows):
        cells = []
        for c in range(len(t.columns)):
            tc = t.cell(r, c)._tc
            above = t.cell(r - 1, c)._tc if r > 0 else None
            cells.append('^' if tc is above else t.cell(r, c).text)
        print('|'.join(cells))
    print('--')
)";

// Three ruled tables on a page: a plain grid; one whose cell text runs over the rule between two
// cells (the layout joins it with the next cell's text on one line); one with a cell merged across
// two columns and one merged down two rows, where the grid draws no rule between them.
TEST_F(WordStructureTest, RuledTouchingAndMergedTablesComeBackAsTables) {
    test::PdfBuilder pdf;
    const int helvetica = pdf.addStandardFont("Helvetica");
    test::PdfPage page;
    page.fonts = {{"F1", helvetica}};
    std::string& content = page.content;
    content += textLine("F1", 10, 72, 80, "Three tables follow.");
    content += "0 0 0 RG 1 w\n";
    // A plain 3 x 3 grid from y 100.
    for (int i = 0; i <= 3; ++i) {
        content += rule(72, 100 + 24 * i, 432, 100 + 24 * i) + rule(72 + 120 * i, 100, 72 + 120 * i, 172);
    }
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            content += textLine("F1", 10, 76 + 120 * c, 116 + 24 * r, "r" + std::to_string(r + 1) + "c" + std::to_string(c + 1));
        }
    }
    // Touching: "Extraction" ends a point past the rule at x 172 (44.5 points of Helvetica 10).
    for (int i = 0; i <= 3; ++i) content += rule(72, 220 + 24 * i, 372, 220 + 24 * i);
    for (double x : {72.0, 172.0, 372.0}) content += rule(x, 220, x, 292);
    content += textLine("F1", 10, 76, 236, "Stage") + textLine("F1", 10, 176, 236, "Program");
    content += textLine("F1", 10, 128.5, 260, "Extraction Poppler through the capture device");
    content += textLine("F1", 10, 76, 284, "Layout") + textLine("F1", 10, 176, 284, "text blocks");
    // Merged: row 1's last two cells are one, column 1's last two cells are one.
    content += rule(72, 340, 432, 340) + rule(72, 364, 432, 364) + rule(192, 388, 432, 388) + rule(72, 412, 432, 412);
    content += rule(72, 340, 72, 412) + rule(192, 340, 192, 412) + rule(312, 364, 312, 412) + rule(432, 340, 432, 412);
    content += textLine("F1", 10, 76, 356, "Region") + textLine("F1", 10, 280, 356, "Quarter results");
    content += textLine("F1", 10, 76, 380, "North");
    content += textLine("F1", 10, 196, 380, "Q1 11") + textLine("F1", 10, 316, 380, "Q2 12");
    content += textLine("F1", 10, 196, 404, "Q3 21") + textLine("F1", 10, 316, 404, "Q4 22");
    content += textLine("F1", 10, 72, 440, "Text after the tables.");
    pdf.addPage(page);
    pdf.write(dir.file("tables.pdf"));
    const auto pages = layOut(dir.file("tables.pdf"));
    ASSERT_TRUE(pages);

    const std::string docx = writeDocx("tables", *pages);
    const std::string tables = pythonDocx(docx, kTablesScript);
    if (tables.empty()) GTEST_SKIP() << "python3-docx is not installed";
    EXPECT_EQ(tables,
              "r1c1|r1c2|r1c3\nr2c1|r2c2|r2c3\nr3c1|r3c2|r3c3\n--\n"
              "Stage|Program\nExtraction|Poppler through the capture device\nLayout|text blocks\n--\n"
              "Region|Quarter results|Quarter results\nNorth|Q1 11|Q2 12\n^|Q3 21|Q4 22\n--\n");

    // The .doc route: LibreOffice's own reading of the saved document.
    const std::string doc = writeDoc("tables", *pages);
    office("fodt", {doc});
    const std::string xml = test::readFile(withExtension(doc, "fodt"));
    EXPECT_EQ(count(xml, "<table:table "), 3u) << xml;
    EXPECT_EQ(count(xml, "table:number-columns-spanned=\"2\""), 1u);
    EXPECT_EQ(count(xml, "table:number-rows-spanned=\"2\""), 1u);
    EXPECT_EQ(count(xml, "<table:covered-table-cell"), 2u);
    const std::size_t extraction = xml.find(">Extraction<");
    ASSERT_NE(extraction, std::string::npos) << "Extraction is a cell's text of its own";
    EXPECT_NE(xml.find("</table:table-cell>", extraction), std::string::npos);
    EXPECT_LT(xml.find("</table:table-cell>", extraction), xml.find("Poppler through", extraction));
    EXPECT_EQ(count(xml, "<draw:"), 0u) << "the rules are the tables' borders";
}

// Three pages: the first opens with its title, the others with a running head of the report's name
// and the page's number; every page ends with its number in roman numerals. The running text
// becomes the header and footer, the number a PAGE field, and the first page has none of the head.
TEST_F(WordStructureTest, RunningHeadAndFootBecomeHeaderAndFooterWithPageNumbers) {
    test::PdfBuilder pdf;
    const int helvetica = pdf.addStandardFont("Helvetica");
    const char* roman[] = {"i", "ii", "iii"};
    for (int p = 1; p <= 3; ++p) {
        test::PdfPage page;
        page.fonts = {{"F1", helvetica}};
        if (p == 1) {
            page.content += textLine("F1", 18, 72, 70, "The report");
        } else {
            page.content += textLine("F1", 9, 72, 50, "Quarterly Report") +
                            textLine("F1", 9, 500, 50, "Page " + std::to_string(p));
        }
        // A full page of body text down to a little above the foot.
        for (int line = 0; line < 40; ++line) {
            page.content += textLine("F1", 10, 72, 130 + 14.5 * line,
                                     "Body line " + std::to_string(line + 1) + " of page " + std::to_string(p) + ".");
        }
        page.content += textLine("F1", 9, 296, 760, std::string("- ") + roman[p - 1] + " -");
        pdf.addPage(page);
    }
    pdf.write(dir.file("running-source.pdf"));
    const auto pages = layOut(dir.file("running-source.pdf"));
    ASSERT_TRUE(pages);

    const std::string docx = writeDocx("running", *pages);
    const std::string read = pythonDocx(docx, R"py(
import re
def text(part):
    return '/'.join(p.text for p in part.paragraphs)
def fields(part):
    return ','.join(re.findall(r'<w:instrText[^>]*>([^<]*)<', part._element.xml))
s = d.sections
print(len(s), s[0].different_first_page_header_footer, s[1].different_first_page_header_footer)
print('first:', text(s[0].first_page_header), '|', text(s[0].first_page_footer))
for k in (1, len(s) - 1):
    print('head:', text(s[k].header), '|', fields(s[k].header))
    print('foot:', text(s[k].footer), '|', fields(s[k].footer))
print('styles:', ','.join(sorted({p.style.name for k in range(len(s)) for part in (s[k].header, s[k].footer)
                                   for p in part.paragraphs if p.text})))
body = '\n'.join(p.text for p in d.paragraphs)
print('in body:', 'Quarterly' in body, 'Page 2' in body, '- ii -' in body, 'Body line 40 of page 3.' in body)
)py");
    if (read.empty()) GTEST_SKIP() << "python3-docx is not installed";
    std::istringstream lines(read);
    std::string sections, first, head, headFields, foot;
    std::getline(lines, sections);
    EXPECT_EQ(sections.substr(sections.find(' ')), " True False") << read;
    std::getline(lines, first);
    EXPECT_EQ(first, "first:  | - i -") << "the first page shows no head, but its foot";
    for (int k = 0; k < 2; ++k) {
        std::getline(lines, head);
        std::getline(lines, foot);
        EXPECT_EQ(head, "head: Quarterly Report\tPage 2 |  PAGE ") << read;
        EXPECT_EQ(foot, "foot: - i - |  PAGE \\* roman ") << read;
    }
    std::string styles, body;
    std::getline(lines, styles);
    EXPECT_EQ(styles, "styles: Footer,Header") << "the running text is in the header's and footer's styles";
    std::getline(lines, body);
    EXPECT_EQ(body, "in body: False False False True") << "the running text is out of the body, the body whole";

    // Rendered by LibreOffice, from the .docx and from the .doc: three pages, the head on the last
    // two where the PDF has it, the page numbers the word processor's, the body on its pages.
    const std::string doc = writeDoc("running-doc", *pages);
    office("pdf", {docx, doc});
    for (const std::string& rendered : {withExtension(docx, "pdf"), withExtension(doc, "pdf")}) {
        SCOPED_TRACE(rendered);
        const std::vector<test::RenderedPage> shown = words(rendered);
        ASSERT_EQ(shown.size(), 3u);
        for (int p = 1; p <= 3; ++p) {
            const test::RenderedPage& page = shown[p - 1];
            const test::Word* quarterly = nullptr;
            const test::Word* number = nullptr;
            const test::Word* roman = nullptr;
            bool lastLine = false;
            for (std::size_t w = 0; w < page.words.size(); ++w) {
                const test::Word& word = page.words[w];
                if (word.text == "Quarterly") quarterly = &word;
                if (word.text == "Page" && w + 1 < page.words.size()) number = &page.words[w + 1];
                if (word.text == std::string(p == 1 ? "i" : p == 2 ? "ii" : "iii")) roman = &word;
                if (word.text == "40" && w + 3 < page.words.size()) lastLine = page.words[w + 3].text == std::to_string(p) + ".";
            }
            EXPECT_TRUE(lastLine) << "page " << p << " keeps its last line";
            ASSERT_TRUE(roman) << "page " << p;
            EXPECT_NEAR(roman->yMin + test::kAscent * 9, 760, 3.0);
            if (p == 1) {
                EXPECT_FALSE(quarterly);
                continue;
            }
            ASSERT_TRUE(quarterly && number) << "page " << p;
            EXPECT_NEAR(quarterly->xMin, 72, 3.0);
            EXPECT_NEAR(quarterly->yMin + test::kAscent * 9, 50, 3.0);
            EXPECT_EQ(number->text, std::to_string(p));
            EXPECT_NEAR(number->xMin, 500 + 23, 4.0);
        }
    }
    office("fodt", {doc});
    const std::string xml = test::readFile(withExtension(doc, "fodt"));
    EXPECT_NE(xml.find("<style:header"), std::string::npos);
    EXPECT_NE(xml.find("<style:footer"), std::string::npos);
    EXPECT_NE(xml.find("<text:page-number"), std::string::npos);
}

}  // namespace
}  // namespace quillmark
