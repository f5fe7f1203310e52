/*
 * Judges a paragraph on its own: its written heading level, its text, and whether its shape lets
 * it be a heading. headingShapeOf walks the spans twice, since the longest run, against which the
 * second walk measures the others, is known only after the first. The shape it returns owns
 * nothing and must not outlive the spans its pointers lead to.
 */
#include "flow/headings.h"

#include <algorithm>
#include <cmath>

#include "platform/utf8.h"

namespace quillmark::flow {
namespace {

constexpr std::size_t kMostHeadingLines = 3;
constexpr std::size_t kMostHeadingCharacters = 150;

}  // namespace

int writtenHeadingLevel(const FlowParagraph& paragraph) {
    // outlineLevel counts from 0 and is negative where unset: 0 gives 1, and 8 gives 9, which the
    // clamp brings to 6.
    const int level = paragraph.outlineLevel >= 0 ? paragraph.outlineLevel + 1 : paragraph.headingLevel;
    return std::clamp(level, 0, kHeadingLevels);
}

std::string paragraphText(const FlowParagraph& paragraph) {
    std::string text;
    for (const FlowLine& line : paragraph.lines) {
        for (const LinePiece& piece : line.pieces) {
            // Spaces go between pieces, not spans, so a word split over two runs stays whole.
            if (!text.empty() && text.back() != ' ') text += ' ';
            for (const WriterTextSpan& span : piece.line->spans) text += span.text;
        }
    }
    return text;
}

std::optional<HeadingShape> headingShapeOf(const FlowParagraph& paragraph) {
    if (paragraph.lines.empty() || paragraph.lines.size() > kMostHeadingLines) return std::nullopt;
    HeadingShape shape;
    std::size_t letters = 0, longest = 0;
    for (const FlowLine& line : paragraph.lines) {
        if (line.pieces.size() != 1) return std::nullopt;
        const LinePiece& piece = line.pieces.front();
        for (const WriterTextSpan& span : piece.line->spans) {
            std::size_t characters = 0;
            for (std::size_t at = 0; at < span.text.size();) {
                const Utf8Step step = decodeUtf8(span.text, at);
                at += step.length;
                const char32_t c = step.codePoint;
                if (c == U' ' || c == 0xA0) continue;
                ++characters;
                // Digits and ASCII punctuation count as characters but not as letters.
                letters += (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x2000) ||
                           (c >= 0x3040 && c < 0xA000) || (c >= 0xAC00 && c < 0xD7B0);
            }
            shape.characters += characters;
            if (characters > longest) {
                longest = characters;
                shape.detail = piece.detail;
                shape.span = &span;
            }
        }
    }
    // "2.1 Results" has 7 letters in 10 characters and passes; "No. 12345" has 2 in 8 and fails.
    // The span is null where every run is blank.
    if (!shape.span || shape.characters > kMostHeadingCharacters || letters < 2 || letters * 2 < shape.characters) {
        return std::nullopt;
    }
    // One size and weight throughout (a word in italics may stand out).
    for (const FlowLine& line : paragraph.lines) {
        for (const WriterTextSpan& span : line.pieces.front().line->spans) {
            if (span.text.find_first_not_of(' ') == std::string::npos) continue;
            if (std::fabs(span.size - shape.span->size) > 0.05f * shape.span->size || span.bold != shape.span->bold) {
                return std::nullopt;
            }
        }
    }
    return shape;
}

}  // namespace quillmark::flow
