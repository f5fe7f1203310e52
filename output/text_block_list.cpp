#include "output/text_block_list.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace quillmark {

void TextBlockList::add(TextBlock block) {
    if (flowText_) {
        auto sameY = std::find_if(blocks_.begin(), blocks_.end(),
                                  [&block](const TextBlock& other) { return other.y == block.y; });
        if (sameY != blocks_.end()) {
            sameY->text += ' ';
            sameY->text += block.text;
            return;
        }
    }
    auto greater = std::find_if(blocks_.begin(), blocks_.end(),
                                [&block](const TextBlock& other) { return other.y > block.y; });
    blocks_.insert(greater, std::move(block));
}

std::size_t TextBlockList::emit(std::vector<WriterRecord>& records, std::size_t cursor, std::int64_t maxLead) const {
    std::int64_t bottom = 0;
    for (const TextBlock& block : blocks_) {
        if (cursor >= records.size()) break;
        auto payload = std::make_unique<WriterTextBlock>();
        payload->x = block.x;
        payload->y = block.y;
        payload->colour = block.colour == 0x00FFFFFF ? 0 : block.colour;  // white text would vanish
        payload->flags = (block.bold != 0 ? kTextBold : 0) | (block.italic != 0 ? kTextItalic : 0) |
                         (inTextBoxes_ ? kTextInTextBox : 0);
        payload->width = block.width;
        payload->height = block.height;
        payload->fontSize = block.height;

        // Flowing text keeps its vertical position through empty lines above the block, each line
        // taken as the block's height plus a third.
        std::int64_t lead = 0;
        const std::int64_t h = block.height;
        if (flowText_ && bottom > 0 && h > 0) {
            lead = std::clamp<std::int64_t>((block.y - bottom) / (h + h / 3), 0, std::max<std::int64_t>(maxLead, 0));
        }
        payload->text.assign(static_cast<std::size_t>(lead), '\n');
        payload->text += block.text;
        payload->textLength = static_cast<std::int32_t>(payload->text.size());
        bottom = static_cast<std::int64_t>(block.y) + block.height;

        records[cursor].kind = kWriterTextBlock;
        records[cursor].payload = std::move(payload);
        ++cursor;
    }
    return cursor;
}

}  // namespace quillmark
