#include "layout/text_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "layout/combining_marks.h"
#include "layout/text_block.h"
#include "layout/text_block_list.h"

namespace quillmark {
namespace {

const TextRun* textRunAt(const std::vector<PageItem>& items, std::size_t index) {
    return items[index].kind == kPageItemText ? items[index].text() : nullptr;
}

// Index of the first TextRun at or after `from`, or items.size().
std::size_t nextTextRun(const std::vector<PageItem>& items, std::size_t from) {
    while (from < items.size() && textRunAt(items, from) == nullptr) ++from;
    return from;
}

// The exact bold and italic values count: a name marker (1) and a descriptor flag (262144, 64)
// are different styles.
bool sameStyle(const TextRun& a, const TextRun& b) {
    return a.faceName == b.faceName && a.colour == b.colour && a.bold == b.bold && a.italic == b.italic &&
           a.fontSize == b.fontSize;
}

// Whether two characters run in the same direction: their precise angles agree within half a
// degree. (The whole-degree orientation can differ by a degree for the same direction, as the
// sign of a zero in the matrix decides how it rounds.)
bool sameDirection(const TextRun& a, const TextRun& b) {
    const double difference = std::fabs(geometryOf(a).angle - geometryOf(b).angle);
    return std::min(difference, 360.0 - difference) < 0.5;
}

// A gap wider than this many ems between two characters of a line ends the block: it separates
// table cells and columns, which keep their own place (in text boxes) or their own column or cell
// (where the text flows), rather than words. Word
// spaces, even in justified lines, stay below an em; the quad after a section number or between
// author names is about one em; cells of a tight table start at 1.15 to 1.4 em.
constexpr double kColumnGapEms = 1.2;

// Coordinates along a block's baseline (u) and across it (v, growing toward the following lines),
// for text at an angle in degrees counter-clockwise. Upright text: u = x, v = y.
class TextFrame {
public:
    explicit TextFrame(double degrees) {
        if (degrees != 0) {
            const double angle = degrees * 3.14159265358979323846 / 180.0;
            cos_ = std::cos(angle);
            sin_ = std::sin(angle);
        }
    }
    double u(const RunGeometry& g) const { return g.x * cos_ - g.y * sin_; }
    double v(const RunGeometry& g) const { return g.x * sin_ + g.y * cos_; }

private:
    double cos_ = 1;
    double sin_ = 0;
};

// The sweep state that outlives a block: the last character appended on this page.
class CharacterAppender {
public:
    CharacterAppender(const TextLayoutOptions& options, const RunTextEncoder& encoder,
                      const std::vector<DocumentLink>& links)
        : options_(options), encoder_(encoder), links_(links) {}

    // Appends the run to the block unless it repeats the last character at the same place (text
    // drawn twice for a bold effect counts once). A space goes before it when the gap from the
    // end of the last character is wider than 0.15 em, measured at full precision: the rounded
    // positions of small text alone can differ by that much.
    // Whether the run draws the last character again at (nearly) the same place: text drawn two
    // or four times with a small offset for a bold effect, or a shadow.
    bool repeats(const TextRun& run) const {
        const TextRun& last = *last_;
        if (run.text != last.text) return false;
        if (run.x == last.x && run.y == last.y) return true;
        const RunGeometry now = geometryOf(run);
        const RunGeometry before = geometryOf(last);
        const double near = 0.1 * std::max(before.size, 1.0);
        return std::fabs(now.x - before.x) < near && std::fabs(now.y - before.y) < near;
    }

    void append(TextBlockBuilder& block, const TextRun& run) {
        if (repeats(run)) return;
        const TextRun& last = *last_;
        const RunGeometry now = geometryOf(run);
        const RunGeometry before = geometryOf(last);
        const TextFrame frame(now.angle);
        // The gap runs from the end of the last letter: a combining mark drawn back over it
        // ends before the letter does.
        double end = frame.u(before) + before.advance;
        const bool mark = startsWithCombiningMark(last.text);
        if (mark && lastLetter_ && lastLetter_ != &kNothingYet) {
            const RunGeometry letter = geometryOf(*lastLetter_);
            end = std::max(end, frame.u(letter) + letter.advance);
        }
        const double gap = frame.u(now) - end;
        const bool wide = before.size > 0 && last.fontSize != 0 && gap > before.size * 0.15;
        last_ = &run;
        if (!startsWithCombiningMark(run.text)) lastLetter_ = &run;
        block.appendCharacter(run, encoder_.encode(run), options_.autoProcessSpaces && wide,
                              linkOfCharacter(now, links_));
    }

private:
    const TextLayoutOptions& options_;
    const RunTextEncoder& encoder_;
    const std::vector<DocumentLink>& links_;
    // The last character appended: all zeros at the start of the page, kept across blocks. The
    // page's items outlive the sweep, so the run is referred to rather than copied.
    static inline const TextRun kNothingYet{};
    const TextRun* last_ = &kNothingYet;
    const TextRun* lastLetter_ = &kNothingYet;  // the last character appended that is not a mark
};

}  // namespace

TextLayoutOptions TextLayoutOptions::fromSettings(const ConvertSettings& settings) {
    TextLayoutOptions options;
    options.characterSpace = settings.characterSpace;
    options.inTextBoxes = settings.useTextBox == 1;
    options.flowText = settings.useTextBox == 0;
    options.autoMerge = settings.autoMerge == 1 && !options.flowText;
    options.deleteLineBreaks = settings.delLineBreaks == 1 && options.autoMerge;
    options.autoProcessSpaces = settings.autoProcessSpaces == 1;
    return options;
}

std::size_t addTextBlocks(std::vector<WriterRecord>& records, std::size_t cursor, const PageContent& content,
                          float zoomScale, const TextLayoutOptions& options, const RunTextEncoder& encoder) {
    const std::vector<PageItem>& items = content.items;
    TextBlockList blocks(options.inTextBoxes);
    CharacterAppender appender(options, encoder, content.links);

    std::size_t i = 0;
    while (i < items.size()) {
        const TextRun* start = textRunAt(items, i);
        if (start == nullptr) {
            ++i;
            continue;
        }
        // Text at any angle is gathered the same way, in the frame of its baseline.
        const TextFrame frame(geometryOf(*start).angle);
        const double firstU = frame.u(geometryOf(*start));
        TextBlockBuilder block(*start);
        std::size_t r = i;
        for (;;) {
            const TextRun& run = *textRunAt(items, r);
            appender.append(block, run);
            if (options.characterSpace == 0) {
                i = r + 1;
                break;
            }
            const std::size_t q = nextTextRun(items, r + 1);
            i = q;  // where the sweep resumes if the block ends here
            if (q == items.size()) break;
            const TextRun& next = *textRunAt(items, q);
            if (!sameDirection(next, *start)) break;
            // A repeat of the last character belongs to it, wherever the geometry tests would put it.
            if (appender.repeats(next)) {
                r = q;
                continue;
            }

            const RunGeometry atRun = geometryOf(run);
            const RunGeometry atNext = geometryOf(next);
            const double du = frame.u(atNext) - frame.u(atRun);
            const double largerSize = std::max(atNext.size, atRun.size);
            // The next character goes on along the line: after this one, or back into the letters
            // before it when it is a combining mark placed there. A character of no width (a mark,
            // or a space some producers draw with none) leaves the next one at its own place: that
            // one still continues the line.
            const bool forward = du > 0 || (du > -largerSize && startsWithCombiningMark(next.text)) ||
                                 (du > -0.01 * largerSize && atRun.advance < 0.01 * largerSize);
            if (du > options.characterSpace || (!forward && !options.autoMerge)) break;

            // Top of each character's line box, from its baseline and size.
            const double topNext = frame.v(atNext) - atNext.size;
            const double topRun = frame.v(atRun) - atRun.size;
            // Same line: whatever its style, the character continues the block, unless a gap as
            // wide as a column's separates it from the block's text.
            if (std::fabs(topNext - topRun) < largerSize && forward) {
                const double gap = frame.u(atNext) - firstU - block.lineEnd();
                if (gap > kColumnGapEms * largerSize) break;
                r = q;
                continue;
            }
            // Next line of a paragraph: same style, less than two lines lower, flush with the block.
            if (options.autoMerge && sameStyle(next, run) && topNext - topRun < 2 * atRun.size &&
                std::fabs(frame.u(atNext) - firstU) < 1.0) {
                block.breakLine(options.deleteLineBreaks ? ' ' : '\n');
                r = q;
                continue;
            }
            break;
        }
        if (auto finished = block.finish(zoomScale)) blocks.add(std::move(*finished));
    }
    return blocks.emit(records, cursor);
}

}  // namespace quillmark
