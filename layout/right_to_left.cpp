/*
 * Splits a drawn line into clusters, a character with the marks drawn after it, and gives them a
 * direction taken from their code points. Stretches bounded by right-to-left letters are then
 * reversed cluster by cluster, and the numbers inside are reversed a second time so that their
 * digits read forwards again. The characters are moved out of the caller's vector into the
 * clusters, so both ways out of the function have to move them back.
 */
#include "layout/right_to_left.h"

#include <algorithm>

#include "layout/combining_marks.h"
#include "platform/utf8.h"

namespace quillmark {
namespace {

// Mark is an answer of directionOf only: clustering attaches a mark to the cluster before it, or
// files it as Neutral at the start of a line.
enum class Direction { LeftToRight, RightToLeft, Number, Neutral, Mark };

// The digit tests must come first, because both digit blocks lie inside the 0590 to 08FF range.
// Taken for letters, they would stay reversed with the words around them.
bool isRightToLeftLetter(char32_t c) {
    if (c >= 0x0660 && c <= 0x0669) return false;  // Arabic-Indic digits
    if (c >= 0x06F0 && c <= 0x06F9) return false;  // Eastern Arabic-Indic digits
    return (c >= 0x0590 && c <= 0x08FF) ||         // Hebrew, Arabic, Syriac, Thaana, NKo, Samaritan, ...
           (c >= 0xFB1D && c <= 0xFDFF) ||         // Hebrew and Arabic presentation forms A
           (c >= 0xFE70 && c <= 0xFEFE) ||         // Arabic presentation forms B
           (c >= 0x10800 && c <= 0x10FFF) ||       // historic right-to-left scripts
           (c >= 0x1E800 && c <= 0x1EFFF);         // Mende Kikakui, Adlam, Arabic mathematical letters
}

bool isDigit(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
}

// Letters of any other script, as far as a line needs to tell them from neutrals.
bool isLeftToRightLetter(char32_t c) {
    if (c < 0x80) return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
    if (c == 0x00AA || c == 0x00B5 || c == 0x00BA) return true;
    // The multiplication and division signs sit among the Latin letters but stay neutral, so they
    // do not end a right-to-left stretch.
    if (c >= 0x00C0 && c <= 0x024F) return c != 0x00D7 && c != 0x00F7;
    if (c >= 0x0370 && c <= 0x058F) return true;  // Greek, Cyrillic, Armenian
    if (c >= 0x0900 && c <= 0x1FFF) return true;  // Indic, South-East Asian, Georgian, Hangul Jamo, ...
    if (c >= 0x2E80 && c <= 0xD7FF) return true;  // CJK, kana, Hangul
    if (c >= 0xF900 && c <= 0xFAFF) return true;
    if (c >= 0xFF21 && c <= 0xFF5A) return true;  // full-width Latin
    return c >= 0x10000 && !isRightToLeftLetter(c);
}

// The first code point that is a letter or a digit decides, and neutrals before it are passed
// over: "(a" is LeftToRight, "1a" is Number. The test for empty text must precede all_of, which is
// true for an empty range and would report a Mark.
Direction directionOf(const std::string& text) {
    const std::vector<char32_t> codePoints = utf8CodePoints(text);
    if (codePoints.empty()) return Direction::Neutral;
    if (std::all_of(codePoints.begin(), codePoints.end(), isCombiningMark)) return Direction::Mark;
    for (char32_t c : codePoints) {
        if (isRightToLeftLetter(c)) return Direction::RightToLeft;
        if (isLeftToRightLetter(c)) return Direction::LeftToRight;
        if (isDigit(c)) return Direction::Number;
    }
    return Direction::Neutral;
}

// Separators that stay inside a number: 1,000.5  12:30  1/2.
bool isNumberSeparator(const std::string& text) {
    return text == "." || text == "," || text == ":" || text == "/";
}

// Works byte by byte, which is sound in UTF-8 because ASCII values do not occur inside longer
// sequences. The guillemets take two bytes and are swapped only when they are the whole text.
void mirrorBrackets(std::string& text) {
    static constexpr std::pair<char, char> kPairs[] = {{'(', ')'}, {'[', ']'}, {'{', '}'}, {'<', '>'}};
    for (char& c : text) {
        for (const auto& [open, close] : kPairs) {
            if (c == open) {
                c = close;
                // Without this break the next test would see the new value and swap it straight
                // back.
                break;
            }
            if (c == close) {
                c = open;
                break;
            }
        }
    }
    static const std::string kLeftGuillemet = "\u00AB";
    static const std::string kRightGuillemet = "\u00BB";
    if (text == kLeftGuillemet) {
        text = kRightGuillemet;
    } else if (text == kRightGuillemet) {
        text = kLeftGuillemet;
    }
}

// Reversing whole clusters keeps a letter's marks behind it; reversing single characters would put
// them in front.
struct Cluster {
    std::vector<DrawnCharacter> characters;  // a character and the marks drawn after it
    Direction direction = Direction::Neutral;
};

// Reverses the stretch [first, last] and turns its numbers back round.
void reverseStretch(std::vector<Cluster>& clusters, std::size_t first, std::size_t last) {
    std::reverse(clusters.begin() + static_cast<std::ptrdiff_t>(first),
                 clusters.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    for (std::size_t i = first; i <= last; ++i) {
        if (clusters[i].direction == Direction::Neutral) {
            for (DrawnCharacter& character : clusters[i].characters) mirrorBrackets(character.text);
        }
    }
    std::size_t i = first;
    while (i <= last) {
        if (clusters[i].direction != Direction::Number) {
            ++i;
            continue;
        }
        // After the reversal 1,000 stands as 000,1. The number grows over digits and over a lone
        // separator with a digit on both sides, so all five clusters are turned back together; a
        // separator at either end stays outside.
        std::size_t end = i;
        while (end + 1 <= last) {
            if (clusters[end + 1].direction == Direction::Number) {
                ++end;
            } else if (end + 2 <= last && clusters[end + 2].direction == Direction::Number &&
                       clusters[end + 1].characters.size() == 1 &&
                       isNumberSeparator(clusters[end + 1].characters.front().text)) {
                end += 2;
            } else {
                break;
            }
        }
        std::reverse(clusters.begin() + static_cast<std::ptrdiff_t>(i),
                     clusters.begin() + static_cast<std::ptrdiff_t>(end) + 1);
        // Neutrals inside the number were mirrored with the rest of the stretch, so this second
        // mirroring restores them.
        for (std::size_t k = i; k <= end; ++k) {
            if (clusters[k].direction == Direction::Neutral) {
                for (DrawnCharacter& character : clusters[k].characters) mirrorBrackets(character.text);
            }
        }
        i = end + 1;
    }
}

}  // namespace

bool putRightToLeftInReadingOrder(std::vector<DrawnCharacter>& line) {
    std::vector<Cluster> clusters;
    bool anyRightToLeft = false;
    for (DrawnCharacter& character : line) {
        const Direction direction = directionOf(character.text);
        if (direction == Direction::Mark && !clusters.empty()) {
            clusters.back().characters.push_back(std::move(character));
            continue;
        }
        anyRightToLeft = anyRightToLeft || direction == Direction::RightToLeft;
        Cluster cluster;
        cluster.direction = direction == Direction::Mark ? Direction::Neutral : direction;
        cluster.characters.push_back(std::move(character));
        clusters.push_back(std::move(cluster));
    }
    // The characters already sit in the clusters, so the line has to be refilled even though its
    // order does not change.
    if (!anyRightToLeft) {
        line.clear();
        for (Cluster& cluster : clusters) {
            for (DrawnCharacter& character : cluster.characters) line.push_back(std::move(character));
        }
        return false;
    }

    // Stretches run from a right-to-left letter to the last one before a left-to-right letter.
    std::size_t i = 0;
    while (i < clusters.size()) {
        if (clusters[i].direction != Direction::RightToLeft) {
            ++i;
            continue;
        }
        // Only a right-to-left letter moves the end, so trailing punctuation and numbers keep
        // their place. With R for right-to-left letters, R3 R2 1 2 R1 . b becomes R1 1 2 R2 R3 .
        // b.
        std::size_t last = i;
        for (std::size_t k = i + 1; k < clusters.size(); ++k) {
            if (clusters[k].direction == Direction::LeftToRight) break;
            if (clusters[k].direction == Direction::RightToLeft) last = k;
        }
        reverseStretch(clusters, i, last);
        i = last + 1;
    }

    line.clear();
    for (Cluster& cluster : clusters) {
        for (DrawnCharacter& character : cluster.characters) line.push_back(std::move(character));
    }
    return true;
}

}  // namespace quillmark
