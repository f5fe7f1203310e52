#pragma once
// The outline levels of a page's paragraphs: where an entry of the PDF's outline leads to the page
// and a paragraph there reads as its title, that paragraph has the entry's level in the outline
// (its depth less one), so the word processor's navigation and tables of contents find it.

#include <string>
#include <string_view>

#include "flow/page_structure.h"
#include "records/writer_model.h"

namespace quillmark::flow {

// Sets the outline level of the paragraphs the page's outline entries lead to. Of the paragraphs
// that read as an entry's title, the one whose first line lies nearest below the entry's
// destination takes it; a paragraph takes one entry at most.
void markOutlineLevels(const WriterPage& page, PageStructure& structure);

// A text as the comparison of titles sees it: letters and digits only (other ASCII characters
// left out, letters in lower case; characters beyond ASCII kept as they are).
std::string titleKey(std::string_view text);

// Whether a paragraph's text reads as an outline entry's title: their keys are equal, or equal once
// a section number before either is left out ("2.1 Results" for "Results").
bool readsAsTitle(std::string_view paragraphText, std::string_view title);

}  // namespace quillmark::flow
