#include "output/text_block.h"

#include "output/writer_units.h"

namespace quillmark {

TextBlockBuilder::TextBlockBuilder(const TextRun& first)
    : firstX_(first.x), firstY_(first.y), bold_(first.bold), italic_(first.italic), colour_(first.colour) {}

void TextBlockBuilder::appendCharacter(const TextRun& run, std::string_view encoded, bool gapSpace) {
    if (gapSpace) text_ += ' ';
    text_ += encoded;
    advanceSum_ += run.advance;
    height_ = height_ == 0 ? run.fontSize : (height_ + run.fontSize) / 2;
}

void TextBlockBuilder::breakLine(char separator, std::int32_t endedLineFontSize) {
    text_ += separator;
    height_ += endedLineFontSize;
}

std::optional<TextBlock> TextBlockBuilder::finish(float zoomScale) const {
    if (text_.empty()) return std::nullopt;
    TextBlock block;
    // The block's top lies one and a half line heights above the first baseline; its left edge a
    // third of the line height right of the first character.
    block.x = scaleTruncated(firstX_ + height_ / 3, zoomScale);
    block.y = truncateToInt32((static_cast<double>(firstY_) - 1.5 * static_cast<double>(height_)) *
                              static_cast<double>(zoomScale));
    block.width = scaleTruncated(advanceSum_ + 10, zoomScale);
    block.height = scaleTruncated(height_, zoomScale);
    block.text = text_;
    block.bold = bold_;
    block.italic = italic_;
    block.colour = colour_;
    return block;
}

}  // namespace quillmark
