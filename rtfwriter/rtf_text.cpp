#include "rtfwriter/rtf_text.h"

#include <cstdio>

#include "platform/code_page.h"

namespace quillmark::rtf {

RtfTextEncoder::RtfTextEncoder(std::string fallbackCodePage, int documentCodePage)
    : fallbackCodePage_(std::move(fallbackCodePage)), documentCodePage_(documentCodePage) {}

RtfTextEncoder RtfTextEncoder::forProcessCodePage() {
    int number = processCodePageNumber();
    if (number == 0 || number == 65001) return RtfTextEncoder("CP1252", 1252);
    return RtfTextEncoder(processCodePage(), number);
}

// The returned reference points into the cache and stays valid as entries are added, since
// unordered_map does not move its elements.
const std::string& RtfTextEncoder::fallback(char16_t unit) {
    auto found = fallbackCache_.find(unit);
    if (found != fallbackCache_.end()) return found->second;
    std::string form;
    // Half of a surrogate pair cannot be converted alone; its form stays empty and becomes "?"
    // below.
    if (unit < 0xD800 || unit > 0xDFFF) {
        std::string bytes;
        try {
            bytes = utf16ToCodePage(std::u16string_view(&unit, 1), fallbackCodePage_);
        } catch (const std::exception&) {
            bytes = "?";
        }
        for (unsigned char byte : bytes) {
            // The second byte of a double-byte character can itself be a backslash or a brace, so
            // those are written in hex too.
            if (byte >= 0x20 && byte < 0x80 && byte != '\\' && byte != '{' && byte != '}') {
                form += static_cast<char>(byte);
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\'%02x", byte);
                form += hex;
            }
        }
    }
    if (form.empty()) form = "?";
    return fallbackCache_.emplace(unit, std::move(form)).first->second;
}

void RtfTextEncoder::appendUtf16(std::u16string_view text, std::string& rtf) {
    for (char16_t unit : text) {
        if (unit == u'\n') {
            rtf += "\\line ";
        } else if (unit == u'\t') {
            rtf += "\\tab ";
        } else if (unit < 0x20 || unit == 0x7F) {
            // Other control characters have no place in a paragraph.
        } else if (unit == u'\\' || unit == u'{' || unit == u'}') {
            rtf += '\\';
            rtf += static_cast<char>(unit);
        } else if (unit < 0x80) {
            rtf += static_cast<char>(unit);
        } else {
            const std::string& form = fallback(unit);
            // \uN takes a signed 16-bit number. The skip count \ucN is group-local, so a fallback
            // of another length than one character goes into its own group.
            int number = unit > 0x7FFF ? int(unit) - 0x10000 : int(unit);
            std::size_t skip = 0;
            for (std::size_t i = 0; i < form.size(); i += form[i] == '\\' ? 4 : 1) ++skip;
            if (skip == 1) {
                rtf += "\\u" + std::to_string(number) + form;
            } else {
                rtf += "{\\uc" + std::to_string(skip) + "\\u" + std::to_string(number) + form + "}";
            }
        }
    }
}

void RtfTextEncoder::appendUtf8(std::string_view text, std::string& rtf) {
    appendUtf16(utf8ToUtf16(text), rtf);
}

void RtfTextEncoder::append(std::string_view recordText, std::string& rtf) {
    // Pure ASCII, the common case, needs no conversion.
    bool ascii = true;
    for (char c : recordText) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        // Widening char by char is right only below 0x80, where a byte and its UTF-16 unit have
        // the same value.
        std::u16string units(recordText.begin(), recordText.end());
        appendUtf16(units, rtf);
        return;
    }
    appendUtf16(codePageToUtf16(recordText), rtf);
}

}  // namespace quillmark::rtf
