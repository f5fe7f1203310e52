// Flowing text (Use Text Box off) through the whole chain and the office suite's Word 97-2003 file:
// generated PDFs come back as paragraphs that run on, columns that read in order, centred
// headings, ruled tables as tables, and every page with its size.
#include <fstream>
#include <regex>
#include <sstream>

#include "extract/engine.h"
#include "layout/page_layout.h"
#include "records/writer_units.h"
#include "platform/code_page.h"
#include "settings/convert_settings.h"
#include "tests/rtfwriter/office_readback.h"
#include "tests/rtfwriter/pdf_pages.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/structured_pdf.h"

namespace quillmark {
namespace {

constexpr double kAscentHelvetica = 0.905;  // of its metric twin

std::string textLine(const std::string& font, double size, double x, double baseline, const std::string& text) {
    std::ostringstream out;
    out << "BT /" << font << " " << size << " Tf " << x << " " << 792 - baseline << " Td (" << text << ") Tj ET\n";
    return out.str();
}

// Words broken into lines of at most `width` characters. Courier sets every character 0.6 em wide,
// so the fixtures break their lines where a typesetter would, and the office suite's metric twin of
// it sets them alike.
std::vector<std::string> wrap(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string word, line;
    while (words >> word) {
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// An n x n grid of black rules, its top-left corner at (left, top), with the word "rRcC" in each
// cell in 10-point `font`.
std::string ruledGrid(const std::string& font, double left, double top, double width, double height, int n) {
    std::ostringstream out;
    out << "0 0 0 RG 1 w\n";
    for (int i = 0; i <= n; ++i) {
        out << left << " " << 792 - (top + i * height) << " m " << left + n * width << " " << 792 - (top + i * height)
            << " l S " << left + i * width << " " << 792 - top << " m " << left + i * width << " "
            << 792 - (top + n * height) << " l S\n";
    }
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            const std::string word = "r" + std::to_string(r + 1) + "c" + std::to_string(c + 1);
            out << textLine(font, 10, left + c * width + 4, top + r * height + 16, word);
        }
    }
    return out.str();
}

std::string numberedWords(const std::string& stem, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += stem + std::to_string(i) + (i % 7 == 6 ? "s " : " ");
    return text;
}

class FlowEndToEndTest : public test::OfficeReadback {
protected:
    // Extracts and lays out every page of the PDF like a conversion with Use Text Box off.
    std::unique_ptr<WriterPage> convert(const std::string& pdfPath) {
        ConvertSettings settings;
        settings.useTextBox = 0;
        return test::layOutPdf(pdfPath, settings);
    }

    // The documents as the user gets them: RTF saved as .doc by the office suite, then that file
    // rendered to PDF and exported as plain text (paragraph per line) and as flat XML.
    struct Office {
        std::string pdf, text, xml;
    };
    std::vector<Office> throughWordFile(const std::vector<std::pair<std::string, const WriterPage*>>& documents) {
        auto soffice = [this](const std::string& filter, const std::vector<std::string>& files) {
            std::vector<std::string> command = {"soffice", "--headless", "--norestore",
                                                "-env:UserInstallation=file://" + dir.file("profile"), "--convert-to",
                                                filter, "--outdir", dir.path()};
            command.insert(command.end(), files.begin(), files.end());
            EXPECT_TRUE(test::run(command, dir.file("office.log"))) << filter;
        };
        std::vector<std::string> rtfs, docs;
        for (const auto& [name, first] : documents) {
            int writerExit = -2;
            EXPECT_EQ(exportRtf(first, dir.file(name + ".rtf"), 0, QUILLMARK_PROGRAM_DIR, &writerExit), 1);
            rtfs.push_back(dir.file(name + ".rtf"));
            docs.push_back(dir.file(name + ".doc"));
        }
        soffice("doc", rtfs);
        soffice("pdf", docs);
        soffice("txt:Text (encoded):UTF8", docs);
        soffice("fodt", docs);
        std::vector<Office> out;
        for (const auto& [name, first] : documents) {
            out.push_back({dir.file(name + ".pdf"), test::readFile(dir.file(name + ".txt")), test::readFile(dir.file(name + ".fodt"))});
        }
        return out;
    }

    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty() && line.substr(0, 3) == "\xEF\xBB\xBF") line = line.substr(3);
            if (!line.empty()) out.push_back(line);
        }
        return out;
    }
};

TEST_F(FlowEndToEndTest, ParagraphsColumnsHeadingsAndPagesComeBackEditable) {
    test::PdfBuilder pdf;
    const int courier = pdf.addStandardFont("Courier");
    const int bold = pdf.addStandardFont("Helvetica-Bold");

    // Page 1: a centred heading (Helvetica-Bold "Centred Heading" is 8.001 em wide) over a
    // paragraph of five lines whose second line ends in a word split by a hyphen.
    const std::vector<std::string> paragraph = {
        "Flowing text is what most people want when they turn a page into a document",
        "they can edit: every line of a paragraph runs on into the next, and an exam-",
        "ple of a word split at the end of a line comes back whole, with no hyphen in",
        "the middle, while the paragraph keeps the width of the column it was set in",
        "and ends here."};
    test::PdfPage first;
    first.fonts = {{"F1", courier}, {"F2", bold}};
    first.content = textLine("F2", 16, 300 - 8.001 * 16 / 2, 100, "Centred Heading");
    for (std::size_t i = 0; i < paragraph.size(); ++i) first.content += textLine("F1", 10, 72, 140 + 12.0 * i, paragraph[i]);
    pdf.addPage(first);
    pdf.write(dir.file("paragraph.pdf"));

    // Two columns of 37 characters under a title across the page.
    test::PdfBuilder columnsPdf;
    const int courier2 = columnsPdf.addStandardFont("Courier");
    test::PdfPage columns;
    columns.fonts = {{"F1", courier2}};
    columns.content = textLine("F1", 10, 72, 80, "Two columns under a title that runs across the whole page width");
    const std::vector<std::string> left = wrap(numberedWords("left", 90), 37);
    const std::vector<std::string> right = wrap(numberedWords("right", 80), 37);
    for (std::size_t i = 0; i < left.size(); ++i) columns.content += textLine("F1", 10, 72, 120 + 12.0 * i, left[i]);
    for (std::size_t i = 0; i < right.size(); ++i) columns.content += textLine("F1", 10, 318, 120 + 12.0 * i, right[i]);
    columnsPdf.addPage(columns);
    columnsPdf.write(dir.file("columns.pdf"));

    // Ten pages, each with a paragraph that fills a good part of the page.
    test::PdfBuilder tenPdf;
    const int courier3 = tenPdf.addStandardFont("Courier");
    for (int p = 0; p < 10; ++p) {
        test::PdfPage page;
        page.fonts = {{"F1", courier3}};
        const std::vector<std::string> body = wrap(numberedWords("page" + std::to_string(p) + "word", 250), 78);
        for (std::size_t i = 0; i < body.size(); ++i) page.content += textLine("F1", 10, 72, 72 + 13.0 * i, body[i]);
        tenPdf.addPage(page);
    }
    tenPdf.write(dir.file("ten.pdf"));

    const auto paragraphPages = convert(dir.file("paragraph.pdf"));
    const auto columnPages = convert(dir.file("columns.pdf"));
    const auto tenPages = convert(dir.file("ten.pdf"));
    ASSERT_TRUE(paragraphPages && columnPages && tenPages);
    const std::vector<Office> office = throughWordFile(
        {{"paragraph", paragraphPages.get()}, {"columns", columnPages.get()}, {"ten", tenPages.get()}});

    // The five lines are one paragraph, the split word whole: its halves joined by an optional
    // hyphen (U+00AD in the text export), which breaks the word where the PDF does.
    const std::vector<std::string> paragraphText = lines(office[0].text);
    ASSERT_EQ(paragraphText.size(), 2u) << office[0].text;
    EXPECT_EQ(paragraphText[0], "Centred Heading");
    std::string joined;
    for (const std::string& line : paragraph) joined += (joined.empty() ? "" : " ") + line;
    joined.replace(joined.find("exam- ple"), 9, "exam\xC2\xADple");
    EXPECT_EQ(paragraphText[1], joined);
    // The heading is a centred paragraph, in its place; the paragraph wraps where the PDF does.
    EXPECT_NE(office[0].xml.find("fo:text-align=\"center\""), std::string::npos);
    const std::vector<test::RenderedPage> paragraphWords = words(office[0].pdf);
    ASSERT_EQ(paragraphWords.size(), 1u);
    double headingLeft = 0, headingRight = 0;
    for (const test::Word& word : paragraphWords[0].words) {
        if (word.text == "Centred") headingLeft = word.xMin;
        if (word.text == "Heading") headingRight = word.xMax;
        if (word.text == "example") {
            EXPECT_NEAR(word.xMin, 72, 2.0) << "starts the third line";
        }
        if (word.text == "and" && word.yMin > 170) {
            EXPECT_NEAR(word.yMin + 0.83 * 10, 188, 3.0) << "fifth baseline";
        }
    }
    EXPECT_NEAR((headingLeft + headingRight) / 2, 300, 3.0);

    // Column one is read before column two, each in its own column of the page.
    const std::string& columnText = office[1].text;
    const std::size_t lastLeft = columnText.find("left89");
    const std::size_t firstRight = columnText.find("right0");
    ASSERT_NE(lastLeft, std::string::npos) << columnText;
    ASSERT_NE(firstRight, std::string::npos) << columnText;
    EXPECT_LT(lastLeft, firstRight);
    EXPECT_LT(columnText.find("whole page width"), columnText.find("left0"));
    const std::vector<test::RenderedPage> columnWords = words(office[1].pdf);
    ASSERT_EQ(columnWords.size(), 1u);
    for (const test::Word& word : columnWords[0].words) {
        if (word.text.rfind("right", 0) == 0) {
            EXPECT_GT(word.xMin, 316) << word.text;
        }
        if (word.text.rfind("left", 0) == 0) {
            EXPECT_LT(word.xMax, 296) << word.text;
        }
        if (word.text == "right0") {
            EXPECT_NEAR(word.yMin + 0.83 * 10, 120, 3.0);
        }
    }

    // Ten pages of the PDF's size.
    const std::vector<test::RenderedPage> tenWords = words(office[2].pdf);
    ASSERT_EQ(tenWords.size(), 10u);
    for (std::size_t p = 0; p < tenWords.size(); ++p) {
        EXPECT_NEAR(tenWords[p].width, 612, 1.0) << p;
        EXPECT_NEAR(tenWords[p].height, 792, 1.0) << p;
        ASSERT_FALSE(tenWords[p].words.empty()) << p;
        EXPECT_EQ(tenWords[p].words.front().text, "page" + std::to_string(p) + "word0") << p;
    }
}

// A grid of rules with a word in each cell is a table of the document: its cells hold the words,
// its borders are the table's, not loose lines; the text around it stays before and after it.
TEST_F(FlowEndToEndTest, RuledTableBecomesATableWithItsCells) {
    test::PdfBuilder pdf;
    const int helvetica = pdf.addStandardFont("Helvetica");
    test::PdfPage page;
    page.fonts = {{"F1", helvetica}};
    page.content = textLine("F1", 10, 72, 150, "Text before the table");
    const double left = 72, top = 200, width = 120, height = 24;
    page.content += ruledGrid("F1", left, top, width, height, 3);
    page.content += textLine("F1", 10, 72, 320, "Text after the table");
    pdf.addPage(page);
    pdf.write(dir.file("table.pdf"));

    const auto pages = convert(dir.file("table.pdf"));
    ASSERT_TRUE(pages);
    const std::vector<Office> office = throughWordFile({{"table", pages.get()}});
    const std::string& xml = office[0].xml;
    auto count = [&xml](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = xml.find(what); at != std::string::npos; at = xml.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("<table:table "), 1u) << xml;
    EXPECT_EQ(count("<table:table-row"), 3u);
    EXPECT_EQ(count("<table:table-cell "), 9u);
    EXPECT_EQ(count("<draw:"), 0u) << "the rules are the table's borders";
    EXPECT_NE(xml.find("fo:border"), std::string::npos);
    // Each word in its own cell, in reading order between the text before and after.
    std::vector<std::string> cells;
    for (std::size_t cell = xml.find("<table:table-cell "); cell != std::string::npos;) {
        const std::size_t next = xml.find("<table:table-cell ", cell + 1);
        cells.push_back(xml.substr(cell, xml.find("</table:table-cell>", cell) - cell));
        cell = next;
    }
    ASSERT_EQ(cells.size(), 9u);
    std::size_t at = xml.find("Text before the table");
    ASSERT_NE(at, std::string::npos);
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 3; ++c) {
            const std::string word = "r" + std::to_string(r) + "c" + std::to_string(c);
            EXPECT_NE(cells[(r - 1) * 3 + c - 1].find(word), std::string::npos) << word;
            const std::size_t found = xml.find(word, at);
            ASSERT_NE(found, std::string::npos) << word;
            at = found;
        }
    }
    EXPECT_NE(xml.find("Text after the table", at), std::string::npos);
    const std::vector<test::RenderedPage> rendered = words(office[0].pdf);
    ASSERT_EQ(rendered.size(), 1u);
    for (const test::Word& word : rendered[0].words) {
        if (word.text == "r2c3") {
            EXPECT_NEAR(word.xMin, left + 2 * width + 4, 3.0);
            EXPECT_NEAR(word.yMin + kAscentHelvetica * 10, top + height + 16, 3.0);
        }
    }
}

// Text beside a table keeps its place in a text box; the text before the table still flows from
// its own place. The boxes hang on a small paragraph at the top of the page, which must keep its
// height whatever the boxes hold, or it pushes the flowing text down.
TEST_F(FlowEndToEndTest, TextBoxesOnAPageDoNotMoveItsFlowingText) {
    test::PdfBuilder pdf;
    const int helvetica = pdf.addStandardFont("Helvetica");
    test::PdfPage page;
    page.fonts = {{"F1", helvetica}};
    page.content = textLine("F1", 10, 72, 150, "Text before the table");
    const double left = 72, top = 200, width = 100, height = 24;
    page.content += ruledGrid("F1", left, top, width, height, 2);
    page.content += textLine("F1", 12, 400, top + 30, "Aside");
    pdf.addPage(page);
    pdf.write(dir.file("aside.pdf"));

    const auto pages = convert(dir.file("aside.pdf"));
    ASSERT_TRUE(pages);
    const std::vector<Office> office = throughWordFile({{"aside", pages.get()}});
    EXPECT_NE(office[0].xml.find("<draw:frame"), std::string::npos) << "the word beside the table is in a text box";
    const std::vector<test::RenderedPage> rendered = words(office[0].pdf);
    ASSERT_EQ(rendered.size(), 1u);
    bool before = false, aside = false;
    for (const test::Word& word : rendered[0].words) {
        if (word.text == "Text") {
            before = true;
            EXPECT_NEAR(word.yMin + kAscentHelvetica * 10, 150, 3.0) << "the baseline of the flowing text";
        }
        if (word.text == "Aside") {
            aside = true;
            EXPECT_NEAR(word.xMin, 400, 3.0);
            EXPECT_NEAR(word.yMin + kAscentHelvetica * 12, top + 30, 3.0);
        }
    }
    EXPECT_TRUE(before && aside) << office[0].text;
}
// The outline of an HTML page: its headings (with "center" where centred), lists and items in
// order, each with the text that follows it up to the next of them.
std::vector<std::string> htmlOutline(const std::string& html) {
    static const std::regex structural(R"(<(/?)(h[1-6]|ul|ol|li)\b([^>]*)>)", std::regex::icase);
    static const std::regex tag(R"(<[^>]*>)");
    static const std::regex space(R"(\s+)");
    std::vector<std::string> outline;
    auto describe = [](const std::smatch& m) {
        std::string item = m[1].str() + m[2].str();
        const std::string attributes = m[3].str();
        if (m[2] == "ol" && m[1].length() == 0) {
            std::smatch start;
            if (std::regex_search(attributes, start, std::regex(R"(start="(\d+)\")"))) item += start[1].str();
        }
        if (m[2].str()[0] == 'h' && attributes.find("align=\"center\"") != std::string::npos) item += "[center]";
        return item;
    };
    auto begin = std::sregex_iterator(html.begin(), html.end(), structural);
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        const auto next = std::next(it);
        const std::size_t from = static_cast<std::size_t>(it->position() + it->length());
        const std::size_t to = next == std::sregex_iterator() ? html.size() : static_cast<std::size_t>(next->position());
        std::string text = std::regex_replace(std::regex_replace(html.substr(from, to - from), tag, " "), space, " ");
        text.erase(0, text.find_first_not_of(' '));
        text.erase(text.find_last_not_of(' ') + 1);
        // A list's end counts, not that of an item or heading; the text after an end is body text.
        if ((*it)[1].length() > 0) {
            if ((*it)[2] == "ul" || (*it)[2] == "ol") outline.push_back(describe(*it));
            continue;
        }
        outline.push_back(describe(*it) + (text.empty() ? "" : ":" + text));
    }
    return outline;
}

// Headings, lists and a centred title through the Word 97-2003 file, read back by the office
// suite's own export to HTML: the title and headings as h1 to h3 by their sizes (the heading styles
// carry their outline levels), the bullets as a list with a list nested in it, the numbered items
// as a list that starts at 3.
TEST_F(FlowEndToEndTest, HeadingsAndListsComeBackAsTheOfficeSuitesOwn) {
    test::writeStructuredPdf(dir.file("source.pdf"));
    const std::unique_ptr<WriterPage> pages = convert(dir.file("source.pdf"));
    ASSERT_NE(pages, nullptr);
    const std::vector<Office> office = throughWordFile({{"structured", pages.get()}});
    ASSERT_TRUE(test::run({"soffice", "--headless", "--norestore", "-env:UserInstallation=file://" + dir.file("profile"),
                           "--convert-to", "html", "--outdir", dir.path(), dir.file("structured.doc")},
                          dir.file("html.log")))
        << test::readFile(dir.file("html.log"));
    const std::vector<std::string> expected = {
        "h1[center]:Structured Report", "h2:First Heading", "h3:A Second Level",
        "ul", "li:First bullet item", "li:Second bullet item", "ul", "li:A nested item", "li:Another nested item",
        "/ul", "li:Third bullet item", "/ul",
        "ol3", "li:Numbered item 3", "li:Numbered item 4", "li:Numbered item 5", "/ol",
        "h3:Another Second Level"};
    EXPECT_EQ(htmlOutline(test::readFile(dir.file("structured.html"))), expected);
    // The outline levels of the document's headings, as the office suite keeps them.
    EXPECT_NE(office.front().xml.find("text:outline-level=\"1\""), std::string::npos);
    EXPECT_NE(office.front().xml.find("text:outline-level=\"3\""), std::string::npos);
}

}  // namespace
}  // namespace quillmark
