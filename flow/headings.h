#pragma once
// Headings of flowing text: a short paragraph standing alone, set in one size and weight
// throughout. Whether it is a heading, and of which level, the document as a whole decides (the
// companion writers' first pass): it is set larger or bolder than the document's body text, and its
// level is the rank of its size among the document's headings.

#include <cstddef>
#include <optional>
#include <string>

#include "flow/page_structure.h"
#include "records/writer_model.h"

namespace quillmark::flow {

// The levels of headings a document has: Heading 1 to Heading 6.
constexpr int kHeadingLevels = 6;

// The run that sets a paragraph that may be a heading, and the characters of its text.
struct HeadingShape {
    const WriterTextDetail* detail = nullptr;
    const WriterTextSpan* span = nullptr;  // its longest run: every other is of its size and weight
    std::size_t characters = 0;
};

// A paragraph of at most three lines, each of one piece, at most 150 characters with letters
// making up a good part of them, every run of one size and weight; nothing for any other.
std::optional<HeadingShape> headingShapeOf(const FlowParagraph& paragraph);

// The paragraph's text, its lines joined by spaces.
std::string paragraphText(const FlowParagraph& paragraph);

}  // namespace quillmark::flow
