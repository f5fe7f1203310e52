// What the first pass decides of a whole document: Normal from its body text, headings by the rank
// of their size (a running head none), the part each flowing paragraph plays.
#include "companion/document_styles.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/writer_pages.h"

namespace quillmark::companion {
namespace {

using test::addRecord;

// A flowing line of text at (x, baseline) points, its length as Helvetica sets it.
void addLine(WriterPage& page, double x, double baseline, double size, const std::string& text, bool bold = false,
             std::uint32_t colour = 0) {
    addRecord(page, test::textAt(x, baseline, size, text, bold ? kTextBold : 0, colour));
    WriterRecord detail = test::detailAt(x, baseline, size, 0.5 * size * static_cast<double>(text.size()), text);
    WriterTextSpan& span = detail.textDetail()->lines.front().spans.front();
    span.bold = bold;
    span.colour = colour;
    addRecord(page, std::move(detail));
}

// Three lines of body text from `baseline` on; returns the baseline after them.
double addBody(WriterPage& page, double baseline) {
    for (int i = 0; i < 3; ++i) {
        addLine(page, 72, baseline, 10, "Body text of the document that fills its lines from edge to edge of the col");
        baseline += 12;
    }
    return baseline + 14;
}

struct Document {
    std::vector<std::unique_ptr<WriterPage>> pages;
};

// Three pages: a running head on each, a title, headings of three sizes (one bold at the body's
// size) that recur on every page, body text in between.
Document report() {
    Document document;
    for (int p = 1; p <= 3; ++p) {
        auto page = std::make_unique<WriterPage>();
        page->width = test::pointsToUnits(612);
        page->height = test::pointsToUnits(792);
        addLine(*page, 72, 40, 14, "Annual Report " + std::to_string(p), true);
        double y = 120;
        if (p == 1) {
            addLine(*page, 72, y, 24, "The Title", true);
            y += 40;
        }
        addLine(*page, 72, y, 16, p == 1 ? "Introduction" : "Methods", true);
        y = addBody(*page, y + 24);
        addLine(*page, 72, y, 13, "A Section Heading", true);
        y = addBody(*page, y + 20);
        addLine(*page, 72, y, 10, "A bold heading at body size", true);
        y = addBody(*page, y + 16);
        addLine(*page, 72, y, 10, "A bold line at body size", true);
        y = addBody(*page, y + 16);
        document.pages.push_back(std::move(page));
    }
    return document;
}

TEST(DocumentStyles, NormalFromTheBodyAndHeadingsByRank) {
    Document document = report();
    DocumentSurvey survey;
    std::vector<flow::PageStructure> structures;
    for (const auto& page : document.pages) structures.push_back(flow::buildPageStructure(*page));
    for (std::size_t p = 0; p < structures.size(); ++p) survey.notePage(*document.pages[p], &structures[p]);
    survey.decide();

    const DocumentStyles& styles = survey.styles();
    EXPECT_EQ(styles.normal.family, "Arial") << "Helvetica as Word users know it";
    EXPECT_EQ(styles.normal.halfPoints, 20);
    EXPECT_FALSE(styles.normal.bold);
    EXPECT_EQ(styles.headings[0].halfPoints, 48);
    EXPECT_EQ(styles.headings[1].halfPoints, 32);
    EXPECT_EQ(styles.headings[2].halfPoints, 26);
    EXPECT_EQ(styles.headings[3].halfPoints, 20);
    EXPECT_TRUE(styles.headings[3].bold);

    // Each paragraph's level, counted as the second pass counts them.
    std::map<std::string, int> levels;
    std::size_t index = 0;
    for (flow::PageStructure& structure : structures) {
        forEachFlowingParagraph(
            structure,
            [&](flow::FlowParagraph& paragraph) {
                levels[flow::paragraphText(paragraph)] = survey.roleOf(index++).headingLevel;
            },
            [] {});
    }
    EXPECT_EQ(levels["The Title"], 1);
    EXPECT_EQ(levels["Introduction"], 2);
    EXPECT_EQ(levels["Methods"], 2);
    EXPECT_EQ(levels["A Section Heading"], 3);
    EXPECT_EQ(levels["A bold heading at body size"], 4);
    EXPECT_EQ(levels["Annual Report 1"], 0) << "a running head heads every page";
    EXPECT_EQ(levels["Body text of the document that fills its lines from edge to edge of the col Body text of the "
                     "document that fills its lines from edge to edge of the col Body text of the document that fills "
                     "its lines from edge to edge of the col"],
              0);
    EXPECT_EQ(index, 10u + 9u + 9u) << "the title's page has one paragraph more";
}

// Gives the text of the last line added the role the structure tree gives it.
void tagLast(WriterPage& page, TextRoleKind kind, int headingLevel = 0) {
    WriterTextDetail& detail = *page.records.back().textDetail();
    WriterTextRole role;
    role.kind = kind;
    role.headingLevel = static_cast<std::uint8_t>(headingLevel);
    role.element = static_cast<std::uint32_t>(page.records.size());
    detail.roles.push_back(role);
    for (WriterTextSpan& span : detail.lines.front().spans) span.role = 1;
}

// Each flowing paragraph's text and heading level, as the second pass counts them.
std::map<std::string, int> headingLevelsOf(const DocumentSurvey& survey, std::vector<flow::PageStructure>& structures) {
    std::map<std::string, int> levels;
    std::size_t index = 0;
    for (flow::PageStructure& structure : structures) {
        forEachFlowingParagraph(
            structure,
            [&](flow::FlowParagraph& paragraph) {
                levels[flow::paragraphText(paragraph)] = survey.roleOf(index++).headingLevel;
            },
            [] {});
    }
    return levels;
}

// A tagged PDF's tree says which paragraphs are headings and of which level, however they are set;
// a tree that tags no heading leaves them to the rank of their size.
TEST(DocumentStyles, TheStructureTreeDecidesTheHeadings) {
    for (const bool treeHasHeadings : {true, false}) {
        SCOPED_TRACE(treeHasHeadings ? "a tree with headings" : "a tree without headings");
        WriterPage page;
        page.width = test::pointsToUnits(612);
        page.height = test::pointsToUnits(792);
        addLine(page, 72, 120, 16, "Chapter One", true);
        tagLast(page, treeHasHeadings ? TextRoleKind::Heading : TextRoleKind::Paragraph, 1);
        double y = addBody(page, 150);
        addLine(page, 72, y, 16, "A large pull quote", true);
        tagLast(page, TextRoleKind::Paragraph);
        y = addBody(page, y + 24);
        addLine(page, 72, y, 10, "A plain small heading");
        tagLast(page, treeHasHeadings ? TextRoleKind::Heading : TextRoleKind::Paragraph, 3);
        y = addBody(page, y + 16);
        addLine(page, 72, y, 13, "An untagged heading", true);
        addBody(page, y + 20);

        DocumentSurvey survey;
        std::vector<flow::PageStructure> structures;
        structures.push_back(flow::buildPageStructure(page));
        survey.notePage(page, &structures.front());
        survey.decide();
        std::map<std::string, int> levels = headingLevelsOf(survey, structures);
        if (treeHasHeadings) {
            EXPECT_EQ(levels["Chapter One"], 1);
            EXPECT_EQ(levels["A large pull quote"], 0) << "the tree says it is a paragraph";
            EXPECT_EQ(levels["A plain small heading"], 3) << "the tree says it is a heading";
            EXPECT_EQ(levels["An untagged heading"], 1) << "text the tree leaves out goes by its size";
            EXPECT_EQ(survey.styles().headings[2].halfPoints, 20) << "Heading 3 looks as the tree's level-3 text";
        } else {
            EXPECT_EQ(levels["Chapter One"], 1);
            EXPECT_EQ(levels["A large pull quote"], 1);
            EXPECT_EQ(levels["A plain small heading"], 0);
            EXPECT_EQ(levels["An untagged heading"], 2);
        }
    }
}

TEST(DocumentStyles, RunsSayOnlyHowTheyDiffer) {
    WriterTextDetail detail;
    detail.faces = {{"Times", FaceClass::Serif, {}}};
    const WriterTextSpan span{0, 1, 0, 0x0000FF, 12 * static_cast<float>(test::kUnitsPerPoint), "x"};
    const TextLook look = runLookOf(detail, span);
    EXPECT_EQ(look.family, "Times New Roman");
    EXPECT_EQ(look.halfPoints, 24);
    EXPECT_EQ(look.colour, 0x0000FFu);
    EXPECT_TRUE(look.bold);
    const LookDifference same = differenceOf(look, look);
    EXPECT_FALSE(same.family || same.size || same.colour || same.bold || same.italic);
    TextLook normal = look;
    normal.bold = false;
    normal.halfPoints = 20;
    const LookDifference differs = differenceOf(normal, look);
    EXPECT_TRUE(differs.bold && differs.size);
    EXPECT_FALSE(differs.family || differs.colour || differs.italic);
    EXPECT_EQ(styleName(headingStyle(2)).id, std::string("Heading2"));
    EXPECT_EQ(styleName(headingStyle(9)).name, std::string("heading 6")) << "levels past six are Heading 6";
    EXPECT_EQ(styleName(ParagraphStyle::ListParagraph).name, std::string("List Paragraph"));
}

}  // namespace
}  // namespace quillmark::companion
