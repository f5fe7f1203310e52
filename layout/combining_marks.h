#pragma once
// Combining marks: vowel signs, viramas, diacritics and points that a font draws on, under or
// beside the letter before them. A PDF draws such a mark as a glyph of its own, often of no
// width and placed back over its letter, so the mark's origin lies at or before the end of the
// letter, by up to an em: the layout keeps it with that letter rather than taking the step back
// for a new block, and measures the next gap from the letter's end.

#include <string_view>

namespace quillmark {

bool isCombiningMark(char32_t c);

// Whether a drawn character's text begins with a combining mark: a mark, or a cluster such as a
// subscript consonant (a virama or coeng and its letter) that is drawn into the letter before it.
bool startsWithCombiningMark(std::u16string_view text);

}  // namespace quillmark
