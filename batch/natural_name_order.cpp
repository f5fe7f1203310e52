/*
 * Compares two names in two passes: the first walks both side by side, weighing digit runs as
 * numbers and other bytes after case folding, and the second compares the raw bytes only when the
 * first finds no difference. The walk keeps a separate index for each name, because equal numbers
 * may be spelled with different lengths.
 */
#include "batch/natural_name_order.h"

namespace quillmark {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Unsigned, so bytes from 0x80 up sort after ASCII even where plain char is signed.
unsigned char folded(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

int sign(int value) { return (value > 0) - (value < 0); }

// The run of digits that starts at `from`.
std::string_view digitRun(std::string_view name, std::size_t from) {
    std::size_t end = from;
    while (end < name.size() && isDigit(name[end])) ++end;
    return name.substr(from, end - from);
}

// Two runs of digits by the numbers they spell: more significant digits make the larger number,
// as many compare digit by digit.
int compareNumbers(std::string_view a, std::string_view b) {
    // A run of zeros alone becomes empty, so "0" and "000" tie here.
    const auto significant = [](std::string_view digits) {
        const std::size_t first = digits.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view() : digits.substr(first);
    };
    a = significant(a);
    b = significant(b);
    // With leading zeros gone, length decides first: "007" against "12" is one digit against two,
    // so it sorts before.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return sign(a.compare(b));
}

int compareByRules(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const std::string_view numberA = digitRun(a, i), numberB = digitRun(b, j);
            if (const int order = compareNumbers(numberA, numberB)) return order;
            i += numberA.size();
            j += numberB.size();
            continue;
        }
        const unsigned char byteA = folded(a[i]), byteB = folded(b[j]);
        if (byteA != byteB) return byteA < byteB ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace

int compareNaturalNames(std::string_view a, std::string_view b) {
    if (const int order = compareByRules(a, b)) return order;
    return sign(a.compare(b));
}

bool naturalNameLess(std::string_view a, std::string_view b) { return compareNaturalNames(a, b) < 0; }

}  // namespace quillmark
