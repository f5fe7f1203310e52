/*
 * Turns byte counts and times into display text.
 */
#include "summary/file_fact_format.h"

namespace quillmark {

std::string formatByteCount(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: "1234567" gets one at i =
        // 1 and i = 4. The i > 0 test keeps "123" from becoming ",123".
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string formatSizeInKb(std::uint64_t sizeInBytes) {
    return formatByteCount(sizeInBytes / 1024) + " KB";
}

std::string formatCreationTime(std::time_t time) {
    std::tm local{};
    // The empty text reaches summaryCreationTime, which shows "Unknown" instead.
    if (!localtime_r(&time, &local)) return {};
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "%H:%M:%S %m/%d/%Y", &local);
    return std::string(text, length);
}

}  // namespace quillmark
