/*
 * Works out where a picture shows on the page, in twips. A bitmap fills its whole placement, while
 * an encoded picture is cut to the part its visible box leaves, with the remainder given as a crop
 * on each side. Both functions return nothing and set a reason when there is nothing to show, and
 * leave the reason untouched on success.
 */
#include "drawing/picture_frame.h"

#include <algorithm>
#include <cstdio>

#include "records/word_units.h"

namespace quillmark::drawing {
namespace {

std::string number(std::int64_t value) { return std::to_string(value); }

// A measure in a message: six significant digits at most.
std::string decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Expects low to be no greater than high; the calls below keep to that because the goal is at
// least one twip in each direction.
std::int64_t clampTo(std::int64_t value, std::int64_t low, std::int64_t high) {
    return std::max(low, std::min(value, high));
}

}  // namespace

std::optional<PictureFrame> bitmapPictureFrame(const WriterPicture& picture, std::string& reason) {
    if (picture.width <= 0 || picture.height <= 0) {
        reason = "its size on the page is " + number(picture.width) + " x " + number(picture.height);
        return std::nullopt;
    }
    PictureFrame frame;
    frame.left = unitsToTwips(picture.x);
    frame.top = unitsToTwips(picture.y);
    // A tiny picture may round to 0 twips, so at least 1 is kept. The crop stays at its initial
    // zeros.
    frame.goalWidth = std::max<std::int64_t>(1, unitsToTwips(picture.width));
    frame.goalHeight = std::max<std::int64_t>(1, unitsToTwips(picture.height));
    frame.right = frame.left + frame.goalWidth;
    frame.bottom = frame.top + frame.goalHeight;
    return frame;
}

std::optional<PictureFrame> encodedPictureFrame(const WriterEncodedPicture& picture, std::string& reason) {
    // Written as a negation so that a size that is not a number fails too.
    if (!(picture.width > 0 && picture.height > 0)) {
        reason = "its size on the page is " + decimal(picture.width) + " x " + decimal(picture.height);
        return std::nullopt;
    }
    if (picture.pixelWidth == 0 || picture.pixelHeight == 0 || picture.bytes.empty()) {
        reason = "it holds no pixels";
        return std::nullopt;
    }
    if (picture.encoding != PictureEncoding::Png && picture.encoding != PictureEncoding::Jpeg) {
        reason = "unknown encoding " + number(static_cast<int>(picture.encoding));
        return std::nullopt;
    }
    // The goal size is the placement; the frame shows the visible part of it, and the crop cuts
    // the rest away (in twips of the goal size).
    const double x = picture.x, y = picture.y;
    const double right = static_cast<double>(picture.x) + picture.width;
    const double bottom = static_cast<double>(picture.y) + picture.height;
    // The visible part is the overlap of the visible box with the placement, so a visible box
    // larger than the picture crops nothing.
    const double visibleLeft = std::max<double>(picture.visibleLeft, x);
    const double visibleTop = std::max<double>(picture.visibleTop, y);
    const double visibleRight = std::min<double>(picture.visibleRight, right);
    const double visibleBottom = std::min<double>(picture.visibleBottom, bottom);
    if (!(visibleRight > visibleLeft && visibleBottom > visibleTop)) {
        reason = "nothing of it is visible";
        return std::nullopt;
    }
    // The edges are rounded, not the sizes, so the goal, the frame and the crop are all
    // differences of the same rounded positions and add up exactly.
    const std::int64_t goalLeft = unitsToTwips(x), goalTop = unitsToTwips(y);
    const std::int64_t goalRight = std::max(unitsToTwips(right), goalLeft + 1);
    const std::int64_t goalBottom = std::max(unitsToTwips(bottom), goalTop + 1);
    PictureFrame frame;
    frame.goalWidth = goalRight - goalLeft;
    frame.goalHeight = goalBottom - goalTop;
    // The clamps keep the frame inside the goal and at least one twip wide and high. With a goal
    // from 100 to 500, a sliver whose edges both round to 500 becomes 499 to 500.
    frame.left = clampTo(unitsToTwips(visibleLeft), goalLeft, goalRight - 1);
    frame.top = clampTo(unitsToTwips(visibleTop), goalTop, goalBottom - 1);
    frame.right = clampTo(unitsToTwips(visibleRight), frame.left + 1, goalRight);
    frame.bottom = clampTo(unitsToTwips(visibleBottom), frame.top + 1, goalBottom);
    // Crop and frame together make up the goal. With a goal from 100 to 500 and a visible part
    // from 200 to 450, the crop is 100 left and 50 right, and 100 + 250 + 50 = 400. No crop is
    // negative.
    frame.cropLeft = frame.left - goalLeft;
    frame.cropTop = frame.top - goalTop;
    frame.cropRight = goalRight - frame.right;
    frame.cropBottom = goalBottom - frame.bottom;
    return frame;
}

}  // namespace quillmark::drawing
