#pragma once
// Conversions from device units to writer units. Device values are multiplied by the zoom scale
// (a single-precision float) and truncated toward zero. A product outside the 32-bit range (only
// possible for absurd coordinates in a damaged file) saturates instead of wrapping.

#include <cmath>
#include <cstdint>
#include <limits>

namespace quillmark {

// Truncates toward zero into the 32-bit range; NaN gives 0.
inline std::int32_t truncateToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// An integer device value times the zoom scale, formed in single precision as the scale is a float.
inline std::int32_t scaleTruncated(std::int64_t deviceValue, float zoomScale) {
    return truncateToInt32(static_cast<double>(static_cast<float>(deviceValue) * zoomScale));
}

// The zoom scale for a page zoom in percent: pageZoom / 29, formed in double precision and kept as
// a float. At zoom 100 one PDF point becomes about 3.45 writer units.
inline float zoomScaleFromPageZoom(int pageZoom) {
    return static_cast<float>(pageZoom * 0.034482758620689655);
}

}  // namespace quillmark
