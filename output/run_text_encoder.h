#pragma once
// Converts the text of one TextRun to the 8-bit code page of the writer records, with the two
// substitutions the output relies on: a character the code page cannot show becomes a space, and
// the code page 936 curly quotation marks become the plain ASCII ones.

#include <string>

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
    std::string codePage_;
    bool utf8_;
};

}  // namespace quillmark
