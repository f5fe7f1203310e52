/*
 * Keeps a page's text blocks in order of y and turns them into writer records. Adding a block
 * either merges it into one at the same height, when text flows, or inserts it at its sorted
 * place. Emitting walks that order once, so the space above a flowing block can be measured from
 * the one before.
 */
#include "output/text_block_list.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace quillmark {
namespace {

// Appends the spans of every line of `from` to the last line of `to`, after a space.
void joinDetail(WriterTextDetail& to, const WriterTextDetail& from) {
    if (to.lines.empty() || from.lines.empty()) return;
    WriterTextLine& last = to.lines.back();
    if (!last.spans.empty()) last.spans.back().text += ' ';
    for (const WriterTextLine& line : from.lines) {
        for (const WriterTextSpan& span : line.spans) {
            WriterTextSpan moved = span;
            // A face number counts within its own detail, so it is mapped to the face list of
            // `to`, which gains the face when it is missing.
            const WriterFace& face = from.faces[span.face];
            auto found = std::find_if(to.faces.begin(), to.faces.end(), [&face](const WriterFace& f) {
                return f.family == face.family && f.faceClass == face.faceClass;
            });
            if (found == to.faces.end()) found = to.faces.insert(to.faces.end(), face);
            moved.face = static_cast<std::uint16_t>(found - to.faces.begin());
            last.spans.push_back(std::move(moved));
        }
    }
    const WriterTextLine& end = from.lines.back();
    // Measured from the line's own left edge: with last.x 10, end.x 100 and end.width 30 the line
    // becomes at least 120 wide.
    last.width = std::max(last.width, end.x + end.width - last.x);
}

// Turned text cannot flow: it keeps its place in a turned box whether the text flows or not.
bool turned(const TextBlock& block) {
    // An angle just below a full turn is upright too: 359.97 is 0.03 from 360.
    return std::fabs(block.detail.angle) > 0.05 && std::fabs(block.detail.angle - 360) > 0.05;
}

}  // namespace

void TextBlockList::add(TextBlock block) {
    if (flowText_ && !turned(block)) {
        auto sameY = std::find_if(blocks_.begin(), blocks_.end(), [&block](const TextBlock& other) {
            return other.y == block.y && !turned(other);
        });
        if (sameY != blocks_.end()) {
            sameY->text += ' ';
            sameY->text += block.text;
            joinDetail(sameY->detail, block.detail);
            return;
        }
    }
    // Looking for a strictly greater y keeps blocks of equal y in the order they were added.
    auto greater = std::find_if(blocks_.begin(), blocks_.end(),
                                [&block](const TextBlock& other) { return other.y > block.y; });
    blocks_.insert(greater, std::move(block));
}

std::size_t TextBlockList::emit(std::vector<WriterRecord>& records, std::size_t cursor, std::int64_t maxLead) const {
    std::int64_t bottom = 0;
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

        // Flowing text keeps its vertical position through empty lines above the block, each line
        // taken as the block's height plus a third.
        std::int64_t lead = 0;
        const std::int64_t h = block.height;
        const bool flows = flowText_ && !turned(block);
        if (flows && bottom > 0 && h > 0) {
            // With a height of 12 a line takes 12 + 4 = 16, so a gap of 50 gives 3 line feeds; an
            // overlap gives none. A negative maxLead is raised to 0 because clamp needs its limits
            // in order.
            lead = std::clamp<std::int64_t>((block.y - bottom) / (h + h / 3), 0, std::max<std::int64_t>(maxLead, 0));
        }
        payload->text.assign(static_cast<std::size_t>(lead), '\n');
        payload->text += block.text;
        payload->textLength = static_cast<std::int32_t>(payload->text.size());
        // A turned block amid flowing text leaves this alone, so the next flowing block measures
        // from the last flowing one.
        if (flows || !flowText_) bottom = static_cast<std::int64_t>(block.y) + block.height;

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
