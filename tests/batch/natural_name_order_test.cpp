#include "batch/natural_name_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace quillmark {
namespace {

int signOf(int value) { return (value > 0) - (value < 0); }

TEST(NaturalNameOrder, PairsOfNames) {
    const std::string longRun(400, '9');  // far beyond any integer type
    struct Case {
        std::string a, b;
        int order;  // the sign of compareNaturalNames(a, b)
    };
    const Case cases[] = {
        {"f2", "f10", -1},
        {"f10", "f10", 0},
        {"f9.pdf", "f10.pdf", -1},
        {"page 2 of 10", "page 10 of 2", -1},
        {"a", "B", -1},
        {"A", "b", -1},
        {"report.pdf", "REPORT.PDF", 1},     // alike but for case: byte order, capitals first
        {"Report.pdf", "report.pdf", -1},
        {"file 01.pdf", "file 1.pdf", -1},   // alike by value: byte order
        {"file 1.pdf", "file 02.pdf", -1},   // leading zeros do not count
        {"file 001b", "file 1a", 1},         // ...and the rest of the name decides before them
        {"007", "7", -1},
        {"0", "00", -1},
        {"x0", "x", 1},                      // the shorter name first
        {"f", "f1", -1},
        {"f.pdf", "f1.pdf", -1},             // '.' before digits
        {"f-1", "f1", -1},                   // '-' before digits
        {"f1", "f_1", -1},                   // digits before '_'
        {"f1", "fa", -1},                    // digits before letters
        {"9z", "a", -1},
        {"a2b3", "a2b10", -1},
        {"a10b1", "a2b99", 1},
        {"v1.10", "v1.9", 1},
        {"f" + longRun, "f1" + longRun, -1},
        {"f" + longRun + "8", "f" + longRun + "9", -1},
        {"f" + std::string(50, '0') + "5", "f6", -1},
        {"f18446744073709551616", "f18446744073709551615", 1},  // 2^64 and 2^64 - 1
        {"f99999999999999999999", "f100000000000000000000", -1},
        {"\xC3\xA9t\xC3\xA9", "zoo", 1},      // "été": bytes beyond ASCII after the letters
        {"", "a", -1},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(signOf(compareNaturalNames(c.a, c.b)), c.order) << '"' << c.a << "\" vs \"" << c.b << '"';
        EXPECT_EQ(signOf(compareNaturalNames(c.b, c.a)), -c.order) << '"' << c.b << "\" vs \"" << c.a << '"';
        EXPECT_EQ(naturalNameLess(c.a, c.b), c.order < 0) << c.a;
    }
}

TEST(NaturalNameOrder, SortsAListTheWayAFileManagerShowsIt) {
    const std::vector<std::string> expected = {
        "Annual report.pdf", "annual report.pdf", "chapter 1.pdf", "chapter 01a.pdf", "Chapter 2.pdf",
        "chapter 2b.pdf", "chapter 10.pdf", "chapter 11.pdf", "chapter 100.pdf", "scan-003.pdf",
        "scan-20.pdf", "Scan_1.pdf", "zz.pdf",
    };
    std::vector<std::string> names = expected;
    std::mt19937 shuffler(7);
    for (int round = 0; round < 20; ++round) {
        std::shuffle(names.begin(), names.end(), shuffler);
        std::sort(names.begin(), names.end(), naturalNameLess);
        ASSERT_EQ(names, expected) << "round " << round;
    }
}

}  // namespace
}  // namespace quillmark
