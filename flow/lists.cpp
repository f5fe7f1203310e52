// List markers and the lists of a document's paragraphs.

#include "flow/lists.h"

#include <algorithm>
#include <cmath>

#include "platform/code_page.h"
#include "platform/utf8.h"

namespace quillmark::flow {
namespace {

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0xA0; }

// The bullet a character stands for, or 0. A symbol face without a Unicode map gives its codes in
// the private area at U+F000: Symbol's bullet, Wingdings' squares, diamonds, arrows and ticks.
char32_t bulletOf(char32_t c) {
    switch (c) {
    case 0x2022: case 0x25E6: case 0x25AA: case 0x25AB: case 0x25CF: case 0x25CB: case 0x25A0: case 0x25A1:
    case 0x2023: case 0x2043: case 0x2219: case 0x25B8: case 0x25BA: case 0x25C6: case 0x2666: case 0x27A2:
    case 0x2713: case 0x2714: case 0x2794: case 0x2013: case U'*': case U'-':
        return c;
    case 0xB7:
    case 0xF0B7:
        return 0x2022;
    case 0xF0A7:
    case 0xF06E:
        return 0x25AA;
    case 0xF071:
    case 0xF0A8:
        return 0x25A1;
    case 0xF076:
        return 0x2666;
    case 0xF0D8:
    case 0xF0E0:
        return 0x27A2;
    case 0xF0FC:
        return 0x2713;
    case 0xF06C:
    case 0xF09F:
        return 0x25CF;
    default:
        return c >= 0xF020 && c <= 0xF0FF ? 0x2022 : 0;
    }
}

int romanValue(const std::u32string& token) {
    int total = 0, previous = 0;
    for (auto c = token.rbegin(); c != token.rend(); ++c) {
        const char32_t lower = *c >= U'A' && *c <= U'Z' ? *c - U'A' + U'a' : *c;
        const int value = lower == U'i' ? 1 : lower == U'v' ? 5 : lower == U'x' ? 10 : lower == U'l' ? 50 : lower == U'c' ? 100 : 0;
        if (value == 0) return 0;
        total += value < previous ? -value : value;
        previous = std::max(previous, value);
    }
    return total;
}

// The roman numeral of a value, lower case, in its one canonical form.
std::u32string romanOf(int value) {
    static const std::pair<int, const char32_t*> parts[] = {{100, U"c"}, {90, U"xc"}, {50, U"l"}, {40, U"xl"},
                                                            {10, U"x"},  {9, U"ix"},  {5, U"v"},  {4, U"iv"}, {1, U"i"}};
    std::u32string out;
    for (const auto& [amount, text] : parts) {
        for (; value >= amount; value -= amount) out += text;
    }
    return out;
}

bool sameCase(const std::u32string& token) {
    return std::all_of(token.begin(), token.end(), [](char32_t c) { return c >= U'a' && c <= U'z'; }) ||
           std::all_of(token.begin(), token.end(), [](char32_t c) { return c >= U'A' && c <= U'Z'; });
}

bool numbered(ListNumbering n) { return n != ListNumbering::Bullet; }

bool sameFormat(const ListLevelFormat& level, const ListMarker& marker) {
    if (marker.numbering == ListNumbering::Bullet || level.numbering == ListNumbering::Bullet) {
        return marker.numbering == level.numbering && marker.bullet == level.bullet;
    }
    return level.before == marker.before && level.after == marker.after &&
           (level.numbering == marker.numbering ||
            (marker.otherReading && marker.otherReading->numbering == level.numbering));
}

// The marker read as the level reads it: an i in a list of letters is a letter, a v in a list of
// numerals a numeral.
ListMarker asLevelReads(const ListLevelFormat& level, ListMarker marker) {
    if (marker.otherReading && marker.otherReading->numbering == level.numbering) {
        marker.numbering = marker.otherReading->numbering;
        marker.number = marker.otherReading->number;
    }
    return marker;
}

ListLevelFormat levelOf(const ListMarker& marker) {
    ListLevelFormat level;
    level.numbering = marker.numbering;
    level.bullet = marker.numbering == ListNumbering::Bullet ? marker.bullet : 0;
    level.before = marker.before;
    level.after = marker.after;
    level.start = numbered(marker.numbering) ? marker.number : 1;
    return level;
}

}  // namespace

std::optional<ListMarker> listMarkerOf(std::string_view text) {
    std::size_t at = 0;
    auto next = [&]() {
        const Utf8Step step = decodeUtf8(text, at);
        at += step.length;
        return step.codePoint;
    };
    auto peek = [&]() { return at < text.size() ? decodeUtf8(text, at).codePoint : char32_t(0); };
    while (at < text.size() && isSpace(peek())) next();
    if (at >= text.size()) return std::nullopt;
    ListMarker marker;
    const std::size_t markerStart = at;
    const char32_t first = next();
    if (const char32_t bullet = bulletOf(first)) {
        marker.bullet = bullet;
    } else {
        if (first == U'(') {
            marker.before = "(";
        } else {
            at = markerStart;  // the token starts with `first`
        }
        // The token: up to three digits, or one to five letters.
        std::u32string token;
        while (at < text.size() && token.size() < 5) {
            const char32_t c = peek();
            const bool digit = c >= U'0' && c <= U'9';
            const bool letter = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
            if (!digit && !letter) break;
            if (!token.empty() && (digit != (token[0] >= U'0' && token[0] <= U'9'))) return std::nullopt;
            token += c;
            next();
        }
        if (token.empty() || at >= text.size()) return std::nullopt;
        const char32_t close = next();
        if (marker.before == "(" ? close != U')' : close != U'.' && close != U')') return std::nullopt;
        marker.after = close == U')' ? ")" : ".";
        if (token[0] >= U'0' && token[0] <= U'9') {
            if (token.size() > 3) return std::nullopt;
            marker.numbering = ListNumbering::Decimal;
            marker.number = std::stoi(std::string(token.begin(), token.end()));
        } else if (token.size() == 1 && romanValue(token) == 0) {
            const bool lower = token[0] >= U'a';
            marker.numbering = lower ? ListNumbering::LowerLetter : ListNumbering::UpperLetter;
            marker.number = static_cast<int>(token[0] - (lower ? U'a' : U'A')) + 1;
        } else {
            const int value = romanValue(token);
            if (value == 0 || !sameCase(token)) return std::nullopt;
            const bool lower = token[0] >= U'a';
            std::u32string folded = token;
            for (char32_t& c : folded) c = c < U'a' ? c - U'A' + U'a' : c;
            if (folded != romanOf(value)) return std::nullopt;
            marker.numbering = lower ? ListNumbering::LowerRoman : ListNumbering::UpperRoman;
            marker.number = value;
            if (token.size() == 1) {
                // A single letter that is also a numeral: a numeral where it is an i, a letter else,
                // unless the list says otherwise.
                ListMarker::Reading letter{lower ? ListNumbering::LowerLetter : ListNumbering::UpperLetter,
                                           static_cast<int>(token[0] - (lower ? U'a' : U'A')) + 1};
                ListMarker::Reading roman{marker.numbering, value};
                const bool numeral = token[0] == U'i' || token[0] == U'I';
                marker.numbering = numeral ? roman.numbering : letter.numbering;
                marker.number = numeral ? roman.number : letter.number;
                marker.otherReading = numeral ? letter : roman;
            }
        }
        if (marker.number <= 0) return std::nullopt;
    }
    // A space or the end of the text after it; the spaces are the marker's. Text after it starts
    // with no stop or comma ("I. . . . he said" is no item).
    if (at < text.size() && !isSpace(peek())) return std::nullopt;
    while (at < text.size() && isSpace(peek())) next();
    if (at < text.size() && (text[at] == '.' || text[at] == ',' || text[at] == ';' || text[at] == ':')) {
        return std::nullopt;
    }
    marker.length = at;
    return marker;
}

std::string printedMarker(const ListLevelFormat& level, const ListMarker& marker) {
    std::u32string text;
    const ListMarker read = asLevelReads(level, marker);
    switch (level.numbering) {
    case ListNumbering::Bullet: text = std::u32string(1, level.bullet); break;
    case ListNumbering::Decimal: {
        const std::string digits = std::to_string(read.number);
        text.assign(digits.begin(), digits.end());
        break;
    }
    case ListNumbering::LowerLetter:
    case ListNumbering::UpperLetter:
        text = std::u32string(1, static_cast<char32_t>((level.numbering == ListNumbering::LowerLetter ? U'a' : U'A') +
                                                       (read.number - 1) % 26));
        break;
    case ListNumbering::LowerRoman:
    case ListNumbering::UpperRoman:
        text = romanOf(read.number);
        if (level.numbering == ListNumbering::UpperRoman) {
            for (char32_t& c : text) c = c - U'a' + U'A';
        }
        break;
    }
    std::string out = level.numbering == ListNumbering::Bullet ? std::string() : level.before;
    for (char32_t c : text) appendCodePointAsUtf8(out, c);
    return level.numbering == ListNumbering::Bullet ? out : out + level.after;
}

DocumentLists gatherLists(const std::vector<ListCandidate>& paragraphs) {
    DocumentLists out;
    out.items.resize(paragraphs.size());
    struct Open {
        std::size_t list = 0;
        std::vector<float> lefts;   // each level's marker left
        std::vector<int> last;      // each level's last number
        std::vector<bool> fresh;    // the level restarts at its next item
        float textLeft = 0;         // of the first level
        std::vector<std::size_t> members;
        bool hanging = false;
        bool numberedFirst = false;
    };
    std::optional<Open> open;
    std::vector<std::vector<std::size_t>> members;
    std::vector<bool> keep;
    auto close = [&]() {
        if (!open) return;
        // A star or a dash opens a footnote or a line of dialogue as often as a list.
        const ListLevelFormat& first = out.lists[open->list].levels.front();
        const bool plainMark = first.numbering == ListNumbering::Bullet &&
                               (first.bullet == U'*' || first.bullet == U'-' || first.bullet == 0x2013);
        const bool kept = open->members.size() >= 2 || (!open->numberedFirst && !plainMark) || open->hanging;
        keep[open->list] = kept;
        open.reset();
    };
    auto startList = [&](std::size_t p, const ListCandidate& c) {
        close();
        Open list;
        list.list = out.lists.size();
        out.lists.push_back({{levelOf(*c.marker)}});
        keep.push_back(false);
        list.lefts = {c.markerLeft};
        list.last = {c.marker->number};
        list.fresh = {false};
        list.textLeft = c.textLeft > 0 ? c.textLeft : c.markerLeft + 1.5f * c.em;
        list.members = {p};
        list.hanging = c.hanging;
        list.numberedFirst = numbered(c.marker->numbering);
        if (c.hanging && c.textLeft > c.markerLeft) out.lists.back().levels[0].hang = c.textLeft - c.markerLeft;
        out.items[p] = ListItem{list.list, 0};
        open = std::move(list);
    };
    for (std::size_t p = 0; p < paragraphs.size(); ++p) {
        const ListCandidate& c = paragraphs[p];
        const float em = std::max(c.em, 1.0f);
        if (c.heading || c.breaks) close();
        if (c.heading) continue;
        if (!c.marker) {
            // Text that continues an item stays in the list; anything else ends it.
            if (open && c.markerLeft < open->textLeft - 0.5f * em) close();
            continue;
        }
        if (!open || c.markerLeft < open->lefts.front() - 0.6f * em) {
            startList(p, c);
            continue;
        }
        // The level: the deepest whose marker starts at or left of this one; one deeper where this
        // marker is indented past it.
        std::size_t level = 0;
        while (level + 1 < open->lefts.size() && open->lefts[level + 1] <= c.markerLeft + 0.6f * em) ++level;
        DocumentList& list = out.lists[open->list];
        if (c.markerLeft > open->lefts[level] + 0.6f * em && static_cast<int>(level) + 1 < kListLevels) {
            ++level;
            open->lefts.resize(level);
            open->lefts.push_back(c.markerLeft);
            open->last.resize(level + 1, 0);
            open->fresh.resize(level + 1, true);
            if (list.levels.size() <= level) list.levels.resize(level + 1, levelOf(*c.marker));
            open->fresh[level] = true;
        } else {
            open->lefts.resize(level + 1);
        }
        // Deeper levels restart under a new item of this one.
        for (std::size_t deeper = level + 1; deeper < open->fresh.size(); ++deeper) open->fresh[deeper] = true;
        ListLevelFormat& format = list.levels[level];
        const bool fresh = open->fresh[level];
        if (!sameFormat(format, *c.marker)) {
            if (level == 0) {
                startList(p, c);
            }
            continue;  // a deeper item in another format stays text
        }
        const ListMarker marker = asLevelReads(format, *c.marker);
        if (numbered(marker.numbering)) {
            const int expected = fresh ? format.start : open->last[level] + 1;
            if (marker.number != expected) {
                if (level == 0) startList(p, c);
                continue;
            }
            open->last[level] = marker.number;
        }
        open->fresh[level] = false;
        if (c.hanging && format.hang == 0 && c.textLeft > c.markerLeft) format.hang = c.textLeft - c.markerLeft;
        open->hanging = open->hanging || c.hanging;
        open->members.push_back(p);
        out.items[p] = ListItem{open->list, static_cast<int>(level)};
    }
    close();
    // Lists that stay text, and the numbers of those kept.
    std::vector<std::size_t> renumbered(out.lists.size(), 0);
    std::vector<DocumentList> kept;
    for (std::size_t l = 0; l < out.lists.size(); ++l) {
        renumbered[l] = kept.size();
        if (keep[l]) kept.push_back(std::move(out.lists[l]));
    }
    for (std::optional<ListItem>& item : out.items) {
        if (!item) continue;
        if (!keep[item->list]) {
            item.reset();
        } else {
            item->list = renumbered[item->list];
        }
    }
    out.lists = std::move(kept);
    return out;
}

}  // namespace quillmark::flow
