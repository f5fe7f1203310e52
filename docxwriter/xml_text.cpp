#include "docxwriter/xml_text.h"

#include "faces/utf16.h"
#include "platform/code_page.h"

namespace quillmark::docx {
namespace {

// Calls each(c) for every code point of the UTF-8 text; a malformed byte is U+FFFD.
template <typename Each>
void forEachCodePoint(std::string_view utf8, Each each) {
    bool ascii = true;
    for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        for (char c : utf8) each(static_cast<char32_t>(c));
        return;
    }
    const std::u16string units = utf8ToUtf16(utf8);
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        each(c);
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
    bool open = false;
    forEachCodePoint(utf8, [&](char32_t c) {
        if (c == '\t' || c == '\n') {
            if (open) out += "</w:t>";
            open = false;
            out += c == '\t' ? "<w:tab/>" : "<w:br/>";
            return;
        }
        if (!xmlCanHold(c) || c == '\r') return;
        if (!open) out += "<w:t xml:space=\"preserve\">";
        open = true;
        appendEscaped(out, c);
    });
    if (open) out += "</w:t>";
}

}  // namespace quillmark::docx
