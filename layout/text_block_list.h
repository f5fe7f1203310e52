#pragma once
// The finished text blocks of one page, kept sorted top to bottom, and their writer records.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "layout/text_block.h"
#include "records/writer_model.h"

namespace quillmark {

class TextBlockList {
public:
    // inTextBoxes: the records carry the text box flag; otherwise the text flows (Use Text Box off)
    // and the writer sets it in paragraphs from the blocks' detail. Turned text is in a box either way.
    explicit TextBlockList(bool inTextBoxes) : inTextBoxes_(inTextBoxes) {}

    // Adds a block behind every block whose y is not greater.
    void add(TextBlock block);

    // Fills two records per block, top to bottom, from `cursor` on: the text block and its detail.
    // The array grows when the blocks need more records than it has left. Returns the cursor after
    // the last record filled.
    std::size_t emit(std::vector<WriterRecord>& records, std::size_t cursor) const;

    const std::vector<TextBlock>& blocks() const { return blocks_; }

private:
    bool inTextBoxes_;
    std::vector<TextBlock> blocks_;
};

}  // namespace quillmark
