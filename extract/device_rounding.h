#pragma once
// How floating-point device values become integers. "Rounded" adds 0.5 and truncates toward zero
// (so -2.7 becomes -2); "truncated" truncates toward zero. Values beyond the 32-bit range saturate
// and NaN becomes 0, so damaged documents with absurd coordinates never overflow a conversion.

#include <cmath>
#include <cstdint>
#include <limits>

namespace quillmark {

inline std::int32_t truncated(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

inline std::int32_t rounded(double value) { return truncated(value + 0.5); }

// A colour component in [0, 1] as an 8-bit value: trunc(c * 65535) >> 8 without rounding, or
// trunc(c * 65535 + 0.5) >> 8 with it. Components outside [0, 1] are held to that range first.
inline std::uint32_t colourByte(double component, bool round) {
    if (!(component > 0.0)) component = 0.0;
    if (component > 1.0) component = 1.0;
    const auto scaled = static_cast<std::uint32_t>(component * 65535.0 + (round ? 0.5 : 0.0));
    return scaled >> 8;
}

// 0x00BBGGRR from three components, each without rounding.
inline std::uint32_t packColour(double red, double green, double blue) {
    return colourByte(red, false) | colourByte(green, false) << 8 | colourByte(blue, false) << 16;
}

}  // namespace quillmark
