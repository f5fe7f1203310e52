#pragma once
// The process code page: the 8-bit encoding of face names, paths, INI values, passwords and the
// texts of writer records. UTF-8 unless the environment variable QUILLMARK_CODEPAGE names another
// ("1252", "936", "932", "65001", or an iconv name such as "ISO-8859-2"). Quillmark and the
// companion writer decide it the same way; the writer inherits the environment.

#include <string>
#include <string_view>

namespace quillmark {

// The iconv name of the process code page ("UTF-8", "CP1252", ...). Read once per process.
const std::string& processCodePage();

// The Windows code page number of the process code page (65001 for UTF-8, 1252, 936, ...),
// 0 when the name has no number.
int processCodePageNumber();

// The iconv name for a code page given as the variable names it ("1252" gives "CP1252",
// "65001" and "" give "UTF-8", anything else is taken as an iconv name).
std::string codePageName(std::string_view setting);

// UTF-16 to the given code page. A character the code page cannot show becomes "?", like the
// system default character; an unpaired surrogate does too.
std::string utf16ToCodePage(std::u16string_view text, const std::string& codePage);
std::string utf16ToCodePage(std::u16string_view text);  // process code page

// The given code page to UTF-16. A byte sequence that is not valid in the code page becomes "?".
std::u16string codePageToUtf16(std::string_view text, const std::string& codePage);
std::u16string codePageToUtf16(std::string_view text);  // process code page

// Conveniences between the process code page and UTF-8 (for JSON output and the terminal).
std::string codePageToUtf8(std::string_view text);
// Appends one code point (at most U+10FFFF, not a surrogate) as UTF-8.
void appendCodePointAsUtf8(std::string& out, char32_t c);
std::string utf8ToCodePage(std::string_view text);

}  // namespace quillmark
