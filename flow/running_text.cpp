/*
 * Finds the heads and feet that repeat across a document's pages and tells which of their numbers
 * counts the pages. runningRowsOf takes at most one head and one foot candidate from a page and
 * reduces their text to a pattern in which numbers become marks, so rows that differ only in a
 * number compare equal. decideRunningText needs the candidates of the whole document, in page
 * order: it groups them by pattern and position, drops groups whose numbers do not follow the
 * pages, and keeps the most frequent. It also reads each row's fits flag, for which bodyLeavesRoom
 * gives the answer. Afterwards matchesRunningText and pageNumberOf test a page's row against the
 * text that was chosen.
 */
#include "flow/running_text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace quillmark::flow {
namespace {

// How near the page's edge running text lies, as a share of the page's height.
constexpr float kRunningZone = 0.15f;
// How far below its baseline a line reaches, in its size, with the room the word processors give it.
constexpr float kBelowBaseline = 0.35f;
// Longer rows are text, not a running head.
constexpr std::size_t kLongestRunningText = 300;
// A share of a running text's pages on one parity that makes it the running text of that parity.
constexpr double kOneParity = 0.9;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Bytes from 0x80 up count as letters. The parameter is unsigned because plain char may be signed,
// which would make those bytes negative and fail the comparison.
bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80; }

// The value of a roman numeral written the usual way ("xiv", "XIV"), or 0.
long romanValue(const std::string& token) {
    if (token.empty() || token.size() > 12) return 0;
    // The first letter sets the case and a later letter of the other case ends the reading, so
    // "Xiv" gives 0.
    const bool lower = token[0] >= 'a';
    auto digit = [](char c) -> int {
        // Setting bit 0x20 turns an ASCII capital into its small letter, so one switch serves both
        // cases.
        switch (c | 0x20) {
        case 'i': return 1;
        case 'v': return 5;
        case 'x': return 10;
        case 'l': return 50;
        case 'c': return 100;
        case 'd': return 500;
        case 'm': return 1000;
        default: return 0;
        }
    };
    long value = 0;
    for (std::size_t i = 0; i < token.size(); ++i) {
        if ((token[i] >= 'a') != lower) return 0;
        const int here = digit(token[i]);
        if (here == 0) return 0;
        const int next = i + 1 < token.size() ? digit(token[i + 1]) : 0;
        // A digit before a larger one is subtracted: "xiv" is 10 - 1 + 5 = 14. This alone would
        // also accept "iix" as 1 - 1 + 10 = 10; the respelling below gives "x" for 10 and so
        // rejects it.
        value += here < next ? -here : here;
    }
    if (value <= 0 || value >= 4000) return 0;
    // Only the usual spelling: written again, the value gives the same letters.
    static const std::pair<int, const char*> kParts[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                         {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                         {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                         {1, "i"}};
    std::string spelled;
    long rest = value;
    for (const auto& [part, letters] : kParts) {
        for (; rest >= part; rest -= part) spelled += letters;
    }
    std::string folded = token;
    for (char& c : folded) c = static_cast<char>(c | 0x20);
    return folded == spelled ? value : 0;
}

// The marks are control bytes, one for each style, so a page numbered "iv" and one numbered "4"
// have different patterns and never share a group.
char markOf(NumberStyle style) {
    return style == NumberStyle::Arabic ? '\x01' : style == NumberStyle::LowerRoman ? '\x02' : '\x03';
}

// Punctuation that may stand around a page number on its own: "- iv -", "[12]", "| 3".
bool isFrame(char c) {
    return c == ' ' || c == '-' || c == '|' || c == '.' || c == '(' || c == ')' || c == '[' || c == ']';
}

// A piece's numbers and its text with each number as its mark.
void readPiece(const WriterTextLine& line, std::size_t piece, std::string& pattern, std::vector<RowNumber>& numbers) {
    // A roman numeral counts where it is the piece's only word.
    std::string whole;
    // The spans are joined first because the punctuation around a numeral may lie in other spans
    // than the numeral itself.
    for (const WriterTextSpan& span : line.spans) whole += span.text;
    std::size_t first = 0, end = whole.size();
    while (first < end && isFrame(whole[first])) ++first;
    while (end > first && isFrame(whole[end - 1])) --end;
    const std::string word = whole.substr(first, end - first);
    std::optional<RowNumber> roman;
    if (const long value = romanValue(word)) {
        std::size_t at = 0;
        for (std::size_t s = 0; s < line.spans.size(); ++s) {
            const std::size_t size = line.spans[s].text.size();
            // The numeral is accepted only when it lies whole within one span, since a RowNumber
            // names a single span; its offset is then counted from that span's start. With spans
            // "- " and "iv -", first is 2 and the numeral gets span 1, offset 0.
            if (first >= at && end <= at + size) {
                roman = RowNumber{piece, s, first - at, end - first, value,
                                  word[0] >= 'a' ? NumberStyle::LowerRoman : NumberStyle::UpperRoman};
            }
            at += size;
        }
    }
    std::string text;
    for (std::size_t s = 0; s < line.spans.size(); ++s) {
        const std::string& span = line.spans[s].text;
        for (std::size_t i = 0; i < span.size();) {
            if (roman && roman->span == s && roman->offset == i) {
                numbers.push_back(*roman);
                text += markOf(roman->style);
                i += roman->length;
                continue;
            }
            const bool startsNumber = isDigit(span[i]) && (i == 0 || !isLetter(static_cast<unsigned char>(span[i - 1])));
            if (startsNumber) {
                std::size_t j = i;
                while (j < span.size() && isDigit(span[j])) ++j;
                // At most six digits keeps std::stol within the range of long; a longer run stays
                // in the pattern as text and must then be equal on all pages of a group. "Page 12
                // of 30" gives two marks, with the values 12 and 30.
                if (j - i <= 6 && (j == span.size() || !isLetter(static_cast<unsigned char>(span[j])))) {
                    numbers.push_back({piece, s, i, j - i, std::stol(span.substr(i, j - i)), NumberStyle::Arabic});
                    text += markOf(NumberStyle::Arabic);
                } else {
                    text.append(span, i, j - i);
                }
                i = j;
                continue;
            }
            text += span[i++];
        }
    }
    // Spaces collapsed and trimmed.
    std::string collapsed;
    for (char c : text) {
        if (c == ' ' && (collapsed.empty() || collapsed.back() == ' ')) continue;
        collapsed += c;
    }
    while (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
    // The pattern is shared by the row's pieces, so readPiece appends and must be called in piece
    // order. The tab keeps the texts of neighbouring pieces from running together.
    if (!pattern.empty()) pattern += '\t';
    pattern += collapsed;
}

struct Group {
    std::vector<const RunningRow*> rows;  // by page
};

// The running text of a group whose numbers agree: constant, or one growing with the page.
std::optional<RunningText> runningTextOf(const Group& group) {
    // The first row becomes the model. Indexing numbers[k] in the other rows relies on their equal
    // patterns giving them as many numbers as the model.
    const RunningRow& model = *group.rows.front();
    RunningText text;
    text.model = model;
    for (std::size_t k = 0; k < model.numbers.size(); ++k) {
        bool constant = true, growing = true;
        for (std::size_t i = 1; i < group.rows.size(); ++i) {
            const long before = group.rows[i - 1]->numbers[k].value, now = group.rows[i]->numbers[k].value;
            constant = constant && now == before;
            // A number may grow by at most the pages passed, so unnumbered pages between are
            // allowed. From page 3 to page 5, 7 may become 8 or 9, but 10 or an unchanged 7 fails.
            // The rows must be in page order for this.
            growing = growing && now > before && now - before <= group.rows[i]->page - group.rows[i - 1]->page;
        }
        if (constant) continue;
        // A second changing number rejects the whole group, because only one can be written as the
        // page's number. In "12 of 30" the 30 is constant and was passed over above.
        if (!growing || text.pageNumber) return std::nullopt;
        text.pageNumber = k;
    }
    for (const RunningRow* row : group.rows) text.pages.push_back(row->page);
    return text;
}

std::size_t pagesOfParity(const std::vector<int>& pages, int parity) {
    return static_cast<std::size_t>(std::count_if(pages.begin(), pages.end(), [parity](int p) { return p % 2 == parity; }));
}

// The pages after the first of one parity (1 odd, 0 even), of a document of `pageCount` pages.
std::size_t laterPagesOfParity(int pageCount, int parity) {
    std::size_t count = 0;
    // Page 1 is left out because a title page often has no running text. Ten pages give four later
    // odd pages and five later even ones.
    for (int p = 2; p <= pageCount; ++p) count += p % 2 == parity;
    return count;
}

void decidePlace(const std::vector<RunningRow>& rows, RunningPlace place, int pageCount, std::optional<RunningText>& all,
                 std::optional<RunningText>& even) {
    std::vector<Group> groups;
    for (const RunningRow& row : rows) {
        if (row.place != place) continue;
        auto group = std::find_if(groups.begin(), groups.end(), [&row](const Group& g) {
            // Rows are compared with the group's first row, not its latest, so small shifts from
            // page to page cannot add up. At size 10 the baseline may differ by 5 units; the page
            // height may differ by 1 %.
            const RunningRow& first = *g.rows.front();
            return first.pattern == row.pattern &&
                   std::fabs(first.baseline - row.baseline) <= 0.5f * std::max(first.size, row.size) &&
                   std::fabs(first.pageHeight - row.pageHeight) <= 0.01f * first.pageHeight;
        });
        if (group == groups.end()) groups.push_back({{&row}});
        else group->rows.push_back(&row);
    }
    std::vector<RunningText> texts;
    for (const Group& group : groups) {
        if (group.rows.size() < 2) continue;
        // Running text that would have to stay in the body of some of its pages stays in all.
        if (!std::all_of(group.rows.begin(), group.rows.end(), [](const RunningRow* row) { return row->fits; })) continue;
        if (std::optional<RunningText> text = runningTextOf(group)) texts.push_back(std::move(*text));
    }
    if (texts.empty()) return;
    // The sort is stable, so of two texts on equally many pages the one that appeared first in the
    // document wins.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const RunningText& a, const RunningText& b) { return a.pages.size() > b.pages.size(); });
    const RunningText& best = texts.front();
    auto later = [](const RunningText& text) {
        // Page 1 can only be the front entry, as the pages ascend; it is not counted, to match
        // laterPagesOfParity.
        return text.pages.size() - static_cast<std::size_t>(text.pages.front() == 1);
    };
    auto parityOf = [](const RunningText& text) -> int {
        const std::size_t odd = pagesOfParity(text.pages, 1);
        // Below ten pages the 0.9 share demands that every page has this parity; ten pages allow
        // one exception.
        if (odd >= kOneParity * static_cast<double>(text.pages.size())) return 1;
        if (text.pages.size() - odd >= kOneParity * static_cast<double>(text.pages.size())) return 0;
        return -1;
    };
    // A pair needs two odd and two even pages, since each group has at least two rows. Three pages
    // hold only one even page, so the search starts at four.
    const int parity = pageCount >= 4 ? parityOf(best) : -1;
    if (parity >= 0) {
        for (std::size_t i = 1; i < texts.size(); ++i) {
            const RunningText& other = texts[i];
            if (parityOf(other) != 1 - parity) continue;
            // Each text is measured against the later pages of its own parity. In ten pages, an
            // even text needs three of the five even pages and an odd one two of the four later
            // odd pages.
            if (2 * later(best) >= laterPagesOfParity(pageCount, parity) &&
                2 * later(other) >= laterPagesOfParity(pageCount, 1 - parity)) {
                // When even is set, all holds the odd pages' text, whichever of the two was more
                // frequent.
                all = parity == 1 ? best : other;
                even = parity == 1 ? other : best;
                return;
            }
        }
    }
    // Without a partner, the best text must cover half of all later pages: five of nine in a
    // document of ten. Otherwise both outputs stay empty.
    if (2 * later(best) >= static_cast<std::size_t>(std::max(pageCount - 1, 1))) all = best;
}

}  // namespace

bool bodyLeavesRoom(const RunningRow& row, const PageStructure& structure) {
    if (structure.bands.empty()) return false;
    // The room a line of the body takes above its baseline and below it, in its size.
    constexpr float kAscent = 0.8f, kDescent = 1.0f / 3;
    constexpr float kSlack = 7;  // units: the word processors' rounding
    // These starting values let a body without inked lines or tables leave room for a head, as
    // nothing lowers top.
    float top = std::numeric_limits<float>::max(), foot = 0;
    for (const FlowBand& band : structure.bands) {
        if (band.columns.size() > 1) return false;
        for (const FlowTable& table : band.table) {
            top = std::min(top, table.grid.rowEdges.front());
            foot = std::max(foot, table.grid.rowEdges.back());
        }
        for (const FlowColumn& column : band.columns) {
            for (const FlowParagraph& paragraph : column.paragraphs) {
                for (const FlowLine& line : paragraph.lines) {
                    if (!hasInk(line)) continue;
                    top = std::min(top, line.baseline - kAscent * line.size);
                    foot = std::max(foot, line.baseline + kDescent * line.size);
                }
            }
        }
    }
    // A head at baseline 40 in size 10 needs top to be at least 40 + 3.5 - 7 = 36.5. A body line
    // at baseline 50 in size 12 has its top at 40.4 and passes.
    if (row.place == RunningPlace::Head) return top >= row.baseline + kBelowBaseline * row.size - kSlack;
    return foot <= row.baseline - kRunningTextAbove * row.size + kSlack;
}

// Only spaces and tabs count as blank, and a line without pieces has no ink.
bool hasInk(const FlowLine& line) {
    return std::any_of(line.pieces.begin(), line.pieces.end(), [](const LinePiece& piece) {
        return std::any_of(piece.line->spans.begin(), piece.line->spans.end(), [](const WriterTextSpan& span) {
            return span.text.find_first_not_of(" \t") != std::string::npos;
        });
    });
}

// The pieces point into this row's own text, so the returned line must not be used after the row
// is gone or its text has changed. Each detail must hold a line, as runningRowsOf arranges. A
// negative width becomes 0, and a piece without a positive span size gets size 1.
FlowLine RunningRow::line() const {
    FlowLine out;
    for (const WriterTextDetail& detail : text) {
        const WriterTextLine& piece = detail.lines.front();
        float size = 0;
        for (const WriterTextSpan& span : piece.spans) size = std::max(size, span.size);
        addPiece(out, {&detail, &piece, piece.x, piece.x + std::max(piece.width, 0.0f), piece.baseline,
                       size > 0 ? size : 1});
    }
    return out;
}

std::vector<RunningRow> runningRowsOf(const WriterPage& page, const std::vector<FlowLine>& rows, int pageNumber) {
    std::vector<RunningRow> out;
    const auto height = static_cast<float>(page.height);
    // The negated test also turns away a height that is not a number.
    if (rows.size() < 2 || !(height > 0)) return out;
    // Maps a text detail to the index of the block record just before it. A detail without such a
    // block is absent here, and a row that uses it is refused below.
    std::map<const WriterTextDetail*, std::size_t> blockOf;
    for (std::size_t i = 0; i + 1 < page.records.size(); ++i) {
        if (page.records[i].kind == kWriterTextBlock && page.records[i + 1].kind == kWriterTextDetail &&
            page.records[i + 1].textDetail()) {
            blockOf[page.records[i + 1].textDetail()] = i;
        }
    }
    std::vector<RuledTable> tables;
    auto inTable = [&](const FlowLine& row) {
        // The grids are worked out only when a candidate has passed the cheaper tests, and are
        // kept for the second candidate if any were found.
        if (tables.empty()) {
            const std::vector<Rule> rules = rulesOfPage(page);
            if (!rules.empty()) tables = findRuledTables(rules);
        }
        return std::any_of(tables.begin(), tables.end(), [&row](const RuledTable& table) {
            return row.baseline > table.rowEdges.front() && row.baseline < table.rowEdges.back() &&
                   row.right > table.columnEdges.front() && row.left < table.columnEdges.back();
        });
    };
    auto candidate = [&](const FlowLine& row, RunningPlace place) {
        RunningRow running;
        running.page = pageNumber;
        running.place = place;
        running.pageWidth = static_cast<float>(page.width);
        running.pageHeight = height;
        running.baseline = row.baseline;
        running.size = row.size;
        running.left = row.left;
        running.right = row.right;
        std::map<const WriterTextDetail*, std::size_t> piecesOf;
        std::size_t bytes = 0;
        for (std::size_t p = 0; p < row.pieces.size(); ++p) {
            const LinePiece& piece = row.pieces[p];
            // Counting the row's pieces for each detail shows later whether the row uses up the
            // whole block. If a detail has three lines and the row takes one, the other two are
            // body text that would be lost with the block.
            ++piecesOf[piece.detail];
            for (const WriterTextSpan& span : piece.line->spans) bytes += span.text.size();
            readPiece(*piece.line, p, running.pattern, running.numbers);
            WriterTextDetail own;
            own.angle = piece.detail->angle;
            own.faces = piece.detail->faces;
            own.lines.push_back(*piece.line);
            running.text.push_back(std::move(own));
        }
        // A row of punctuation alone, such as a line of dashes, is not running text.
        const bool saysSomething = std::any_of(running.pattern.begin(), running.pattern.end(), [](char c) {
            return isLetter(static_cast<unsigned char>(c)) || c == markOf(NumberStyle::Arabic) ||
                   c == markOf(NumberStyle::LowerRoman) || c == markOf(NumberStyle::UpperRoman);
        });
        if (bytes == 0 || bytes > kLongestRunningText || !saysSomething || inTable(row)) return;
        for (const auto& [detail, count] : piecesOf) {
            const auto block = blockOf.find(detail);
            if (block == blockOf.end() || detail->lines.size() != count) return;  // its block holds other text
            running.blocks.push_back(block->second);
        }
        // The map is ordered by address, not by record, so the indices are sorted to keep blocks
        // ascending.
        std::sort(running.blocks.begin(), running.blocks.end());
        out.push_back(std::move(running));
    };
    // Rows of blanks are no text.
    std::vector<const FlowLine*> inked;
    for (const FlowLine& row : rows) {
        if (hasInk(row)) inked.push_back(&row);
    }
    if (inked.size() < 2) return out;
    // Apart from the body: a head ends above the next row's top, a foot starts below the last
    // row's foot.
    const FlowLine& first = *inked.front();
    const FlowLine& second = *inked[1];
    // On a page 800 high, a head's baseline lies above 120. With baseline 40 and size 10 it
    // reaches down to 43.5, so a second row of size 12 must have its baseline at 55.5 or lower on
    // the page.
    if (first.baseline < kRunningZone * height &&
        second.baseline - second.size >= first.baseline + kBelowBaseline * first.size) {
        candidate(first, RunningPlace::Head);
    }
    const FlowLine& last = *inked.back();
    const FlowLine& above = *inked[inked.size() - 2];
    // With only two inked rows, each is the other's neighbour, so the page can still give both a
    // head and a foot.
    if (last.baseline > (1 - kRunningZone) * height &&
        last.baseline - kRunningTextAbove * last.size >= above.baseline + kBelowBaseline * above.size) {
        candidate(last, RunningPlace::Foot);
    }
    return out;
}

// Heads and feet are decided apart from each other, so a document may have either without the
// other. One page cannot show a repetition and gives an empty plan.
RunningTextPlan decideRunningText(const std::vector<RunningRow>& rows, int pageCount) {
    RunningTextPlan plan;
    if (pageCount < 2) return plan;
    decidePlace(rows, RunningPlace::Head, pageCount, plan.head, plan.evenHead);
    decidePlace(rows, RunningPlace::Foot, pageCount, plan.foot, plan.evenFoot);
    return plan;
}

// The tolerances are those by which decidePlace forms its groups, and the model is its group's
// first row. Change both places together, or rows that were counted for a text may no longer match
// it. Number values are not compared.
bool matchesRunningText(const RunningText& text, const RunningRow& row) {
    const RunningRow& model = text.model;
    return row.place == model.place && row.pattern == model.pattern &&
           std::fabs(row.baseline - model.baseline) <= 0.5f * std::max(row.size, model.size) &&
           std::fabs(row.pageHeight - model.pageHeight) <= 0.01f * model.pageHeight;
}

// Gives the number as printed on the page, which can differ from the page's position in the
// document; a printed "xii" gives 12. The index is checked because the row need not have as many
// numbers as the model.
std::optional<long> pageNumberOf(const RunningText& text, const RunningRow& row) {
    if (!text.pageNumber || *text.pageNumber >= row.numbers.size()) return std::nullopt;
    return row.numbers[*text.pageNumber].value;
}

}  // namespace quillmark::flow
