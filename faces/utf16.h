#pragma once
// The record file's UTF-8 text as UTF-16, the units the word processors and the font measures count.

#include <string>
#include <string_view>

namespace quillmark {

// UTF-8 to UTF-16; a malformed byte becomes U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);

}  // namespace quillmark
