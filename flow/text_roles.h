#pragma once
// What a tagged PDF's structure tree says the text of a paragraph is (records/writer_model.h:
// WriterTextRole): the role of its first text. Text of an untagged PDF has none.

#include "flow/page_structure.h"
#include "records/writer_model.h"

namespace quillmark::flow {

// The role of the paragraph's first run that holds more than spaces; null when it has none.
const WriterTextRole* leadingRole(const FlowParagraph& paragraph);

}  // namespace quillmark::flow
