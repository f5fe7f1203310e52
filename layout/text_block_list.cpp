/*
 * Keeps a page's finished blocks ordered by their top as they arrive and turns each one into two
 * adjacent writer records. Because add() does the sorting, emit() only walks the list and copies,
 * leaving the blocks in place.
 */
#include "layout/text_block_list.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace quillmark {
namespace {

// Turned text cannot flow: it keeps its place in a turned box whether the text flows or not.
bool turned(const TextBlock& block) {
    // An angle just short of a full circle is upright too: 359.98 lies 0.02 from 360, so it does
    // not count as turned, while 90 does.
    return std::fabs(block.detail.angle) > 0.05 && std::fabs(block.detail.angle - 360) > 0.05;
}

}  // namespace

void TextBlockList::add(TextBlock block) {
    // Blocks on the same y keep their order of arrival: a second 30 added to 10, 30, 50 stops at
    // 50 and goes in before it.
    auto greater = std::find_if(blocks_.begin(), blocks_.end(),
                                [&block](const TextBlock& other) { return other.y > block.y; });
    blocks_.insert(greater, std::move(block));
}

std::size_t TextBlockList::emit(std::vector<WriterRecord>& records, std::size_t cursor) const {
    for (const TextBlock& block : blocks_) {
        if (cursor + 2 > records.size()) records.resize(cursor + 2);
        auto payload = std::make_unique<WriterTextBlock>();
        payload->x = block.x;
        payload->y = block.y;
        payload->colour = block.colour;
        payload->flags = (block.bold != 0 ? kTextBold : 0) | (block.italic != 0 ? kTextItalic : 0) |
                         (inTextBoxes_ || turned(block) ? kTextInTextBox : 0);
        payload->width = block.width;
        payload->height = block.height;
        payload->fontSize = block.height;

        payload->text = block.text;
        payload->textLength = static_cast<std::int32_t>(payload->text.size());

        records[cursor].kind = kWriterTextBlock;
        records[cursor].payload = std::move(payload);
        ++cursor;
        records[cursor].kind = kWriterTextDetail;
        records[cursor].payload = std::make_unique<WriterTextDetail>(block.detail);
        ++cursor;
    }
    return cursor;
}

}  // namespace quillmark
