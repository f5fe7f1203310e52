/*
 * Puts together small font programs in memory and checks which PANOSE panoseOfFontProgram finds in
 * them. fontProgram joins a header, a directory and the table bodies, and os2Table supplies a body
 * with recognisable PANOSE bytes. Whole, lacking and cut programs are then expected to give either
 * that PANOSE or an all-zero one.
 */
#include "pdfcore/font_details.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark {
namespace {

// Emits the highest requested byte first, so bigEndian(258, 2) gives the bytes 1 and 2.
std::string bigEndian(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// A font program of the given tables (tag, contents), laid out as TrueType lays them out.
std::string fontProgram(const std::vector<std::pair<std::string, std::string>>& tables) {
    std::string program = bigEndian(0x00010000, 4) + bigEndian(static_cast<std::uint32_t>(tables.size()), 2) +
                          std::string(6, '\0');
    // Offsets count from the program's start: with two tables the directory ends at 12 + 32 = 44,
    // so a 20-byte first body puts the second at 64.
    std::uint32_t offset = static_cast<std::uint32_t>(12 + 16 * tables.size());
    std::string contents;
    for (const auto& [tag, body] : tables) {
        program += tag + bigEndian(0, 4) + bigEndian(offset, 4) + bigEndian(static_cast<std::uint32_t>(body.size()), 4);
        contents += body;
        offset += static_cast<std::uint32_t>(body.size());
    }
    return program + contents;
}

// An OS/2 table of `size` bytes whose PANOSE (bytes 32 to 41) counts 1 to 10.
std::string os2Table(std::size_t size) {
    std::string table(size, '\0');
    for (std::size_t i = 0; i < 10 && 32 + i < size; ++i) table[32 + i] = static_cast<char>(i + 1);
    return table;
}

TEST(FontProgramPanose, ReadsTheOs2TableAndNothingBeyondTheProgram) {
    const Panose counted{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const Panose none{};
    // The whole program is 160 bytes, with OS/2 at 64 and its PANOSE at 96 to 105. Cutting 60
    // bytes leaves 100, which ends inside the PANOSE; the first 30 bytes end two bytes into the
    // second directory entry.
    const std::string whole = fontProgram({{"cmap", std::string(20, 'c')}, {"OS/2", os2Table(96)}});
    struct Case {
        const char* name;
        std::string program;
        Panose panose;
    } cases[] = {
        {"OS/2 after another table", whole, counted},
        {"no OS/2 table", fontProgram({{"cmap", std::string(20, 'c')}, {"head", std::string(54, 'h')}}), none},
        {"OS/2 table too short for its PANOSE", fontProgram({{"OS/2", os2Table(40)}}), none},
        {"program cut inside the OS/2 table", whole.substr(0, whole.size() - 60), none},
        {"program cut inside the table directory", whole.substr(0, 30), none},
        {"not even a header", "\x00\x01", none},
    };
    for (const Case& c : cases) EXPECT_EQ(panoseOfFontProgram(c.program), c.panose) << c.name;
}

}  // namespace
}  // namespace quillmark
