#pragma once
// The document's styles and lists in WordprocessingML: the style part (defaults, Normal from the
// body text, Heading 1 to 6 with their outline levels, List Paragraph, Header, Footer, Table Grid)
// and the numbering part (an abstract numbering and a numbering instance per list), and the run
// properties that say how a run looks or differs from its style.

#include <string>
#include <vector>

#include "companion/document_styles.h"
#include "flow/lists.h"

namespace quillmark::docx {

// Appends the properties of `look` that `say` names, and `fitting` (character spacing and
// scaling), as the inside of a w:rPr.
void appendLookProperties(std::string& out, const companion::TextLook& look, const companion::LookDifference& say,
                          const std::string& fitting);

std::string stylesPart(const companion::DocumentStyles& styles);
std::string numberingPart(const std::vector<flow::DocumentList>& lists);

// The numbering instance of the document's n-th list (counted from 0).
int numberingId(std::size_t list);

}  // namespace quillmark::docx
