#include "extract/actual_text.h"

#include <UTF.h>
#include <goo/gmem.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quillmark {

std::u16string pdfTextStringToUtf16(const std::string& bytes) {
    Unicode* values = nullptr;
    const int count = TextStringToUCS4(bytes, &values);
    std::u16string text;
    text.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        Unicode value = values[i];
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) value = 0xFFFD;
        if (value > 0xFFFF) {
            value -= 0x10000;
            text.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
        } else {
            text.push_back(static_cast<char16_t>(value));
        }
    }
    gfree(values);
    return text;
}

void ActualTextSpan::begin(std::u16string text) {
    if (depth_++ > 0) return;
    // Word processors mark the glyph of a tab or a line end with it ("\t" over a space): text
    // knows no such characters, so it reads as the space it shows.
    for (char16_t& unit : text) {
        if (unit == u'\t' || unit == u'\n' || unit == u'\r') unit = u' ';
    }
    text_ = std::move(text);
    hasGlyph_ = false;
    invisible_ = false;
    start_ = end_ = 0;
}

void ActualTextSpan::addGlyph(const CharacterInput& glyph, bool invisible) {
    // Positions along the first glyph's baseline direction; a span is one cluster or word, so its
    // glyphs share a baseline.
    const double px = glyph.x - glyph.originX;
    const double py = glyph.y - glyph.originY;
    if (!hasGlyph_) {
        hasGlyph_ = true;
        invisible_ = invisible;
        first_ = glyph;
        first_.text = {};
        if (glyph.font && glyph.font->name) {
            fontName_ = std::string(*glyph.font->name);
            first_.font->name = fontName_;
        }
        start_ = 0;
        end_ = std::hypot(glyph.dx, glyph.dy);
        return;
    }
    double ux = first_.dx;
    double uy = first_.dy;
    double length = std::hypot(ux, uy);
    if (length == 0) {
        ux = 1;
        uy = 0;
        length = 1;
    }
    ux /= length;
    uy /= length;
    const double firstX = first_.x - first_.originX;
    const double firstY = first_.y - first_.originY;
    const double from = (px - firstX) * ux + (py - firstY) * uy;
    const double to = from + glyph.dx * ux + glyph.dy * uy;
    start_ = std::min({start_, from, to});
    end_ = std::max({end_, from, to});
}

std::optional<CharacterInput> ActualTextSpan::end(bool& invisible) {
    if (depth_ == 0 || --depth_ > 0) return std::nullopt;
    if (!hasGlyph_ || text_.empty()) return std::nullopt;
    CharacterInput character = first_;
    double ux = first_.dx;
    double uy = first_.dy;
    const double length = std::hypot(ux, uy);
    if (length > 0) {
        ux /= length;
        uy /= length;
    } else {
        ux = 1;
        uy = 0;
    }
    // The character starts where the span's first glyph edge lies and advances over all of them.
    character.x = first_.x - first_.originX + start_ * ux;
    character.y = first_.y - first_.originY + start_ * uy;
    character.originX = 0;
    character.originY = 0;
    character.dx = (end_ - start_) * ux;
    character.dy = (end_ - start_) * uy;
    character.text = text_;
    invisible = invisible_;
    return character;
}

}  // namespace quillmark
