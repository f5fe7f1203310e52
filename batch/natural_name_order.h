#pragma once
// The order a file manager shows names in: a run of digits counts as the number it spells, so "f2"
// comes before "f10", and letters count without regard to case, so "a" comes before "B".

#include <string_view>

namespace quillmark {

// Negative, zero or positive as a sorts before, like or after b.
//
// A name is read as a sequence of runs of digits and single other bytes. Two runs of digits
// compare by value: leading zeros do not count, and a run of any length compares without being
// converted to an integer, so no run is too long. Anything else compares byte by byte with ASCII
// letters folded to lower case, a run of digits standing where its first digit would (after
// ' ', '-', '.', before '_' and the letters). Bytes beyond ASCII, the UTF-8 sequences of other
// letters, compare by value, which keeps them in code point order. Of two names alike up to the
// end of one, the shorter comes first.
//
// Names alike by these rules ("a.pdf" and "A.pdf", "file 1.pdf" and "file 01.pdf") are ordered by
// their bytes ("A.pdf", "file 01.pdf" first), so only equal names compare equal and an order
// never depends on the order the names were met in.
int compareNaturalNames(std::string_view a, std::string_view b);

// compareNaturalNames(a, b) < 0, for sorting.
bool naturalNameLess(std::string_view a, std::string_view b);

}  // namespace quillmark
