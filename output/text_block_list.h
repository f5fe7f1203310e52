#pragma once
// The finished text blocks of one page, kept sorted top to bottom, and their writer records.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "output/text_block.h"
#include "output/writer_model.h"

namespace quillmark {

class TextBlockList {
public:
    // flowText: the blocks flow down the page instead of sitting in text boxes (Use Text Box off).
    // Then blocks on exactly the same y are joined and each block is preceded by line feeds that
    // stand for the vertical space above it. inTextBoxes: the records carry the text box flag.
    TextBlockList(bool flowText, bool inTextBoxes) : flowText_(flowText), inTextBoxes_(inTextBoxes) {}

    // Adds a block: joined to the first block of equal y when the text flows, otherwise inserted
    // behind every block whose y is not greater.
    void add(TextBlock block);

    // Fills two records per block, top to bottom, from `cursor` on: the text block and its detail.
    // The array grows when the blocks need more records than it has left. Returns the cursor after
    // the last record filled. maxLead bounds the line feeds before one block (text placed far
    // below the page in a damaged file must not cost gigabytes).
    std::size_t emit(std::vector<WriterRecord>& records, std::size_t cursor, std::int64_t maxLead) const;

    const std::vector<TextBlock>& blocks() const { return blocks_; }

private:
    bool flowText_;
    bool inTextBoxes_;
    std::vector<TextBlock> blocks_;
};

}  // namespace quillmark
