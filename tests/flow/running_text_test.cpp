// Running text: which lines at the top or the foot of a document's pages are its running heads and
// feet, and which of their numbers is the page's.
#include "flow/running_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/writer_pages.h"

namespace quillmark::flow {
namespace {

// A one-line flowing block at (x, baseline) points, 10 points high.
void addText(WriterPage& page, double x, double baseline, const std::string& text) {
    // The block record goes in first and its detail straight after it, the order a laid-out page
    // has. The detail's width allows 5 points per byte of text, so "Page 5 of 3" is 55 points
    // wide.
    test::addRecord(page, test::textAt(x, baseline, 10, text, 0));
    test::addRecord(page, test::detailAt(x, baseline, 10, 5.0 * static_cast<double>(text.size()), text));
}

// A letter page with a head (if any), two lines of body and a foot (if any).
void fillPage(WriterPage& page, const std::string& head, const std::string& foot) {
    // The page size is converted here to writer units, while addText takes its positions in
    // points.
    page.width = test::pointsToUnits(612);
    page.height = test::pointsToUnits(792);
    // The head is added before the body, so when there is one its text block has index 0. An empty
    // string adds no records at all, which leaves the body line at 200 as the highest on the page.
    if (!head.empty()) addText(page, 72, 40, head);
    addText(page, 72, 200, "The body of the page, which is not the same on any two pages");
    addText(page, 72, 400, "and its second line further down");
    if (!foot.empty()) addText(page, 300, 760, foot);
}

// Lower-case numeral for n from 0 to 10, looked up by index with no range check; 0 gives an empty
// string.
std::string roman(int n) {
    const char* numerals[] = {"", "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix", "x"};
    return numerals[n];
}

// A running text as "its model's text #number-index [pages]", or "-" for none.
std::string describe(const std::optional<RunningText>& text) {
    if (!text) return "-";
    std::string out;
    // Only the first span of each piece's first line is read, so each piece needs at least one
    // line with one span.
    for (const WriterTextDetail& piece : text->model.text) out += piece.lines.front().spans.front().text;
    // The number after # is an index among the numbers in the text, not a page number: "#0" means
    // the first number is the page's, "#-" that none is.
    out += text->pageNumber ? " #" + std::to_string(*text->pageNumber) : " #-";
    out += " [";
    for (std::size_t i = 0; i < text->pages.size(); ++i) out += (i ? "," : "") + std::to_string(text->pages[i]);
    return out + "]";
}

TEST(RunningText, RepeatedLinesAtTheTopAndFootOfMostPages) {
    // head and foot map a page number, counted from 1, to that page's line; an empty string means
    // the page has none.
    struct Case {
        std::string name;
        int pages;
        std::function<std::string(int)> head, foot;
        std::string expectedHead, expectedEvenHead, expectedFoot;
    };
    // The model in each expected text is the first page that carries the line, hence "page 2"
    // where page 1 has no head. "Chapter" counts down 4, 3, 2, 1 and so is no running head. Two
    // pages of ten are too few, yet pages 3 and 5 suffice for an odd head among the three odd
    // pages.
    const std::vector<Case> cases{
        {"a head with the page's number after a first page of its own", 5,
         [](int p) { return p == 1 ? std::string() : "Annual report page " + std::to_string(p); },
         [](int) { return std::string(); }, "Annual report page 2 #0 [2,3,4,5]", "-", "-"},
        {"a foot of roman numerals", 5, [](int) { return std::string(); }, [](int p) { return "- " + roman(p) + " -"; },
         "-", "-", "- i - #0 [1,2,3,4,5]"},
        {"a number the same on every page is text", 4, [](int) { return std::string("Report 2026"); },
         [](int p) { return std::to_string(p); }, "Report 2026 #- [1,2,3,4]", "-", "1 #0 [1,2,3,4]"},
        {"numbers that do not grow with the page", 4, [](int p) { return "Chapter " + std::to_string(5 - p); },
         [](int) { return std::string(); }, "-", "-", "-"},
        {"odd and even pages of their own", 6,
         [](int p) {
             // Page 1 has no head, pages 3 and 5 give "Chapter title 3" and "Chapter title 5", and
             // pages 2, 4 and 6 give "2 Book" and so on.
             return p == 1 ? std::string() : p % 2 ? "Chapter title " + std::to_string(p) : std::to_string(p) + " Book";
         },
         [](int) { return std::string(); }, "Chapter title 3 #0 [3,5]", "2 Book #0 [2,4,6]", "-"},
        {"a line on one page of five", 5, [](int p) { return p == 3 ? std::string("Only here") : std::string(); },
         [](int) { return std::string(); }, "-", "-", "-"},
        {"a line on two pages of ten", 10, [](int p) { return p < 3 ? std::string("Twice") : std::string(); },
         [](int) { return std::string(); }, "-", "-", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RunningRow> rows;
        for (int p = 1; p <= c.pages; ++p) {
            WriterPage page;
            fillPage(page, c.head(p), c.foot(p));
            // Rows of the whole document are collected before anything is decided, since a line
            // counts as running only by its recurrence across pages.
            for (RunningRow& row : runningRowsOf(page, textRows(page), p)) rows.push_back(std::move(row));
        }
        // The page count is passed separately because a page without a head or foot may add no
        // rows, yet still counts towards how common a line is.
        const RunningTextPlan plan = decideRunningText(rows, c.pages);
        EXPECT_EQ(describe(plan.head), c.expectedHead);
        EXPECT_EQ(describe(plan.evenHead), c.expectedEvenHead);
        EXPECT_EQ(describe(plan.foot), c.expectedFoot);
        EXPECT_EQ(describe(plan.evenFoot), "-");
    }
}

TEST(RunningText, ARowMatchesByItsTextAndPlaceAndGivesItsPageNumber) {
    std::vector<RunningRow> rows;
    for (int p = 1; p <= 3; ++p) {
        WriterPage page;
        // Each head holds two numbers: the one at index 0 runs 1, 2, 3 with the page, the one at
        // index 1 stays 3.
        fillPage(page, "Page " + std::to_string(p) + " of 3", "");
        for (RunningRow& row : runningRowsOf(page, textRows(page), p)) rows.push_back(std::move(row));
    }
    const RunningTextPlan plan = decideRunningText(rows, 3);
    ASSERT_TRUE(plan.head);
    EXPECT_EQ(plan.head->pageNumber, 0u) << "the first number grows, the second is the same on every page";

    // This page took no part in the decision, so the plan is applied here to a row it has not
    // seen.
    WriterPage later;
    fillPage(later, "Page 17 of 3", "");
    const std::vector<RunningRow> found = runningRowsOf(later, textRows(later), 17);
    // The two body lines give no rows, although fillPage puts the same ones on every page.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(matchesRunningText(*plan.head, found[0]));
    EXPECT_EQ(pageNumberOf(*plan.head, found[0]), 17);
    ASSERT_EQ(found[0].blocks.size(), 1u);
    EXPECT_EQ(found[0].blocks[0], 0u) << "its text block, which the body leaves out";

    WriterPage lower;
    lower.width = later.width;
    lower.height = later.height;
    // The text differs from the model only in its page number, so the baseline of 60 instead of 40
    // is what must prevent the match.
    addText(lower, 72, 60, "Page 4 of 3");
    addText(lower, 72, 300, "Body");
    const std::vector<RunningRow> moved = runningRowsOf(lower, textRows(lower), 4);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_FALSE(matchesRunningText(*plan.head, moved[0])) << "a line 20 points lower is another";

    // The first line of a block that goes on is a paragraph's, not a running head.
    WriterPage paragraph;
    paragraph.width = later.width;
    paragraph.height = later.height;
    // The records are added by hand because the detail must gain a second line before it goes onto
    // the page.
    test::addRecord(paragraph, test::textAt(72, 40, 10, "Page 5 of 3", 0));
    WriterRecord detail = test::detailAt(72, 40, 10, 55, "Page 5 of 3");
    // A copy, not a reference: push_back may reallocate the vector it comes from.
    WriterTextLine second = detail.textDetail()->lines.front();
    // Baselines grow down the page, so the second line lies 12 points lower, at 52.
    second.baseline += 12 * static_cast<float>(test::kUnitsPerPoint);
    detail.textDetail()->lines.push_back(second);
    test::addRecord(paragraph, std::move(detail));
    addText(paragraph, 72, 300, "Body");
    // Text, x and baseline would all fit the head found above; the block's second line alone keeps
    // it from becoming a row.
    EXPECT_TRUE(runningRowsOf(paragraph, textRows(paragraph), 5).empty());
}

}  // namespace
}  // namespace quillmark::flow
