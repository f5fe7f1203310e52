#pragma once
// Converts the text of one TextRun to the 8-bit code page of the writer records, with the two
// substitutions the output relies on: a character the code page cannot show becomes a space, and
// the code page 936 curly quotation marks become the plain ASCII ones.

#include <string>
#include <string_view>
#include <unordered_map>

#include "extract/page_content.h"

namespace quillmark {

class RunTextEncoder {
public:
    // codePage: an iconv name as processCodePage() gives it ("UTF-8", "CP1252", "CP936", ...).
    explicit RunTextEncoder(std::string codePage);

    // The converted form of the run's `length` code units: at most kMaxBytes bytes, cut at the first
    // NUL; empty when the conversion does not fit. Throws std::runtime_error when the code page is
    // not available.
    std::string encode(const TextRun& run) const;

    static constexpr std::size_t kMaxBytes = 15;

private:
    std::string convert(std::u16string_view units) const;

    std::string codePage_;
    bool utf8_;
    // Single characters already converted through iconv: a page repeats few distinct characters,
    // and one conversion call costs far more than a lookup. One encoder serves one page.
    mutable std::unordered_map<char16_t, std::string> singleUnits_;
};

}  // namespace quillmark
