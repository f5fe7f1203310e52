#pragma once
// Flowing pages built line by line for the flow tests, as the layout writes them.

#include <cstdint>
#include <memory>
#include <string>

#include "records/writer_model.h"

namespace quillmark::flow {

inline constexpr float kSize = 40;  // font size, writer units (about 11.6 pt)

// A flowing text block of one line with its detail, as the layout writes it.
inline void addLine(WriterPage& page, float x, float baseline, float width, const std::string& text,
                    float size = kSize, std::uint32_t flags = 0) {
    auto block = std::make_unique<WriterTextBlock>();
    block->x = static_cast<std::int32_t>(x);
    block->y = static_cast<std::int32_t>(baseline - size);
    block->width = static_cast<std::int32_t>(width);
    block->height = static_cast<std::int32_t>(size);
    block->flags = flags;
    block->text = text;
    block->textLength = static_cast<std::int32_t>(text.size());
    auto detail = std::make_unique<WriterTextDetail>();
    detail->faces.push_back({"Helvetica", FaceClass::Sans, {}});
    WriterTextLine line;
    line.x = x;
    line.baseline = baseline;
    line.width = width;
    WriterTextSpan span;
    span.size = size;
    span.text = text;
    line.spans.push_back(span);
    detail->lines.push_back(line);
    page.records.push_back(WriterRecord{kWriterTextBlock, std::move(block)});
    page.records.push_back(WriterRecord{kWriterTextDetail, std::move(detail)});
}

}  // namespace quillmark::flow
