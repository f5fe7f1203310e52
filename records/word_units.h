#pragma once
// Writer units to the word processors' measures (twips, EMUs). One writer unit is 5.8 twips: a PDF
// point is 100/29 writer units at Page Zoom 100, and 20 twips, so a document converted at Page
// Zoom 100 keeps the PDF's own page and font sizes.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quillmark {

constexpr double kTwipsPerUnit = 5.8;
constexpr std::int64_t kEmuPerTwip = 635;
// The largest page the word processors accept: 22 inches.
constexpr std::int64_t kLargestPageTwips = 31680;
// The smallest: a point, for PDF pages of a few points (the office suite keeps pages that small).
constexpr std::int64_t kSmallestPageTwips = 20;
// Coordinates further out than this cannot be meant and would overflow RTF's 32-bit numbers.
constexpr std::int64_t kFarthestTwips = 1000000;

// Geometry worked out from coordinates near the float range (a dash laid along a segment of
// astronomical length) can come to no number at all: that is no place either, and reads as 0.
inline std::int64_t unitsToTwips(double units) {
    double twips = std::round(units * kTwipsPerUnit);
    if (std::isnan(twips)) return 0;
    return static_cast<std::int64_t>(std::clamp(twips, double(-kFarthestTwips), double(kFarthestTwips)));
}

}  // namespace quillmark
