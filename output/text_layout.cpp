#include "output/text_layout.h"

#include <algorithm>
#include <cstdlib>

#include "output/text_block.h"
#include "output/text_block_list.h"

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

// Top of a character's line box, from its baseline and size.
std::int64_t lineTop(const TextRun& run) { return static_cast<std::int64_t>(run.y) - run.fontSize + 2; }

// The sweep state that outlives a block: the last character appended on this page.
class CharacterAppender {
public:
    CharacterAppender(const TextLayoutOptions& options, const RunTextEncoder& encoder)
        : options_(options), encoder_(encoder) {}

    // Appends the run to the block unless it repeats the last character at the same place (text
    // drawn twice for a bold effect counts once).
    void append(TextBlockBuilder& block, const TextRun& run) {
        const TextRun& last = *last_;
        if (run.x == last.x && run.y == last.y && run.text == last.text) return;
        const std::int64_t gap = static_cast<std::int64_t>(run.x) - last.x - last.advance;
        const bool wide = last.fontSize != 0 && static_cast<double>(gap) > last.fontSize * 0.15;
        last_ = &run;
        block.appendCharacter(run, encoder_.encode(run), options_.autoProcessSpaces && wide);
    }

private:
    const TextLayoutOptions& options_;
    const RunTextEncoder& encoder_;
    // The last character appended: all zeros at the start of the page, kept across blocks. The
    // page's items outlive the sweep, so the run is referred to rather than copied.
    static inline const TextRun kNothingYet{};
    const TextRun* last_ = &kNothingYet;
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
                          float zoomScale, const TextLayoutOptions& options, const RunTextEncoder& encoder,
                          std::int64_t maxLead) {
    const std::vector<PageItem>& items = content.items;
    TextBlockList blocks(options.flowText, options.inTextBoxes);
    CharacterAppender appender(options, encoder);

    std::size_t i = 0;
    while (i < items.size()) {
        const TextRun* start = textRunAt(items, i);
        if (start == nullptr || start->orientation != 0) {  // rotated and vertical text is left out
            ++i;
            continue;
        }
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
            if (next.orientation != 0) break;

            const std::int64_t dx = static_cast<std::int64_t>(next.x) - run.x;
            if (dx > options.characterSpace || (dx <= 0 && !options.autoMerge)) break;

            const std::int64_t topNext = lineTop(next);
            const std::int64_t topRun = lineTop(run);
            const std::int64_t largerSize = std::max(next.fontSize, run.fontSize);
            // Same line: whatever its style, the character continues the block, which keeps the
            // style of its first run.
            if (std::llabs(topNext - topRun) < largerSize && next.x > run.x) {
                r = q;
                continue;
            }
            // Next line of a paragraph: same style, less than two lines lower, flush with the block.
            if (options.autoMerge && sameStyle(next, run) && topNext - topRun < 2 * static_cast<std::int64_t>(run.fontSize) &&
                next.x == block.firstX()) {
                block.breakLine(options.deleteLineBreaks ? ' ' : '\n', run.fontSize);
                r = q;
                continue;
            }
            break;
        }
        if (auto finished = block.finish(zoomScale)) blocks.add(std::move(*finished));
    }
    return blocks.emit(records, cursor, maxLead);
}

}  // namespace quillmark
