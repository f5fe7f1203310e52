#pragma once
// A text block: characters of one or more lines that the layout joins into one writer record.
// TextBlockBuilder gathers the block while the layout sweeps the page's runs; finish() turns it
// into a TextBlock in writer units.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "extract/page_content.h"

namespace quillmark {

// A finished block in writer units, with the style of its first run.
struct TextBlock {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string text;  // code page bytes, lines separated by single line feeds
    std::int32_t bold = 0;
    std::int32_t italic = 0;
    std::uint32_t colour = 0;
};

class TextBlockBuilder {
public:
    // Starts a block at its first run, whose position and style the block keeps.
    explicit TextBlockBuilder(const TextRun& first);

    // Appends one character's converted form, preceded by a space when the gap before it is wide.
    // Its advance widens the block; its size is averaged into the line height.
    void appendCharacter(const TextRun& run, std::string_view encoded, bool gapSpace);

    // Continues the block on the next line: a line feed (or a space when line breaks are deleted),
    // and the height of the line just ended added to the height accumulator.
    void breakLine(char separator, std::int32_t endedLineFontSize);

    std::int32_t firstX() const { return firstX_; }

    // The block in writer units, or nothing when no text was appended.
    std::optional<TextBlock> finish(float zoomScale) const;

private:
    std::string text_;
    std::int64_t advanceSum_ = 0;
    std::int64_t height_ = 0;  // the height accumulator: running average of the font sizes
    std::int32_t firstX_;
    std::int32_t firstY_;
    std::int32_t bold_;
    std::int32_t italic_;
    std::uint32_t colour_;
};

}  // namespace quillmark
