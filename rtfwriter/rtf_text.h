#pragma once
// Text of the record file as RTF: the record's bytes are decoded from the process code page and
// written as 7-bit RTF. Characters beyond ASCII become \uN escapes followed by their form in the
// document's fallback code page (or "?"), so readers that know Unicode lose nothing and older
// readers still show the code page's character.

#include <string>
#include <string_view>
#include <unordered_map>

#include "faces/utf16.h"

namespace quillmark::rtf {

class RtfTextEncoder {
public:
    // fallbackCodePage: an iconv name ("CP1252", "CP936"); documentCodePage: its Windows number,
    // written as \ansicpgN.
    RtfTextEncoder(std::string fallbackCodePage, int documentCodePage);

    // The encoder for the process code page: its own number when it is a Windows code page,
    // otherwise (UTF-8 and names without number) Western 1252 for the fallback forms.
    static RtfTextEncoder forProcessCodePage();

    int documentCodePage() const { return documentCodePage_; }

    // Appends the RTF form of record text (bytes in the process code page). Line feeds become
    // \line, tabs \tab; other control characters are dropped. Throws std::runtime_error when the
    // process code page cannot be converted at all.
    void append(std::string_view recordText, std::string& rtf);

    // The RTF form of one UTF-16 text (for tests and names).
    void appendUtf16(std::u16string_view text, std::string& rtf);

    // The RTF form of UTF-8 text (the text of detail records); a malformed byte becomes U+FFFD.
    void appendUtf8(std::string_view text, std::string& rtf);

private:
    const std::string& fallback(char16_t unit);

    std::string fallbackCodePage_;
    int documentCodePage_;
    std::unordered_map<char16_t, std::string> fallbackCache_;
};

}  // namespace quillmark::rtf
