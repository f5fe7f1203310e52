#pragma once
// Font facts the capture device needs beyond the drawing callbacks: the writing mode and the
// Windows character set some producers store in Type 0 fonts under the key "WinCharSet".

class GfxFont;
class XRef;

namespace quillmark {

// 1 for a Type 0 font whose CMap writes vertically, 0 otherwise (and for every simple font).
int writingMode(const GfxFont* font);

// For a Type 0 font, the integer "WinCharSet" of its descendant font dictionary (after following
// a reference); 1 in every other case.
int windowsCharset(const GfxFont* font, XRef* xref);

}  // namespace quillmark
