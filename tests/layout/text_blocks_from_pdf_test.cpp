// Text blocks of generated PDFs, captured by the engine and laid out with the default settings:
// what the precise geometry of every character decides (no stray spaces in small text, table
// cells and columns kept apart, text at any angle kept), and the detail each block carries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "layout/page_layout.h"
#include "records/writer_units.h"
#include "tests/extract/capture_fixture.h"
#include "tests/support/pdf_builder.h"

namespace quillmark {
namespace {

struct LaidOutBlock {
    std::string text;             // the text block's record text
    const WriterTextDetail* detail;
};

class TextBlocksFromPdf : public ::testing::Test {
protected:
    // Lays out page 1 of the PDF at zoom scale 1 (writer units = PDF points) in UTF-8.
    std::vector<LaidOutBlock> blocks(const std::string& pdfBytes) {
        extracted_ = std::make_unique<test::ExtractedPage>(pdfBytes);
        EXPECT_TRUE(extracted_->ok());
        if (!extracted_->ok()) return {};
        layoutPage(page_, extracted_->page(), 1.0f, ConvertSettings{}, "UTF-8");
        std::vector<LaidOutBlock> out;
        for (std::size_t i = 0; i < page_.records.size(); ++i) {
            const WriterTextBlock* block = page_.records[i].textBlock();
            if (page_.records[i].kind != kWriterTextBlock || !block) continue;
            const WriterTextDetail* detail = i + 1 < page_.records.size() ? page_.records[i + 1].textDetail() : nullptr;
            out.push_back({block->text, detail});
        }
        return out;
    }

    static std::string pdfWith(const std::string& content, const std::vector<std::string>& fonts = {"Helvetica"}) {
        test::PdfBuilder pdf;
        test::PdfPage page;
        for (std::size_t i = 0; i < fonts.size(); ++i) {
            page.fonts.push_back({"F" + std::to_string(i + 1), pdf.addStandardFont(fonts[i])});
        }
        page.content = content;
        pdf.addPage(page);
        return pdf.build();
    }

    std::unique_ptr<test::ExtractedPage> extracted_;
    WriterPage page_;
};

// The text of a block as its detail has it: lines joined by line feeds.
std::string detailText(const LaidOutBlock& block) {
    std::string text;
    if (!block.detail) return "(no detail)";
    for (const WriterTextLine& line : block.detail->lines) {
        if (&line != &block.detail->lines.front()) text += '\n';
        for (const WriterTextSpan& span : line.spans) text += span.text;
    }
    return text;
}

std::string texts(const std::vector<LaidOutBlock>& blocks) {
    std::string joined;
    for (const LaidOutBlock& block : blocks) joined += (joined.empty() ? "" : "|") + detailText(block);
    return joined;
}

// Helvetica advances per 1000 em of "Unicode".
constexpr double kUnicodeWidths[] = {722, 556, 222, 500, 556, 556, 556};

TEST_F(TextBlocksFromPdf, SmallTextPlacedCharacterByCharacterHasNoStraySpaces) {
    // Each character is placed on its own at its exact advance, as spreadsheet and TeX exports
    // do. At 6 pt, rounding the positions alone makes gaps of a whole unit, more than the 0.15 em
    // that counts as a space; every start offset must still read as one word.
    for (double size : {6.0, 7.5}) {
        for (double start : {72.0, 72.25, 72.45, 72.7}) {
            std::string content = "BT /F1 " + std::to_string(size) + " Tf";
            double x = start;
            const std::string word = "Unicode";
            for (std::size_t i = 0; i < word.size(); ++i) {
                content += " 1 0 0 1 " + std::to_string(x) + " 700 Tm (" + word.substr(i, 1) + ") Tj";
                x += kUnicodeWidths[i] * size / 1000.0;
            }
            content += " ET";
            const auto laidOut = blocks(pdfWith(content));
            EXPECT_EQ(texts(laidOut), "Unicode") << "size " << size << ", start " << start;
        }
    }
    // A real word space is still found at that size.
    const auto spaced = blocks(pdfWith("BT /F1 6 Tf 72 700 Td [(Uni) -300 (code)] TJ ET"));
    EXPECT_EQ(texts(spaced), "Uni code");
}

TEST_F(TextBlocksFromPdf, TableCellsAndColumnsKeepTheirOwnPlace) {
    // A ruled three-column table: header and two rows. Words inside a cell stay together; every
    // cell is a block of its own at its column's x, rather than one line overprinting the row.
    const double columns[] = {72, 250, 420};
    const char* rows[][3] = {{"Item name", "Quantity", "Unit price"}, {"Blue pens", "12", "1.20"},
                             {"Paper", "500", "4.75"}};
    std::string content = "0.5 w 72 720 m 540 720 l S 72 640 m 540 640 l S 245 720 m 245 640 l S 415 720 m 415 640 l S\n";
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            content += "BT /F1 10 Tf " + std::to_string(columns[column]) + " " + std::to_string(705 - 25 * row) +
                       " Td (" + rows[row][column] + ") Tj ET\n";
        }
    }
    const auto laidOut = blocks(pdfWith(content));
    ASSERT_EQ(laidOut.size(), 9u) << texts(laidOut);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            SCOPED_TRACE(rows[row][column]);
            auto found = std::find_if(laidOut.begin(), laidOut.end(),
                                      [&](const LaidOutBlock& b) { return detailText(b) == rows[row][column]; });
            ASSERT_NE(found, laidOut.end()) << texts(laidOut);
            ASSERT_NE(found->detail, nullptr);
            ASSERT_EQ(found->detail->lines.size(), 1u);
            EXPECT_NEAR(found->detail->lines[0].x, columns[column], 0.01);
            EXPECT_NEAR(found->detail->lines[0].baseline, 792 - (705 - 25 * row), 0.01);
        }
    }
    // Words of one sentence with ordinary spaces, and a quad after a section number, stay one
    // block; a gap of 1.3 em parts two cells.
    const auto sentence = blocks(pdfWith("BT /F1 10 Tf 72 700 Td (Three words) Tj 58 0 Td (here) Tj ET"));
    EXPECT_EQ(texts(sentence), "Three words here");
    const auto heading = blocks(pdfWith("BT /F1 10 Tf 72 700 Td [(1.2) -1000 (Method)] TJ ET"));
    EXPECT_EQ(texts(heading), "1.2 Method");
    const auto cells = blocks(pdfWith("BT /F1 10 Tf 72 700 Td [(A) -1300 (B)] TJ ET"));
    EXPECT_EQ(texts(cells), "A|B");
}

TEST_F(TextBlocksFromPdf, RotatedTextIsKeptWithItsAngle) {
    struct AngleCase {
        const char* matrix;  // the text matrix: a rotation and the origin
        float angle;         // counter-clockwise degrees
    };
    const AngleCase cases[] = {
        {"0 1 -1 0 300 400", 90}, {"-1 0 0 -1 300 400", 180}, {"0 -1 1 0 300 400", 270}, {"0.866 0.5 -0.5 0.866 300 400", 30},
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(c.angle);
        const auto laidOut = blocks(pdfWith(std::string("BT /F1 12 Tf ") + c.matrix + " Tm (Turned text) Tj ET"));
        ASSERT_EQ(laidOut.size(), 1u) << texts(laidOut);
        EXPECT_EQ(detailText(laidOut[0]), "Turned text");
        ASSERT_NE(laidOut[0].detail, nullptr);
        EXPECT_NEAR(laidOut[0].detail->angle, c.angle, 0.2);
        ASSERT_EQ(laidOut[0].detail->lines.size(), 1u);
        EXPECT_NEAR(laidOut[0].detail->lines[0].x, 300, 0.01);
        EXPECT_NEAR(laidOut[0].detail->lines[0].baseline, 792 - 400, 0.01);
        EXPECT_GT(laidOut[0].detail->lines[0].width, 50);  // the whole line's length along its baseline
    }
}

TEST_F(TextBlocksFromPdf, StyleRunsFacesAndSizesOfABlock) {
    // One line: plain Helvetica, a bold word, a smaller superscript in Times, plain again.
    const auto laidOut = blocks(pdfWith(
        "BT /F1 12 Tf 72 700 Td (Plain ) Tj /F2 12 Tf (bold) Tj /F3 7 Tf 4 Ts (2) Tj /F1 12 Tf 0 Ts ( end) Tj ET",
        {"Helvetica", "Helvetica-Bold", "Times-Roman"}));
    ASSERT_EQ(laidOut.size(), 1u) << texts(laidOut);
    const WriterTextDetail& detail = *laidOut[0].detail;
    ASSERT_EQ(detail.lines.size(), 1u);
    const auto& spans = detail.lines[0].spans;
    ASSERT_EQ(spans.size(), 4u);
    EXPECT_EQ(spans[0].text, "Plain ");
    EXPECT_EQ(spans[0].bold, 0);
    EXPECT_EQ(spans[1].text, "bold");
    EXPECT_EQ(spans[1].bold, 1);
    EXPECT_EQ(spans[2].text, "2");
    EXPECT_NEAR(spans[2].size, 7, 0.01);
    EXPECT_EQ(spans[3].text, " end");
    EXPECT_NEAR(spans[3].size, 12, 0.01);
    EXPECT_EQ(detail.faces[spans[0].face].family, "Helvetica");
    EXPECT_EQ(detail.faces[spans[2].face].family, "Times-Roman");

    // A paragraph of three lines is one block, set at its own size: the line breaks add nothing.
    const auto paragraph =
        blocks(pdfWith("BT /F1 12 Tf 14 TL 72 700 Td (First line) Tj T* (Second line) Tj T* (Third line) Tj ET"));
    ASSERT_EQ(paragraph.size(), 1u) << texts(paragraph);
    EXPECT_EQ(paragraph[0].text, "First line\nSecond line\nThird line");
    EXPECT_EQ(detailText(paragraph[0]), paragraph[0].text);
    ASSERT_EQ(paragraph[0].detail->lines.size(), 3u);
    EXPECT_NEAR(paragraph[0].detail->lines[2].baseline - paragraph[0].detail->lines[0].baseline, 28, 0.01);
    EXPECT_EQ(page_.records[0].textBlock()->fontSize, 12);
}

// A right-to-left line as a PDF draws it, last letter first, with a number among its words: the
// detail holds it in reading order, and what a left-to-right paragraph shows is the PDF's picture.
TEST_F(TextBlocksFromPdf, RightToLeftLinesAreHeldInReadingOrder) {
    test::PdfType0FontSpec font;
    font.baseFont = "ArialMT";
    font.defaultWidth = 500;
    // Codes 1..4 are the Hebrew letters alef, bet, gimel, dalet; 5 a space; 6, 7 the digits 4, 2.
    font.toUnicode = {{1, u"\u05D0"}, {2, u"\u05D1"}, {3, u"\u05D2"}, {4, u"\u05D3"},
                      {5, u" "},       {6, u"4"},       {7, u"2"}};
    test::PdfBuilder pdf;
    test::PdfPage page;
    page.fonts = {{"F1", pdf.addType0Font(font)}};
    // Drawn left to right: dalet gimel, space, 4 2, space, bet alef.
    page.content = "BT /F1 12 Tf 72 700 Td <00040003000500060007000500020001> Tj ET";
    pdf.addPage(page);
    const auto laidOut = blocks(pdf.build());
    ASSERT_EQ(laidOut.size(), 1u);
    EXPECT_EQ(detailText(laidOut[0]), "\u05D0\u05D1 42 \u05D2\u05D3");
}

}  // namespace
}  // namespace quillmark
