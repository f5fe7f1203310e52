#pragma once
// Running text: a line that repeats at the same place at the top (a running head) or at the foot
// (a running foot) of most pages, its page number allowed to change. The word processors hold it
// once for the document, as the header or footer of its sections, and count the pages themselves;
// the body then has it no more.
//
// The writers' first pass notes each page's outermost rows (runningRowsOf); the document's running
// text is decided from all of them at once (decideRunningText); the second pass finds each page's
// rows again and whether they are that running text (matchesRunningText).
//
// Positions are writer units, page coordinates, y down.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "flow/page_structure.h"
#include "records/writer_model.h"

namespace quillmark::flow {

enum class RunningPlace : std::uint8_t { Head, Foot };

// How far above its baseline a line of running text reaches, in its size, with the room the word
// processors give it: where its header or footer starts.
constexpr float kRunningTextAbove = 1.25f;
enum class NumberStyle : std::uint8_t { Arabic, LowerRoman, UpperRoman };

// A number in a row's text: arabic digits anywhere, a roman numeral where it stands alone.
struct RowNumber {
    std::size_t piece = 0, span = 0;  // where it lies in the row's text
    std::size_t offset = 0, length = 0;  // its bytes in the span's text
    long value = 0;
    NumberStyle style = NumberStyle::Arabic;
};

// The first or the last row of a page's flowing text, near its top or its foot, with its own copy
// of its text: the running text is written from one of them before the pages.
struct RunningRow {
    int page = 0;  // counted from 1
    RunningPlace place = RunningPlace::Head;
    float pageWidth = 0, pageHeight = 0;
    float baseline = 0, size = 0, left = 0, right = 0;
    // Its text, pieces apart by a tab, spaces collapsed, each number replaced by a mark of its style.
    std::string pattern;
    std::vector<RowNumber> numbers;
    std::vector<std::size_t> blocks;     // its text blocks (record indices, ascending); they hold nothing else
    std::vector<WriterTextDetail> text;  // a detail per piece, holding that piece's line alone
    bool fits = true;                    // the page's body leaves it room (bodyLeavesRoom)

    // The row as a line of flowing text, its pieces referring to its own copy of the text.
    FlowLine line() const;
};

// The rows of a page that may be running text: its first row in the top 15 % of the page, its last
// in the bottom 15 %, each apart from the rows beside it (by 1.25 of its size above a foot, a
// third of its size below a head), in text blocks of its own, of at most 300 bytes, with a letter
// or a number, outside ruled tables.
// A page of fewer than two rows has none. `rows`: the page's textRows.
std::vector<RunningRow> runningRowsOf(const WriterPage& page, const std::vector<FlowLine>& rows, int pageNumber);

// Whether a line holds more than blanks.
bool hasInk(const FlowLine& line);

// Whether the body of a page (its structure without its running rows) leaves a running row room:
// the body's first line (or table) starts below a head, its last ends above a foot, and no band of
// columns is on the page (the office suite balances a section of columns against the foot of the
// page, which a header or footer moves).
bool bodyLeavesRoom(const RunningRow& row, const PageStructure& structure);

// Running text of one kind for the pages it is on: the row it is written from, and which of its
// numbers is the page's number.
struct RunningText {
    RunningRow model;
    std::optional<std::size_t> pageNumber;  // an index into model.numbers
    std::vector<int> pages;                 // the pages it is on, ascending
};

// The document's running text: heads and feet, for all pages or, where odd and even pages differ,
// for odd pages with their own for even pages.
struct RunningTextPlan {
    std::optional<RunningText> head, evenHead, foot, evenFoot;
    bool any() const { return head || foot; }
    bool evenPagesDiffer() const { return evenHead || evenFoot; }
};

// Rows with the same pattern whose baselines lie within half their size of each other are one
// running text when they are on at least two pages and on at least half of the pages after the
// first, and the body of every one of those pages leaves them room; every number that differs between them must grow with the page, and that one is the page
// number (one at most). Where the best running text of a place is on odd pages (or even ones)
// alone and another is on most of the others, they are the odd and even pages' own.
RunningTextPlan decideRunningText(const std::vector<RunningRow>& rows, int pageCount);

// Whether a page's row is this running text: its pattern, its place and its baseline.
bool matchesRunningText(const RunningText& text, const RunningRow& row);

// The value of the page's number in a row that is the running text, if it has one.
std::optional<long> pageNumberOf(const RunningText& text, const RunningRow& row);

}  // namespace quillmark::flow
