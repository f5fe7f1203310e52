// Which consecutive text blocks become one text box, and what the joined block holds.
#include "drawing/text_box_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/text_box.h"
#include "faces/line_fit.h"
#include "records/word_units.h"

namespace quillmark::drawing {
namespace {

// A block of one line of `family` at `size` writer units, its origin at (x, baseline).
WriterTextDetail lineBlock(float x, float baseline, const std::string& family = "Times", float size = 40,
                           const std::string& text = "a line of body text") {
    WriterTextDetail detail;
    detail.faces.push_back({family, FaceClass::Serif, {}});
    WriterTextLine line;
    line.x = x;
    line.baseline = baseline;
    // The width is fixed whatever the text, so a block at x 100 ends at 400; the cases with
    // several pieces on a row depend on it.
    line.width = 300;
    line.spans.push_back({0, 0, 0, 0, size, text});
    detail.lines.push_back(line);
    return detail;
}

TEST(TextBoxRun, BlocksThatContinueOneAnotherBecomeOneBox) {
    // This block and runOn below sit at baseline 148, where a plain block joins one at 100, so it
    // is the angle or the flag that keeps them apart.
    WriterTextDetail turned = lineBlock(100, 148);
    turned.angle = 90;
    // The labels of a chart's axis: a block whose second line lies above its first.
    WriterTextDetail upward = lineBlock(100, 100);
    upward.lines.push_back(upward.lines.front());
    upward.lines.back().baseline = 40;
    WriterTextDetail runOn = lineBlock(100, 148);
    runOn.flags = kDetailLinesJoined;
    struct Case {
        std::string name;
        std::vector<WriterTextDetail> blocks;
        std::vector<std::size_t> boxes;  // blocks in each box, in order
    };
    // The usual pitch is 48 units, 1.2 ems at size 40. The blank line makes a step of 96, or 2.4
    // ems, and still joins; steps of 152 at size 40, or 3.8 ems, and of 181 at size 60, just over
    // 3 ems, do not. On a row, a block at x 600 starts past the first one's end at 400 and joins
    // if face and size agree, while one at x 300 starts inside it.
    const std::vector<Case> cases{
        {"lines of a paragraph at one pitch",
         {lineBlock(100, 100), lineBlock(100, 148), lineBlock(100, 196), lineBlock(100, 244)}, {4}},
        {"a first-line indent and the lines after it", {lineBlock(140, 100), lineBlock(100, 148), lineBlock(100, 196)},
         {3}},
        {"the next paragraph after a blank line", {lineBlock(100, 100), lineBlock(100, 148), lineBlock(100, 244)},
         {3}},
        {"text set well apart", {lineBlock(100, 100), lineBlock(100, 148), lineBlock(100, 300)}, {2, 1}},
        {"a heading in another size and its text", {lineBlock(100, 100, "Times", 60), lineBlock(100, 160), lineBlock(100, 208)},
         {3}},
        {"the next line in another face", {lineBlock(100, 100), lineBlock(100, 148, "Courier")}, {2}},
        {"a heading set well apart, in ems of its size", {lineBlock(100, 100), lineBlock(100, 281, "Times", 60)}, {1, 1}},
        {"a piece of the row in another face", {lineBlock(100, 100), lineBlock(600, 100, "Courier")}, {1, 1}},
        {"a piece of the row in another size", {lineBlock(100, 100), lineBlock(600, 100, "Times", 60)}, {1, 1}},
        {"the cells of a row and the next row", {lineBlock(100, 100), lineBlock(600, 100), lineBlock(100, 148)}, {3}},
        {"a piece overlapping the one before on its row", {lineBlock(100, 100), lineBlock(300, 100)}, {1, 1}},
        {"the next column's top", {lineBlock(100, 100), lineBlock(100, 148), lineBlock(700, 52)}, {2, 1}},
        {"a line above the last", {lineBlock(100, 148), lineBlock(100, 100)}, {1, 1}},
        {"lines that overlap", {lineBlock(100, 100), lineBlock(100, 110)}, {1, 1}},
        {"turned text", {lineBlock(100, 100), turned}, {1, 1}},
        {"after a block whose lines go up", {upward, lineBlock(100, 148)}, {1, 1}},
        {"a block whose lines go up", {lineBlock(100, 0), upward}, {1, 1}},
        {"lines run on as one paragraph", {lineBlock(100, 100), runOn}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::size_t> boxes;
        TextBoxRun run;
        for (const WriterTextDetail& block : c.blocks) {
            // A refused block ends the box in progress, whose count must be taken before clear()
            // resets it.
            if (!run.continues(block) && !run.empty()) {
                boxes.push_back(run.blocks());
                run.clear();
            }
            // The question is put again because the run may have been emptied since. A block that
            // even an empty run refuses is a box of its own and is not added. For text set well
            // apart, the third block closes a box of 2 and is then counted as 1.
            if (run.continues(block)) {
                run.add(block);
            } else {
                boxes.push_back(1);
            }
        }
        // The last box has no later block to close it.
        if (!run.empty()) boxes.push_back(run.blocks());
        EXPECT_EQ(boxes, c.boxes);
    }
}

TEST(TextBoxRun, TheJoinedBlockKeepsEveryLineItsFaceAndItsPlace) {
    WriterTextDetail first = lineBlock(140, 100, "Times", 40, "First");
    WriterTextDetail second = lineBlock(100, 148, "Times", 40, "second line");
    // A second face in the block: a word in italics.
    second.faces.insert(second.faces.begin(), WriterFace{"Times-Italic", FaceClass::Serif, {}});
    // Putting the italic face in front moves Times from index 0 to 1, so this span must follow it.
    // In the other blocks index 0 is Times, so the same number means different faces and joining
    // has to renumber them.
    second.lines[0].spans[0].face = 1;
    second.lines[0].spans.push_back({0, 0, 1, 0, 40, " word"});
    WriterTextDetail third = lineBlock(100, 196, "Times", 40, "third");
    WriterTextDetail cell = lineBlock(900, 196.6f, "Times", 40, "cell");  // a little off the row's baseline

    TextBoxRun run;
    for (const WriterTextDetail* block : {&first, &second, &third, &cell}) {
        ASSERT_TRUE(run.continues(*block));
        run.add(*block);
    }
    const WriterTextDetail& joined = run.detail();
    ASSERT_EQ(joined.lines.size(), 4u);
    // The four blocks list five faces between them; the repeated Times is kept once.
    ASSERT_EQ(joined.faces.size(), 2u);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"First", "Times"}, {"second line", "Times"}, {" word", "Times-Italic"}, {"third", "Times"}, {"cell", "Times"}};
    std::vector<std::pair<std::string, std::string>> found;
    for (const WriterTextLine& line : joined.lines) {
        for (const WriterTextSpan& span : line.spans) {
            // An index that was not renumbered properly must stop the test here, before it is used
            // to look up the family.
            ASSERT_LT(span.face, joined.faces.size());
            found.emplace_back(span.text, joined.faces[span.face].family);
        }
    }
    EXPECT_EQ(found, expected);

    // Placed as one box, each line keeps its own indent and the pitch of the PDF; the cell continues
    // the last line's row at a tab stop where it starts.
    const DetailedTextBox placed = placeDetailedTextBox(nullptr, joined, 20000, 20000);
    ASSERT_EQ(placed.lines.size(), 4u);
    const std::vector<bool> continuing{placed.lines[0].continuesRow, placed.lines[1].continuesRow,
                                       placed.lines[2].continuesRow, placed.lines[3].continuesRow};
    EXPECT_EQ(continuing, (std::vector<bool>{false, false, false, true}));
    // The cell starts at x 900 and the line before it at 100, hence 800 units.
    EXPECT_NEAR(placed.lines[3].indent - placed.lines[2].indent, 800 * kTwipsPerUnit, 1);
    // The cell shares a row whose height the third line already sets, so it brings none of its
    // own.
    EXPECT_EQ(placed.lines[3].exactHeight, 0);
    // The first line starts at x 140, the next two at 100.
    EXPECT_GT(placed.lines[0].indent, placed.lines[1].indent);
    EXPECT_EQ(placed.lines[1].indent, placed.lines[2].indent);
    EXPECT_NEAR(placed.lines[1].exactHeight, placed.lines[2].exactHeight, 20) << "the same pitch";
    // The word processor puts four fifths of a line of exact height above its baseline: so set,
    // every line's baseline lands at the PDF's.
    const double share = faces::kExactLineAscentShare;
    double baseline = placed.box.top + share * placed.lines[0].exactHeight;
    EXPECT_NEAR(baseline, 100 * kTwipsPerUnit, 1);
    // The cell is left out, as it adds no row. The baselines expected are 148 units for the second
    // line and 196 for the third.
    for (std::size_t i = 1; i < 3; ++i) {
        ASSERT_GT(placed.lines[i].exactHeight, 0);
        // Between two baselines lie the upper line's part below its baseline and the lower line's
        // part above its own. With two heights of 48 units and a share of four fifths that is 9.6
        // + 38.4 = 48, the pitch of the PDF.
        baseline += (1 - share) * placed.lines[i - 1].exactHeight + share * placed.lines[i].exactHeight;
        EXPECT_NEAR(baseline, (100 + 48 * i) * kTwipsPerUnit, 2) << "line " << i;
    }

    run.clear();
    EXPECT_TRUE(run.empty());
    EXPECT_EQ(run.blocks(), 0u);
}

}  // namespace
}  // namespace quillmark::drawing
