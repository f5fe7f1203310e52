// Lines of a column as paragraphs: which lines run on, how the paragraph is aligned and indented,
// and where a word is split across a line end.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "flow/lists.h"
#include "flow/page_structure.h"

namespace quillmark::flow {
namespace {

// The text of a line, its pieces apart by a space.
std::string lineText(const FlowLine& line) {
    std::string text;
    for (const LinePiece& piece : line.pieces) {
        if (!text.empty() && text.back() != ' ') text += ' ';
        for (const WriterTextSpan& span : piece.line->spans) text += span.text;
    }
    return text;
}

// The first code point of UTF-8 text at `at`, and where the next one starts.
char32_t codePointAt(const std::string& text, std::size_t& at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    char32_t value = length == 1 ? byte : length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
    ++at;
    for (int i = 1; i < length && at < text.size(); ++i, ++at) {
        value = (value << 6) | (static_cast<unsigned char>(text[at]) & 0x3F);
    }
    return value;
}

std::u32string codePoints(const std::string& text) {
    std::u32string out;
    for (std::size_t at = 0; at < text.size();) out += codePointAt(text, at);
    return out;
}

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0xA0; }
bool isLower(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7); }
bool isLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

std::u32string trimmed(std::u32string text) {
    while (!text.empty() && isSpace(text.back())) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && isSpace(text[start])) ++start;
    return text.substr(start);
}

// A list item starts with its marker (flow/lists.h) and some text after it; a line of dialogue
// starts with a dash as long as an em.
bool startsListItem(const std::string& text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start != std::string::npos && text.compare(start, 4, "\u2014 ") == 0) return true;
    const std::optional<ListMarker> marker = listMarkerOf(text);
    return marker && marker->length < text.size();
}

// The share of the line's width its first word takes, as a share of its characters.
float firstWordWidth(const FlowLine& line, const std::u32string& text) {
    if (text.empty()) return 0;
    std::size_t word = 0;
    while (word < text.size() && !isSpace(text[word])) ++word;
    return (line.right - line.left) * static_cast<float>(word) / static_cast<float>(text.size());
}

// Whether the line ends in a hyphen that splits a word the next line finishes: a letter before it,
// a lower-case letter after.
bool splitsWord(const std::u32string& line, const std::u32string& next) {
    if (line.size() < 2 || next.empty()) return false;
    const char32_t last = line.back();
    const bool hyphen = last == U'-' || last == 0xAD || last == 0x2010;
    return hyphen && isLetter(line[line.size() - 2]) && isLower(next[0]);
}

struct Building {
    FlowParagraph paragraph;
    std::vector<std::u32string> texts;
    bool listItem = false;  // its first line starts a list item
};

// The alignment of a paragraph and its edges. A single line is centred when it lies as far from
// either edge of its text block, the column's running lines (`columnLeft` to `columnRight`) or the
// whole column (`outerLeft` to `outerRight`), within an em or a thirtieth of the block's width.
void classify(FlowParagraph& paragraph, float columnLeft, float columnRight, float outerLeft, float outerRight) {
    const std::vector<FlowLine>& lines = paragraph.lines;
    const float em = std::max(lines.front().size, 1.0f);
    paragraph.firstLeft = lines.front().left;
    paragraph.left = paragraph.firstLeft;
    paragraph.right = lines.front().right;
    for (const FlowLine& line : lines) paragraph.right = std::max(paragraph.right, line.right);
    if (lines.size() > 1) {
        paragraph.left = lines[1].left;
        for (std::size_t i = 1; i < lines.size(); ++i) paragraph.left = std::min(paragraph.left, lines[i].left);
        std::vector<float> pitches;
        for (std::size_t i = 1; i < lines.size(); ++i) pitches.push_back(lines[i].baseline - lines[i - 1].baseline);
        std::nth_element(pitches.begin(), pitches.begin() + static_cast<std::ptrdiff_t>(pitches.size() / 2),
                         pitches.end());
        paragraph.lineSpacing = pitches[pitches.size() / 2];
        // Justified when every line but the last ends together at the paragraph's right edge (an
        // indented quotation ends short of the column's).
        float earliestEnd = paragraph.right;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) earliestEnd = std::min(earliestEnd, lines[i].right);
        paragraph.alignment = paragraph.right - earliestEnd <= 0.5f * em ? Alignment::Justified : Alignment::Left;
        return;
    }
    paragraph.lineSpacing = 1.15f * em;
    const FlowLine& line = lines.front();
    const float before = line.left - columnLeft;
    const float after = columnRight - line.right;
    auto centredIn = [&](float left, float right) {
        const float ahead = line.left - left, behind = right - line.right;
        return ahead >= 2 * em && std::fabs(ahead - behind) <= std::max(em, (right - left) / 30);
    };
    if (centredIn(columnLeft, columnRight) || centredIn(outerLeft, outerRight)) {
        paragraph.alignment = Alignment::Centre;
    } else if (before >= 4 * em && after <= 0.5f * em) {
        paragraph.alignment = Alignment::Right;
    }
}

// The edge the column's running lines reach: lines with another line of the column just above or
// below them. A running head, a title or a page number set apart reaching further out does not
// make the body's lines look short.
float bodyEdge(const std::vector<FlowLine>& lines, bool right, float fallback) {
    bool found = false;
    float edge = fallback;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float reach = 1.6f * lines[i].size;
        const bool above = i > 0 && lines[i].baseline - lines[i - 1].baseline <= reach;
        const bool below = i + 1 < lines.size() && lines[i + 1].baseline - lines[i].baseline <= reach;
        if (!above && !below) continue;
        const float at = right ? lines[i].right : lines[i].left;
        edge = !found ? at : right ? std::max(edge, at) : std::min(edge, at);
        found = true;
    }
    return edge;
}

}  // namespace

// A line runs on from the one before when it is of the same size, at the paragraph's line spacing,
// flush with its left edge (or with a first-line indent or a hanging list item), the line before
// reached the right edge of the column (so the word that starts this line did not fit there), and
// this line starts no list item. A line with pieces apart (a row of a table aligned by spaces)
// stands alone.
std::vector<FlowParagraph> paragraphsOf(const std::vector<FlowLine>& lines, float columnLeft, float columnRight) {
    const float outerLeft = columnLeft, outerRight = columnRight;
    columnLeft = std::max(columnLeft, bodyEdge(lines, false, columnLeft));
    columnRight = std::min(columnRight, bodyEdge(lines, true, columnRight));
    std::vector<FlowParagraph> paragraphs;
    Building current;
    auto finish = [&]() {
        if (current.paragraph.lines.empty()) return;
        FlowParagraph& p = current.paragraph;
        p.hyphenJoined.assign(p.lines.size(), false);
        for (std::size_t i = 0; i + 1 < p.lines.size(); ++i) p.hyphenJoined[i] = splitsWord(current.texts[i], current.texts[i + 1]);
        classify(p, columnLeft, columnRight, outerLeft, outerRight);
        paragraphs.push_back(std::move(p));
        current = Building{};
    };
    for (const FlowLine& line : lines) {
        const std::string utf8 = lineText(line);
        const std::u32string text = trimmed(codePoints(utf8));
        const bool listItem = startsListItem(utf8);
        bool runsOn = false;
        if (!current.paragraph.lines.empty()) {
            const FlowParagraph& p = current.paragraph;
            const FlowLine& previous = p.lines.back();
            const float em = std::max(previous.size, 1.0f);
            const float pitch = line.baseline - previous.baseline;
            const bool sameSize = line.size > 0.85f * previous.size && line.size < 1.18f * previous.size;
            bool regular = pitch >= 0.9f * em && pitch <= 2.6f * em;
            if (p.lines.size() > 1) {
                const float established = previous.baseline - p.lines[p.lines.size() - 2].baseline;
                regular = regular && std::fabs(pitch - established) <= 0.2f * em;
            }
            const bool full = previous.right >= columnRight - std::max(2 * em, firstWordWidth(line, text) + em);
            bool flush;
            if (p.lines.size() > 1) {
                flush = std::fabs(line.left - p.lines[1].left) <= 0.6f * em;
            } else {
                const float shift = line.left - previous.left;
                flush = (shift >= -8 * em && shift <= 0.6f * em) ||
                        (current.listItem && shift > 0 && shift <= 5 * em);
            }
            const bool alone = line.pieces.size() > 1 || previous.pieces.size() > 1;
            runsOn = sameSize && regular && full && flush && !alone && !listItem;
        }
        if (!runsOn) {
            finish();
            current.listItem = listItem;
        }
        current.paragraph.lines.push_back(line);
        current.texts.push_back(text);
    }
    finish();
    return paragraphs;
}

}  // namespace quillmark::flow
