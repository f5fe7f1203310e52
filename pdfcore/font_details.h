#pragma once
// Font facts the capture device needs beyond the drawing callbacks: the writing mode, the
// Windows character set some producers store in Type 0 fonts under the key "WinCharSet", and the
// face's PANOSE classification.

#include <array>
#include <cstdint>
#include <string_view>

class GfxFont;
class XRef;

namespace quillmark {

// The ten bytes of a PANOSE classification; all zero where none is known (PANOSE's "any").
using Panose = std::array<std::uint8_t, 10>;

// The font's PANOSE: from its descriptor's /Style /Panose (twelve bytes, the first two the
// family class), else from the OS/2 table of its embedded TrueType or OpenType program.
Panose fontPanose(const GfxFont* font, XRef* xref);

// The PANOSE of the OS/2 table of a TrueType or OpenType font program; all zero when the program
// has no such table or is cut short.
Panose panoseOfFontProgram(std::string_view program);

// 1 for a Type 0 font whose CMap writes vertically, 0 otherwise (and for every simple font).
int writingMode(const GfxFont* font);

// For a Type 0 font, the integer "WinCharSet" of its descendant font dictionary (after following
// a reference); 1 in every other case.
int windowsCharset(const GfxFont* font, XRef* xref);

}  // namespace quillmark
