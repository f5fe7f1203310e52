/*
 * Groups a count's decimal digits in one left-to-right pass.
 */
#include "app/settings/byte_count.h"

namespace quillmark {

std::string formatByteCount(std::uint64_t count) {
    std::string digits = std::to_string(count);
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // For "12345", three digits remain at i = 2, giving "12,345"; i > 0 keeps "123" free of a
        // leading comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace quillmark
