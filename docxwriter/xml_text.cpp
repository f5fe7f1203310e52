/*
 * Turns UTF-8 text into XML, either as plain escaped text or as the content of a run. Both public
 * functions walk the text by code point with forEachCodePoint, drop what xmlCanHold refuses and
 * write the rest through appendEscaped. They append to the caller's string and keep no state
 * between calls.
 */
#include "docxwriter/xml_text.h"

#include "platform/code_page.h"
#include "platform/utf8.h"

namespace quillmark::docx {
namespace {

// Calls each(c) for every code point of the UTF-8 text; a malformed byte is U+FFFD.
template <typename Each>
void forEachCodePoint(std::string_view utf8, Each each) {
    // The step's length alone moves the loop on, so it has to be at least 1 even for a malformed
    // byte.
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Step step = decodeUtf8(utf8, i);
        each(step.codePoint);
        i += step.length;
    }
}

bool xmlCanHold(char32_t c) {
    if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

void appendEscaped(std::string& out, char32_t c) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&apos;"; break;
    // Written as references because a parser turns a literal tab or line break in an attribute
    // value into a space, and a literal carriage return into a line feed.
    case '\t': out += "&#9;"; break;
    case '\n': out += "&#10;"; break;
    case '\r': out += "&#13;"; break;
    default:
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            appendCodePointAsUtf8(out, c);
        }
    }
}

}  // namespace

void appendXmlText(std::string& out, std::string_view utf8) {
    forEachCodePoint(utf8, [&out](char32_t c) {
        if (xmlCanHold(c)) appendEscaped(out, c);
    });
}

void appendRunText(std::string& out, std::string_view utf8) {
    // Tracks whether a w:t is open, since w:tab and w:br must stand beside it, not inside. "a",
    // tab, "b" gives two w:t elements with a w:tab between them, and a lone tab gives no w:t at
    // all.
    bool open = false;
    forEachCodePoint(utf8, [&](char32_t c) {
        if (c == '\t' || c == '\n') {
            if (open) out += "</w:t>";
            open = false;
            out += c == '\t' ? "<w:tab/>" : "<w:br/>";
            return;
        }
        // The carriage return needs its own test: xmlCanHold accepts it, but a run has no use for
        // it here.
        if (!xmlCanHold(c) || c == '\r') return;
        if (!open) out += "<w:t xml:space=\"preserve\">";
        open = true;
        appendEscaped(out, c);
    });
    if (open) out += "</w:t>";
}

}  // namespace quillmark::docx
