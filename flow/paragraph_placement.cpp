#include "flow/paragraph_placement.h"

#include <algorithm>
#include <cmath>

#include "records/word_units.h"

namespace quillmark::flow {
namespace {

// A little room beyond the right edge of the text, so that a line as long as in the PDF is not
// wrapped by rounding; too little for another word to fit.
constexpr std::int64_t kRightSlackTwips = 40;
// How long a line that runs on into the next is set, as a share of its length in the PDF.
constexpr double kRunOnShare = 0.985;
// Room kept below the last line of a page for the word processor's rounding.
constexpr std::int64_t kFootRoomTwips = 30;

bool endsWithSpace(const WriterTextLine& line) {
    return !line.spans.empty() && !line.spans.back().text.empty() && line.spans.back().text.back() == ' ';
}

}  // namespace

FlowMargins flowMargins(const PageStructure& structure, std::int64_t width) {
    return {std::clamp<std::int64_t>(unitsToTwips(structure.textLeft), 0, width / 2),
            std::clamp<std::int64_t>(width - unitsToTwips(structure.textRight) - kRightSlackTwips, 0, width / 2)};
}

WriterTextLine withoutFinalHyphen(const WriterTextLine& line) {
    WriterTextLine cut = line;
    for (auto span = cut.spans.rbegin(); span != cut.spans.rend(); ++span) {
        std::string& text = span->text;
        while (!text.empty() && text.back() == ' ') text.pop_back();
        if (text.empty()) continue;
        std::size_t at = text.size() - 1;
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
        text.erase(at);
        break;
    }
    return cut;
}

ParagraphPlacement placeParagraph(const FlowParagraph& paragraph, double ascentShare, std::int64_t columnLeft,
                                  std::int64_t columnRight, std::int64_t cursor, const FlowParagraph* next,
                                  std::int64_t pageHeight) {
    ParagraphPlacement placed;
    const FlowLine& first = paragraph.lines.front();
    // A line of its own is as high as the way to the next paragraph's first line, where that is
    // less than its face's height: lines set close stay close.
    float lineSpacing = paragraph.lineSpacing;
    if (paragraph.lines.size() == 1 && next) {
        const float pitch = next->lines.front().baseline - first.baseline;
        if (pitch > 0) lineSpacing = std::min(lineSpacing, std::max(pitch, 0.7f * first.size));
    }
    std::int64_t spacing = std::max<std::int64_t>(unitsToTwips(lineSpacing), 20);
    const auto lineCount = static_cast<std::int64_t>(paragraph.lines.size());
    // Lines the page shows stay on it: where the text above leaves too little room at the foot of
    // the page, they are set closer.
    if (pageHeight > 0) {
        const std::int64_t room = pageHeight - kFootRoomTwips - cursor;
        if (spacing * lineCount > room) spacing = std::max<std::int64_t>(room / lineCount, 20);
    }
    std::int64_t top = unitsToTwips(first.baseline) - std::llround(ascentShare * static_cast<double>(spacing));
    // Text at the foot of the page (a running foot near the edge) must not reach past it, or the
    // word processor would move it to a page of its own.
    const std::int64_t height = spacing * lineCount;
    if (pageHeight > 0) top = std::min(top, pageHeight - kFootRoomTwips - height);
    placed.spacing = spacing;
    placed.before = std::max<std::int64_t>(top - cursor, 0);
    placed.end = std::max(top, cursor) + height;
    placed.alignment = paragraph.alignment;

    switch (paragraph.alignment) {
    case Alignment::Justified:
    case Alignment::Left:
        placed.leftIndent = std::max<std::int64_t>(unitsToTwips(paragraph.left) - columnLeft, 0);
        placed.firstIndent =
            std::max<std::int64_t>(unitsToTwips(paragraph.firstLeft) - columnLeft, 0) - placed.leftIndent;
        // Lines that run on wrap where the PDF's do: at the right edge of the paragraph's lines,
        // with a third of an em to spare for the word processor's rounding of scaled glyphs, too
        // little for another word.
        if (paragraph.lines.size() > 1) {
            const std::int64_t spare = unitsToTwips(0.35 * first.size);
            placed.rightIndent = std::max<std::int64_t>(columnRight - unitsToTwips(paragraph.right) - spare, 0);
        }
        break;
    case Alignment::Centre: {
        const std::int64_t centre = unitsToTwips((first.left + first.right) / 2);
        const std::int64_t half = std::max<std::int64_t>(std::min(centre - columnLeft, columnRight - centre), 20);
        placed.leftIndent = std::max<std::int64_t>(centre - half - columnLeft, 0);
        placed.rightIndent = std::max<std::int64_t>(columnRight - centre - half, 0);
        // A line within half an em of the column's centre is centred on the column, without
        // indents, so it stays centred when edited.
        if (std::llabs(placed.leftIndent - placed.rightIndent) <= unitsToTwips(first.size)) {
            placed.leftIndent = placed.rightIndent = 0;
        }
        break;
    }
    case Alignment::Right:
        placed.rightIndent = std::max<std::int64_t>(columnRight - unitsToTwips(first.right), 0);
        break;
    }
    // A line of pieces apart keeps them apart with tabs.
    if (paragraph.lines.size() == 1 && first.pieces.size() > 1 && paragraph.alignment != Alignment::Centre &&
        paragraph.alignment != Alignment::Right) {
        for (std::size_t p = 1; p < first.pieces.size(); ++p) {
            placed.tabStops.push_back(std::max<std::int64_t>(unitsToTwips(first.pieces[p].left) - columnLeft, 0));
        }
    }
    // Each line as long as in the PDF, and no longer than the room it has, so that a line running
    // off the page does not wrap onto lines the page has no room for. A line that runs on into the
    // next is set a little shorter still: the word processor's rounding of scaled glyphs must not
    // push its last word on, and justification spreads it to the edge again.
    for (std::size_t i = 0; i < paragraph.lines.size(); ++i) {
        const FlowLine& line = paragraph.lines[i];
        const bool joined = i < paragraph.hyphenJoined.size() && paragraph.hyphenJoined[i];
        for (std::size_t p = 0; p < line.pieces.size(); ++p) {
            const bool last = p + 1 == line.pieces.size();
            const std::int64_t start = std::max(unitsToTwips(line.pieces[p].left), columnLeft + placed.leftIndent);
            PlacedPiece piece;
            piece.piece = &line.pieces[p];
            piece.tabBefore = p > 0;
            piece.cutHyphen = joined && last;
            piece.room = last ? columnRight - placed.rightIndent - start : 0;
            piece.share = paragraph.lines.size() > 1 && i + 1 < paragraph.lines.size() ? kRunOnShare : 1.0;
            piece.spaceAfter =
                last && i + 1 < paragraph.lines.size() && !joined && !endsWithSpace(*line.pieces.back().line);
            placed.pieces.push_back(piece);
        }
    }
    return placed;
}

}  // namespace quillmark::flow
