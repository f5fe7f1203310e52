// Vector graphics, clipping and link borders: line segments, filled polygons and clip regions.
//
// Paths are converted by the device's PathConverter (curves keep their control points as
// vertices). The clip is a banded region of device pixels; every change of it, and every save and
// restore of the graphics state, records the region in force as a ClipRegion.
#include "extract/capture_device.h"

#include <cmath>

#include <Annot.h>
#include <GfxState.h>
#include <Object.h>

#include "extract/device_rounding.h"

namespace quillmark {

namespace {

constexpr std::uint32_t kLinkBorderColour = 0xFF0000;  // blue

std::uint32_t colourOf(const GfxRGB& rgb) { return packColour(colToDbl(rgb.r), colToDbl(rgb.g), colToDbl(rgb.b)); }

// The border width the link declares: the third number of its Border array, 0 without one.
double linkBorderWidth(const AnnotLink& link) {
    const Object& annotation = link.getAnnotObj();
    if (!annotation.isDict()) return 0;
    const Object border = annotation.dictLookup("Border");
    if (!border.isArray() || border.arrayGetLength() < 3) return 0;
    const Object width = border.arrayGet(2);
    return width.isNum() ? width.getNum() : 0;
}

}  // namespace

void CaptureDevice::startVectorPage(GfxState* state) {
    savedClips_.clear();
    contentWrapperPending_ = true;
    contentWrapperOpen_ = false;
    defaultMatrix_ = state ? TransformMatrix::fromArray(state->getCTM()) : TransformMatrix{};
    clip_ = Region::rectangle(0, 0, pageWidth_, pageHeight_);
    recordClip(clip_);
}

void CaptureDevice::recordClip(const Region& region) { append(makeClipItem(region.regionData())); }

void CaptureDevice::convertPath(GfxState* state, bool forFill) {
    paths_.begin(TransformMatrix::fromArray(state->getCTM()), pageWidth_, pageHeight_, forFill);
    const GfxPath* path = state->getPath();
    for (int s = 0; path && s < path->getNumSubpaths(); ++s) {
        const GfxSubpath* subpath = path->getSubpath(s);
        paths_.beginSubpath();
        for (int p = 0; p < subpath->getNumPoints(); ++p) paths_.addPoint(subpath->getX(p), subpath->getY(p));
    }
    paths_.finish();
}

void CaptureDevice::dump() { contentWrapperPending_ = false; }

void CaptureDevice::saveState(GfxState* state) {
    // The first save of a page from the bottom of the core's state stack opens its content wrapper.
    if (contentWrapperPending_) {
        contentWrapperPending_ = false;
        if (state && !state->hasSaves()) {
            contentWrapperOpen_ = true;
            return;
        }
    }
    savedClips_.push_back(clip_);
    recordClip(clip_);
}

void CaptureDevice::restoreState(GfxState* state) {
    if (contentWrapperOpen_ && state && !state->hasSaves()) {
        contentWrapperOpen_ = false;
        return;
    }
    if (savedClips_.empty()) return;
    clip_ = std::move(savedClips_.back());
    savedClips_.pop_back();
    recordClip(clip_);
}

void CaptureDevice::stroke(GfxState* state) {
    convertPath(state, false);
    const double* m = state->getCTM();
    const double sx = m[0] + m[2];
    const double sy = m[1] + m[3];
    std::int32_t penWidth = rounded(state->getLineWidth() * std::sqrt(0.5 * (sx * sx + sy * sy)));
    if (penWidth <= 0) penWidth = 1;
    double dashStart = 0;
    const std::int32_t style = state->getLineDash(&dashStart).empty() ? 0 : 1;
    GfxRGB rgb;
    state->getStrokeRGB(&rgb);
    const std::uint32_t colour = colourOf(rgb);

    for (std::size_t s = 0; s < paths_.subpathCount(); ++s) {
        const auto points = paths_.subpath(s);
        for (std::size_t i = 1; i < points.size(); ++i)
            append(makeLineItem(LineSegment{points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, penWidth,
                                            colour, style}));
    }
}

void CaptureDevice::fillPath(GfxState* state, std::int32_t fillRule) {
    convertPath(state, true);
    GfxRGB rgb;
    state->getFillRGB(&rgb);
    const std::uint32_t colour = colourOf(rgb);
    const bool outline = paths_.subpathCount() == 1;

    for (std::size_t p = 0; p < paths_.polygonCount(); ++p) {
        const auto points = paths_.polygon(p);
        FilledPolygon polygon;
        polygon.points.assign(points.begin(), points.end());
        polygon.fillRule = fillRule;
        polygon.colour = colour;
        append(makePolygonItem(std::move(polygon)));
        if (!outline) continue;
        for (std::size_t i = 1; i < points.size(); ++i)
            append(makeLineItem(
                LineSegment{points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, 1, colour, 0}));
    }
}

void CaptureDevice::fill(GfxState* state) { fillPath(state, 2); }

void CaptureDevice::eoFill(GfxState* state) { fillPath(state, 1); }

void CaptureDevice::clipPath(GfxState* state, FillRule rule) {
    convertPath(state, true);
    if (paths_.polygonCount() == 0) return;  // no path: the clip stays as it is
    std::vector<DevicePoint> points;
    for (std::size_t p = 0; p < paths_.polygonCount(); ++p) {
        const auto polygon = paths_.polygon(p);
        points.assign(polygon.begin(), polygon.end());
        clip_ = clip_.intersected(Region::polygon(points, rule));
    }
    recordClip(clip_);
}

void CaptureDevice::clip(GfxState* state) { clipPath(state, FillRule::nonZeroWinding); }

void CaptureDevice::eoClip(GfxState* state) { clipPath(state, FillRule::evenOdd); }

void CaptureDevice::processLink(AnnotLink* link) {
    if (!link) return;
    const double width = linkBorderWidth(*link);
    if (!(width > 0)) return;
    double x1, y1, x2, y2;
    link->getRect(&x1, &y1, &x2, &y2);
    const double corners[5][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    DevicePoint points[5];
    for (int i = 0; i < 5; ++i)
        points[i] = {rounded(defaultMatrix_.mapX(corners[i][0], corners[i][1])),
                     rounded(defaultMatrix_.mapY(corners[i][0], corners[i][1]))};
    const std::int32_t penWidth = rounded(width);
    for (int i = 1; i < 5; ++i)
        append(makeLineItem(LineSegment{points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, penWidth,
                                        kLinkBorderColour, 0}));
}

}  // namespace quillmark
