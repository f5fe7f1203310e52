// The flowing structure of generated pages: rows, columns, paragraphs, alignment, hyphens.
#include "flow/page_structure.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/flow/flow_pages.h"

namespace quillmark::flow {
namespace {

// Rebuilds the text as a reader would see it. The flag of line i says that its last hyphen only
// splits a word, so the hyphen goes and the next line follows without a space: "exam-" and "ple"
// give "example". There must be a flag for every line, the last included.
std::string paragraphText(const FlowParagraph& paragraph) {
    std::string text;
    for (std::size_t i = 0; i < paragraph.lines.size(); ++i) {
        if (i > 0) text += paragraph.hyphenJoined[i - 1] ? "" : " ";
        for (const LinePiece& piece : paragraph.lines[i].pieces) {
            for (const WriterTextSpan& span : piece.line->spans) text += span.text;
        }
        // Done once all pieces of the line are in, so that the character removed is the line's
        // last one. It takes a single byte, which suits the plain hyphen used here.
        if (paragraph.hyphenJoined[i]) text.pop_back();
    }
    return text;
}

std::vector<std::string> textsOf(const FlowColumn& column) {
    std::vector<std::string> texts;
    for (const FlowParagraph& p : column.paragraphs) texts.push_back(paragraphText(p));
    return texts;
}

// A letter page at Page Zoom 100.
void letterSize(WriterPage& page) {
    // Tests below place text by these numbers: 2200 is off the right edge and 2831 is below the
    // bottom.
    page.width = 2110;
    page.height = 2731;
}

// The text area is centred on the page, with 250 units on either side (2110 - 1860), and the pitch
// is 1.2 times the 40-unit font size.
constexpr float kLeft = 250, kRight = 1860, kPitch = 48;

TEST(FlowStructure, LinesOfAParagraphRunOnAndAHyphenatedWordIsWhole) {
    WriterPage page;
    letterSize(page);
    const char* lines[] = {"The first line of a paragraph that runs", "on to a second line whose last word is exam-",
                           "ple and a third line reaching the right", "edge of the column, and a fourth also at",
                           "the end."};
    // Four lines fill the measure of 1610 units and the last is 300 wide, so only that one falls
    // short of the right edge.
    for (int i = 0; i < 5; ++i) addLine(page, kLeft, 400 + i * kPitch, i == 4 ? 300 : kRight - kLeft, lines[i]);
    // A short line ends its paragraph; a list item starts one of its own.
    addLine(page, kLeft, 400 + 6 * kPitch, kRight - kLeft, "Next paragraph after a gap reaches the edge");
    // Just one pitch below a line that reaches the edge, so neither a gap nor a short line
    // separates it. The "1." alone must start the new paragraph.
    addLine(page, kLeft, 400 + 7 * kPitch, kRight - kLeft, "1. a list item starts a paragraph");
    const PageStructure structure = buildPageStructure(page);
    ASSERT_EQ(structure.bands.size(), 1u);
    ASSERT_EQ(structure.bands[0].columns.size(), 1u);
    const FlowColumn& column = structure.bands[0].columns[0];
    const std::vector<std::string> expected = {
        "The first line of a paragraph that runs on to a second line whose last word is example and a third line "
        "reaching the right edge of the column, and a fourth also at the end.",
        "Next paragraph after a gap reaches the edge", "1. a list item starts a paragraph"};
    EXPECT_EQ(textsOf(column), expected);
    // Its lines share both edges, apart from the last, which may end early.
    EXPECT_EQ(column.paragraphs[0].alignment, Alignment::Justified);
    EXPECT_NEAR(column.paragraphs[0].lineSpacing, kPitch, 0.01);
}

TEST(FlowStructure, AlignmentAndIndents) {
    struct Case {
        const char* name;
        float left, width;  // of the one line under test, between two full-width lines
        Alignment expected;
    };
    // The text area runs from 250 to 1860, with its middle at 1055. The heading's middle is 800 +
    // 255 = 1055, and the flush right line ends at 1500 + 360 = 1860. The indented line spans 600
    // to 1000, whose middle is 800, so it counts as left aligned.
    const Case cases[] = {
        {"centred heading", 800, 510, Alignment::Centre},
        {"flush right", 1500, 360, Alignment::Right},
        {"flush left", kLeft, 500, Alignment::Left},
        {"indented, not centred", 600, 400, Alignment::Left},
    };
    for (const Case& c : cases) {
        WriterPage page;
    letterSize(page);
        addLine(page, kLeft, 600, kRight - kLeft, "A line across the text area.");
        addLine(page, c.left, 800, c.width, "Under test");
        addLine(page, kLeft, 1000, kRight - kLeft, "Another line across the text area.");
        const PageStructure structure = buildPageStructure(page);
        ASSERT_EQ(structure.bands.size(), 1u) << c.name;
        const FlowColumn& column = structure.bands[0].columns[0];
        // The lines are 200 units apart, far more than a pitch, so each is its own paragraph and
        // the line under test is at index 1.
        ASSERT_EQ(column.paragraphs.size(), 3u) << c.name;
        EXPECT_EQ(column.paragraphs[1].alignment, c.expected) << c.name;
        EXPECT_NEAR(column.paragraphs[1].firstLeft, c.left, 0.01) << c.name;
    }

    // A first-line indent: the first line starts further right, the rest flush with the column.
    WriterPage page;
    letterSize(page);
    // The width is cut by the same 120 as the start is moved, so the line still ends at 1860 and
    // the next one runs on from it.
    addLine(page, kLeft + 120, 300, kRight - kLeft - 120, "Indented first line of a paragraph that goes");
    addLine(page, kLeft, 300 + kPitch, 700, "on below.");
    const PageStructure structure = buildPageStructure(page);
    const FlowParagraph& indented = structure.bands[0].columns[0].paragraphs.at(0);
    EXPECT_EQ(indented.lines.size(), 2u);
    EXPECT_NEAR(indented.firstLeft - indented.left, 120, 0.01);
}

TEST(FlowStructure, TwoColumnsReadColumnByColumnBetweenFullWidthBands) {
    WriterPage page;
    letterSize(page);
    // The gutter is 70 units wide. The longer line in the left column ends at 1032, which still
    // leaves 58 units clear.
    const float gutterLeft = 1020, gutterRight = 1090;
    addLine(page, 800, 250, 510, "Title across the page");
    for (int i = 0; i < 8; ++i) {
        const float baseline = 400 + i * kPitch;
        // One line reaches a little into the gutter (a hanging comma): it still keeps to its column.
        addLine(page, kLeft, baseline, gutterLeft - kLeft + (i == 3 ? 12 : 0), "left " + std::to_string(i));
        addLine(page, gutterRight, baseline, kRight - gutterRight, "right " + std::to_string(i));
    }
    addLine(page, kLeft, 1000, kRight - kLeft, "A closing line across both columns");
    // Its span of 1030 to 1080 lies inside the gutter, and it stands 1600 units below the closing
    // line, so it forms the fourth band by itself.
    addLine(page, 1030, 2600, 50, "7");  // the page number, far below
    const PageStructure structure = buildPageStructure(page);
    // From top to bottom: the title, the two columns, the closing line and the page number.
    ASSERT_EQ(structure.bands.size(), 4u);
    EXPECT_EQ(structure.bands[0].columns.size(), 1u);
    ASSERT_EQ(structure.bands[1].columns.size(), 2u);
    EXPECT_EQ(structure.bands[2].columns.size(), 1u);
    EXPECT_EQ(textsOf(structure.bands[3].columns[0]), std::vector<std::string>{"7"});
    const std::vector<std::string> left = textsOf(structure.bands[1].columns[0]);
    const std::vector<std::string> right = textsOf(structure.bands[1].columns[1]);
    EXPECT_EQ(left.front().substr(0, 6), "left 0");
    // The checks look at the start of the first paragraph and the inside of the last, so they hold
    // whether the eight lines form one paragraph or several.
    EXPECT_NE(left.back().find("left 7"), std::string::npos);
    EXPECT_EQ(right.front().substr(0, 7), "right 0");
    EXPECT_NEAR(structure.bands[1].columns[1].left, gutterRight, 0.01);
}

TEST(FlowStructure, ShortCellsAlignedBySpacesAreRowsNotColumns) {
    // A table of short entries: no column of running text, so each row stays one line whose
    // pieces stay apart.
    WriterPage page;
    letterSize(page);
    // The entries line up at 250, 900 and 1600 in all eight rows with wide gaps between, much as
    // real columns would. What differs is how short they are.
    for (int i = 0; i < 8; ++i) {
        const float baseline = 400 + i * kPitch;
        addLine(page, kLeft, baseline, 150, "Item " + std::to_string(i));
        addLine(page, 900, baseline, 80, "12.5");
        addLine(page, 1600, baseline, 90, "100");
    }
    const PageStructure structure = buildPageStructure(page);
    ASSERT_EQ(structure.bands.size(), 1u);
    const FlowColumn& column = structure.bands[0].columns.at(0);
    // One paragraph for each row: successive rows do not run on into each other.
    ASSERT_EQ(column.paragraphs.size(), 8u);
    EXPECT_EQ(column.paragraphs[0].lines.at(0).pieces.size(), 3u);
}

TEST(FlowStructure, TextInBoxesAndTextWithoutDetailGiveNoBands) {
    WriterPage boxed;
    letterSize(boxed);
    // The size is passed only to reach the flags after it. The line has its detail like any other,
    // so the flag is what keeps it out of the flow.
    addLine(boxed, kLeft, 300, 500, "In a box", kSize, kTextInTextBox);
    EXPECT_TRUE(buildPageStructure(boxed).bands.empty());

    WriterPage older;
    letterSize(older);
    addLine(older, kLeft, 300, 500, "With detail");
    // A block with no detail record after it. It leaves the whole page without bands, even though
    // the line added before it has its detail.
    auto block = std::make_unique<WriterTextBlock>();
    block->text = "no detail";
    older.records.push_back(WriterRecord{kWriterTextBlock, std::move(block)});
    EXPECT_TRUE(buildPageStructure(older).bands.empty());
}

// A 3 x 3 grid of line records, cells 300 wide and 80 high, from (400, 800).
void addGrid(WriterPage& page) {
    // Four rules each way, from 0 to 3, enclose three cells: 3 x 300 = 900 across and 3 x 80 = 240
    // down. Each pass adds one horizontal and one vertical record, eight in all.
    for (int i = 0; i <= 3; ++i) {
        auto across = std::make_unique<WriterLine>();
        *across = WriterLine{400, 800 + 80 * i, 900, 0, 2, 0, 0};
        page.records.push_back(WriterRecord{kWriterLine, std::move(across)});
        auto down = std::make_unique<WriterLine>();
        *down = WriterLine{400 + 300 * i, 800, 0, 240, 2, 0, 0};
        page.records.push_back(WriterRecord{kWriterLine, std::move(down)});
    }
}

TEST(FlowStructure, RuledTablesTakeTheTextOfTheirCells) {
    WriterPage page;
    letterSize(page);
    addGrid(page);
    addLine(page, kLeft, 700, kRight - kLeft, "Before the table, across the text area");
    for (int r = 0; r < 3; ++r) {
        // A baseline of 850 + 80 r puts the 40-unit text between 810 and 850 in the first row,
        // inside the cell from 800 to 880, and its 100 units of width stay clear of the next rule.
        for (int c = 0; c < 3; ++c) addLine(page, 410 + 300 * c, 850 + 80 * r, 100, "r" + std::to_string(r) + "c" + std::to_string(c));
    }
    addLine(page, kLeft, 1200, kRight - kLeft, "After the table, across the text area");
    // A note beside the table keeps its place rather than flow before or after the table.
    addLine(page, 1400, 880, 300, "A note beside");
    const PageStructure structure = buildPageStructure(page);
    // This list holds indices into the page's records, not texts.
    ASSERT_EQ(structure.boxedText.size(), 1u);
    EXPECT_EQ(page.records[structure.boxedText[0]].textBlock()->text, "A note beside");
    // Text, table, text: the note beside the table makes no band of its own.
    ASSERT_EQ(structure.bands.size(), 3u);
    ASSERT_EQ(structure.bands[1].table.size(), 1u);
    const FlowTable& table = structure.bands[1].table.front();
    ASSERT_EQ(table.cells.size(), 9u);
    // Cells are stored row by row, so row 1, column 2 is at 1 x 3 + 2 = 5.
    EXPECT_EQ(textsOf(table.cells[5]), std::vector<std::string>{"r1c2"});
    EXPECT_EQ(textsOf(structure.bands[0].columns.at(0)), std::vector<std::string>{"Before the table, across the text area"});
    EXPECT_EQ(textsOf(structure.bands[2].columns.at(0)), std::vector<std::string>{"After the table, across the text area"});
    // Records listed here are drawn as part of the table instead of as separate lines.
    EXPECT_EQ(structure.replacedRecords.size(), 8u) << "the grid's lines are the table's borders";

    // Text running across the inner rules: the rules frame something else and stay graphics.
    WriterPage framed;
    letterSize(framed);
    addGrid(framed);
    // Running from 410 to 1210, the line crosses the rules at 700 and 1000, so it cannot be the
    // text of one cell.
    addLine(framed, 410, 850, 800, "A line of text across the rules of the grid");
    const PageStructure notTable = buildPageStructure(framed);
    ASSERT_EQ(notTable.bands.size(), 1u);
    EXPECT_TRUE(notTable.bands[0].table.empty());
    EXPECT_TRUE(notTable.replacedRecords.empty());
}

TEST(FlowStructure, RowsJoinTextASideAndLeaveOutTextOffThePage) {
    WriterPage page;
    letterSize(page);
    addLine(page, kLeft, 600, 600, "Body line");
    addLine(page, 1300, 620, 300, "Sidebar");     // half an em lower, apart: the same row
    addLine(page, kLeft, 600 + kPitch, 600, "Next body line");
    addLine(page, kLeft, -20, 600, "Above the page");
    addLine(page, kLeft, 2731 + 100, 600, "Below the page");
    addLine(page, 2200, 900, 300, "Right of the page");
    // Rows are gathered before any columns or paragraphs. Of the six lines, the three off the page
    // are dropped, and the remaining three make two rows.
    const std::vector<FlowLine> rows = textRows(page);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].pieces.size(), 2u);
    // A piece keeps its own baseline of 620 instead of taking the row's 600.
    EXPECT_NEAR(rows[0].pieces[1].baseline, 620, 0.01);
    // The sidebar is 28 units above this line and 20 below the first, and it must not be taken
    // into both rows.
    EXPECT_EQ(rows[1].pieces.size(), 1u);
}

TEST(FlowStructure, ARunningHeadWiderThanTheBodyLeavesItsLinesFull) {
    // The head reaches further right than any line of the body; the body's lines still reach their
    // own right edge and run on.
    WriterPage page;
    letterSize(page);
    // The head ends at 1900 and the full body lines at 250 + 1400 = 1650. Measured against the
    // head, every body line would look short and end its paragraph.
    addLine(page, kLeft, 500, 1900 - kLeft, "A running head that reaches further than the body");
    for (int i = 0; i < 4; ++i) {
        addLine(page, kLeft, 700 + i * kPitch, i == 3 ? 400 : 1400, "body line " + std::to_string(i));
    }
    const PageStructure structure = buildPageStructure(page);
    std::size_t bodyParagraphs = 0;
    for (const FlowBand& band : structure.bands) {
        for (const FlowColumn& column : band.columns) {
            for (const FlowParagraph& paragraph : column.paragraphs) {
                // True only for a paragraph that starts with "body". If the lines were split, each
                // part would start that way and the count at the end would exceed one.
                if (paragraphText(paragraph).rfind("body", 0) == 0) {
                    ++bodyParagraphs;
                    EXPECT_EQ(paragraph.lines.size(), 4u);
                }
            }
        }
    }
    EXPECT_EQ(bodyParagraphs, 1u);
}

// Y grows downwards, so top is the smaller value. The four points serve the move and the three
// lines; the close takes none.
void addFilledRectangle(WriterPage& page, float left, float top, float right, float bottom) {
    auto shape = std::make_unique<WriterShape>();
    shape->flags = kShapeFilled;
    shape->verbs = {ShapeVerb::Move, ShapeVerb::Line, ShapeVerb::Line, ShapeVerb::Line, ShapeVerb::Close};
    shape->points = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    page.records.push_back(WriterRecord{kWriterShape, std::move(shape)});
}

TEST(FlowStructure, TheLabelsOfAChartKeepTheirPlace) {
    WriterPage page;
    letterSize(page);
    // A bar chart: ten bars on an axis, labels over the chart; a band behind a heading elsewhere.
    for (int i = 0; i < 10; ++i) addFilledRectangle(page, 400 + 60 * i, 800 - 30 * i, 450 + 60 * i, 1000);
    // The axis, only 3 units high, runs just under the feet of the bars.
    addFilledRectangle(page, 390, 1000, 1010, 1003);
    // One rectangle alone, away from the bars, does not make a chart, so the heading drawn on it
    // has to flow.
    addFilledRectangle(page, kLeft, 1450, kRight, 1530);
    // The text takes up 560 to 600 while the tallest bar starts at 530, so it overlaps the chart
    // slightly and must flow all the same.
    addLine(page, kLeft, 600, kRight - kLeft, "Text above the chart");
    // It shares its area with the bars, as the note does, so the size of 28 against 40 is what
    // tells the two apart.
    addLine(page, 500, 900, 200, "Bar label", 28);  // smaller than the running text
    addLine(page, 800, 760, 150, "Note");           // as large as the running text: it flows
    addLine(page, kLeft, 1500, 600, "Heading on a band");
    const PageStructure structure = buildPageStructure(page);
    ASSERT_EQ(structure.boxedText.size(), 1u);
    const WriterTextBlock* label = page.records[structure.boxedText[0]].textBlock();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Bar label");
    std::vector<std::string> flowing;
    for (const FlowBand& band : structure.bands)
        for (const FlowColumn& column : band.columns)
            for (const std::string& text : textsOf(column)) flowing.push_back(text);
    // The label is missing here because it is kept in place as boxed text, and the rest comes in
    // reading order down the page.
    EXPECT_EQ(flowing, (std::vector<std::string>{"Text above the chart", "Note", "Heading on a band"}));
}

}  // namespace
}  // namespace quillmark::flow
