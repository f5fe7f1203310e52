#pragma once
// The platform's check that a logical font description can be turned into a font. Text capture
// asks it for every character; a refused face falls back to the default face name.
//
// This platform has no font mapper that refuses descriptions, so every description is accepted.
// The check stays one function so that a real mapper could replace it without touching capture.

#include <cstdint>
#include <string_view>

namespace quillmark {

struct LogicalFontDescription {
    std::int32_t height = 0;
    std::int32_t width = 0;        // 0: the platform's default aspect
    std::int32_t escapement = 0;   // tenths of a degree
    std::int32_t orientation = 0;  // tenths of a degree
    std::int32_t weight = 0;       // 700 bold, 0 default
    bool italic = false;
    std::int32_t characterSet = 1;
    std::string_view face;         // at most 31 characters are read
};

bool fontCreationAccepted(const LogicalFontDescription& description);

}  // namespace quillmark
