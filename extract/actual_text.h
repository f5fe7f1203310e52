#pragma once
// Text a PDF gives for a run of glyphs: marked content with an /ActualText entry.
//
// Scripts that a font shapes (Devanagari, Khmer, Bengali, ...) draw glyphs that stand for several
// characters, or for none, and in an order other than the reading order: a vowel sign drawn before
// its consonant, a conjunct with no character of its own. A PDF maker that knows the text wraps
// such glyphs in a span whose ActualText is the text they stand for, in reading order. The glyphs'
// own mappings are then wrong or missing, so the span is captured as one character: the first
// glyph's facts (font, colour, size, baseline) over the whole width the glyphs cover, carrying the
// span's text. A span with empty text stands for no text (an ornament drawn with glyphs); a span
// that draws no glyph (around a picture) is dropped, as nothing places its text.

#include <optional>
#include <string>

#include "extract/character_capture.h"

namespace quillmark {

// A PDF text string (UTF-16BE or UTF-8 with its byte order mark, else PDFDocEncoding) as UTF-16.
std::u16string pdfTextStringToUtf16(const std::string& bytes);

class ActualTextSpan {
public:
    // Opens a span. A span inside a span is part of the outer one, whose text stands for both.
    void begin(std::u16string text);
    // Closes the innermost open span; the outermost returns the character that stands for its
    // glyphs, or nothing (no glyph drawn, or empty text). `invisible` tells whether that character
    // was drawn invisible (the text layer of a scan), as its first glyph was.
    std::optional<CharacterInput> end(bool& invisible);

    bool open() const { return depth_ > 0; }

    // Takes a glyph drawn while the span is open.
    void addGlyph(const CharacterInput& glyph, bool invisible);

private:
    int depth_ = 0;
    std::u16string text_;
    bool hasGlyph_ = false;
    bool invisible_ = false;
    CharacterInput first_;
    std::string fontName_;       // owned copy of first_.font->name
    double start_ = 0, end_ = 0;  // extent along the first glyph's advance, user space
};

}  // namespace quillmark
