#pragma once
// The text pass of the page layout: one forward sweep over a page's TextRuns that joins
// neighbouring characters into blocks, continues blocks on the next line of a paragraph, and
// emits one text record per block, top to bottom.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "settings/convert_settings.h"
#include "extract/page_content.h"
#include "layout/run_text_encoder.h"
#include "records/writer_model.h"

namespace quillmark {

// The character options as the text pass applies them, read from the settings once per page.
struct TextLayoutOptions {
    std::int32_t characterSpace = 100;  // largest step from one character to the next; 0: one block each
    bool inTextBoxes = true;            // Use Text Box is 1: the records carry the text box flag
    bool flowText = false;              // Use Text Box is 0: the writer sets the lines in paragraphs
    bool autoMerge = true;              // continue on the next line, allow a step to the left
    bool deleteLineBreaks = false;      // join merged lines with a space
    bool autoProcessSpaces = true;      // a space where the gap between characters is wide

    // Merging needs text boxes, and deleting line breaks needs merging.
    static TextLayoutOptions fromSettings(const ConvertSettings& settings);
};

// Builds the page's text blocks and fills their records from `cursor` on; returns the cursor after
// the last record filled.
std::size_t addTextBlocks(std::vector<WriterRecord>& records, std::size_t cursor, const PageContent& content,
                          float zoomScale, const TextLayoutOptions& options, const RunTextEncoder& encoder);

}  // namespace quillmark
