// The outline levels of flowing paragraphs: a paragraph that reads as an entry of the PDF's
// outline leading to its page takes the entry's level.
#include "flow/outline_levels.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "tests/flow/flow_pages.h"
#include "tests/support/writer_pages.h"

namespace quillmark::flow {
namespace {

void addEntry(WriterPage& page, const std::string& title, int depth, float top) {
    WriterRecord entry = test::outlineEntry(title, depth, -1);
    // Set while the record is still held here, since the next line moves it into the page.
    entry.outlineEntry()->top = top;  // writer units
    page.records.push_back(std::move(entry));
}

// Both sides may carry a section number the other lacks. Extra words after the title still prevent
// a match, and so does a different number standing alone. Two empty texts do not match either.
TEST(OutlineLevelsTest, ParagraphsReadAsTitlesWhateverTheirCaseSpacingAndSectionNumber) {
    const struct {
        std::string text, title;
        bool reads;
    } cases[] = {
        {"Chapter Two ", "Chapter Two", true},
        {"CHAPTER  TWO", "chapter two", true},
        {"2.1 Results", "Results", true},
        {"Results", "3 Results", true},
        {"Caf\xc3\xa9 noir", "caf\xc3\xa9 Noir", true},
        {"Results and more", "Results", false},
        {"Chapter Two", "Chapter Three", false},
        {"12", "13", false},
        {"", "", false},
    };
    for (const auto& [text, title, reads] : cases) EXPECT_EQ(readsAsTitle(text, title), reads) << text << " / " << title;
}

TEST(OutlineLevelsTest, TheMatchingParagraphNearestBelowTheDestinationTakesTheEntrysLevel) {
    WriterPage page;
    addLine(page, 300, 400, 800, "Introduction");                 // a mention in the text above
    addLine(page, 300, 1000, 800, "1 Introduction");              // the heading the entry leads to
    addLine(page, 300, 1300, 1500, "Body text that follows it."); // a paragraph apart
    addLine(page, 300, 1700, 800, "Methods");
    addEntry(page, "Introduction", 2, 900);
    addEntry(page, "Methods", 1, -1);
    addEntry(page, "Nowhere on this page", 1, 100);
    // The lines and outline entries must be on the page by now, because the structure is built
    // with its levels already assigned.
    const PageStructure structure = buildPageStructure(page);
    std::map<std::string, int> levels;
    for (const FlowBand& band : structure.bands) {
        for (const FlowColumn& column : band.columns) {
            for (const FlowParagraph& paragraph : column.paragraphs) {
                // The key is the text of the paragraph's pieces run together without spaces. Each
                // line added above has one span and stands well apart from the others, so a key is
                // one whole line.
                std::string text;
                for (const FlowLine& line : paragraph.lines)
                    for (const LinePiece& piece : line.pieces) text += piece.line->spans.front().text;
                levels[text] = paragraph.outlineLevel;
            }
        }
    }
    // The mention has its baseline at 400, above the entry's top of 900, so the heading at 1000
    // takes the level although both read as the title.
    EXPECT_EQ(levels["Introduction"], -1);
    // Levels count from 0 and entry depths from 1: depth 2 becomes level 1, and the depth 1 of
    // "Methods" becomes 0.
    EXPECT_EQ(levels["1 Introduction"], 1);
    EXPECT_EQ(levels["Body text that follows it."], -1);
    // Its entry has a top of -1, which still lets the paragraph far down the page match.
    EXPECT_EQ(levels["Methods"], 0);
}

}  // namespace
}  // namespace quillmark::flow
