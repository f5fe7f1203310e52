// Vector graphics, clipping and link borders: painted paths, link border segments and clip regions.
//
// A painted path keeps its outline at full precision with its curves, and its fill and stroke.
// Clip paths are converted by the device's PathConverter (curves keep their control points as
// vertices). The clip is a banded region of device pixels; every change of it, and every save and
// restore of the graphics state, records the region in force as a ClipRegion.
#include "extract/capture_device.h"

#include <algorithm>
#include <cmath>

#include <Annot.h>
#include <GfxState.h>
#include <Object.h>

#include "extract/current_page.h"
#include "extract/device_rounding.h"
#include "extract/image_conversion.h"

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
    pendingAreas_ = false;
    softMask_ = false;
    textClip_ = false;
    textClipPending_ = false;
    savedCompositing_.clear();
    softMaskDepth_ = 0;
    openGroups_.clear();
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
    savedCompositing_.push_back({softMask_, state && state->getBlendMode() != gfxBlendNormal,
                                 state && state->getFillOpacity() < 1, textClip_});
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
    if (!savedCompositing_.empty()) {
        softMask_ = savedCompositing_.back().softMask;
        textClip_ = savedCompositing_.back().textClip;
        savedCompositing_.pop_back();
    }
    recordClip(clip_);
}

namespace {

// The path of the graphics state in device units, curves kept. False when nothing of it can be
// drawn (no points, or coordinates that are not finite).
bool outlineOf(GfxState* state, std::int32_t pageWidth, std::int32_t pageHeight, VectorPath& path) {
    const GfxPath* source = state->getPath();
    if (!source) return false;
    const TransformMatrix matrix = TransformMatrix::fromArray(state->getCTM());
    // Far beyond any page a point only makes numbers large; it is held a few pages away.
    const double reachX = 4.0 * std::max(pageWidth, 1);
    const double reachY = 4.0 * std::max(pageHeight, 1);
    auto point = [&](const GfxSubpath& subpath, int i) {
        const double x = matrix.mapX(subpath.getX(i), subpath.getY(i));
        const double y = matrix.mapY(subpath.getX(i), subpath.getY(i));
        return PathPoint{static_cast<float>(std::clamp(x, -reachX, reachX)),
                         static_cast<float>(std::clamp(y, -reachY, reachY))};
    };
    for (int s = 0; s < source->getNumSubpaths(); ++s) {
        const GfxSubpath* subpath = source->getSubpath(s);
        const int count = subpath->getNumPoints();
        if (count < 1) continue;
        for (int i = 0; i < count; ++i) {
            if (!std::isfinite(subpath->getX(i)) || !std::isfinite(subpath->getY(i))) return false;
        }
        path.verbs.push_back(PathVerb::Move);
        path.points.push_back(point(*subpath, 0));
        for (int i = 1; i < count;) {
            if (subpath->getCurve(i) && i + 2 < count) {
                path.verbs.push_back(PathVerb::Curve);
                for (int k = 0; k < 3; ++k) path.points.push_back(point(*subpath, i + k));
                i += 3;
            } else {
                path.verbs.push_back(PathVerb::Line);
                path.points.push_back(point(*subpath, i));
                ++i;
            }
        }
        if (subpath->isClosed()) {
            // The core closes a subpath with a line back to its first point; the close verb draws it.
            if (path.verbs.back() == PathVerb::Line && path.points.back() == point(*subpath, 0)) {
                path.verbs.pop_back();
                path.points.pop_back();
            }
            path.verbs.push_back(PathVerb::Close);
        }
    }
    return !path.points.empty();
}

// The factor by which the current matrix scales lengths (the square root of its area scale).
double lengthScale(GfxState* state) {
    const double* m = state->getCTM();
    return std::sqrt(std::fabs(m[0] * m[3] - m[1] * m[2]));
}

float opacity(double value) { return static_cast<float>(std::clamp(value, 0.0, 1.0)); }

// A path of more points than this is rendered as a picture of its area: the office suite takes
// long over a freeform object of that many points, and a picture of it looks the same.
constexpr std::size_t kMostShapePoints = 20000;

}  // namespace

void CaptureDevice::stroke(GfxState* state) {
    VectorPath path;
    if (!outlineOf(state, pageWidth_, pageHeight_, path)) return;
    GfxRGB rgb;
    state->getStrokeRGB(&rgb);
    const double scale = lengthScale(state);
    // Reach past the outline for the line's width, and for mitred corners beyond it.
    const double reach = 2 * state->getLineWidth() * scale + 1;
    if (path.points.size() > kMostShapePoints || paintsOnlyAsPicture(state) || clipShapesPath(path, reach)) {
        recordRenderedArea(state, &path, reach);
        return;
    }

    // Fill and stroke of one operator arrive as a fill, then a stroke of the same outline: the
    // stroke joins the shape the fill made.
    VectorPath* shape = &path;
    if (PageContent* page = currentPage(); page && !page->items.empty()) {
        auto* last = std::get_if<std::unique_ptr<VectorPath>>(&page->items.back().payload);
        if (last && *last && (*last)->filled && !(*last)->stroked && (*last)->verbs == path.verbs &&
            (*last)->points == path.points) {
            shape = last->get();
        }
    }
    shape->stroked = true;
    shape->strokeColour = colourOf(rgb);
    shape->strokeOpacity = opacity(state->getStrokeOpacity());
    shape->lineWidth = static_cast<float>(std::max(0.0, state->getLineWidth() * scale));
    shape->cap = static_cast<LineCap>(std::clamp(static_cast<int>(state->getLineCap()), 0, 2));
    shape->join = static_cast<LineJoin>(std::clamp(static_cast<int>(state->getLineJoin()), 0, 2));
    double phase = 0;
    const std::vector<double>& dash = state->getLineDash(&phase);
    double dashTotal = 0;
    for (double length : dash) dashTotal += std::max(0.0, length);
    if (dashTotal > 0) {  // a pattern of nothing but zero lengths draws a solid line
        for (double length : dash) shape->dash.push_back(static_cast<float>(std::max(0.0, length) * scale));
        shape->dashPhase = static_cast<float>(phase * scale);
    }
    if (shape == &path) append(makePathItem(std::move(path)));
}

void CaptureDevice::fillPath(GfxState* state, bool evenOdd) {
    VectorPath path;
    if (!outlineOf(state, pageWidth_, pageHeight_, path)) return;
    if (path.points.size() > kMostShapePoints || paintsOnlyAsPicture(state) || clipShapesPath(path, 1)) {
        recordRenderedArea(state, &path, 1);
        return;
    }
    GfxRGB rgb;
    state->getFillRGB(&rgb);
    path.filled = true;
    path.evenOdd = evenOdd;
    path.fillColour = colourOf(rgb);
    path.fillOpacity = opacity(state->getFillOpacity());
    append(makePathItem(std::move(path)));
}

void CaptureDevice::fill(GfxState* state) { fillPath(state, false); }

void CaptureDevice::eoFill(GfxState* state) { fillPath(state, true); }

namespace {

DevicePoint devicePoint(const PathPoint& point) {
    return DevicePoint{static_cast<std::int32_t>(std::lround(point.x)), static_cast<std::int32_t>(std::lround(point.y))};
}

// The closed polygons of an outline in device units, curves followed to within about a unit.
std::vector<std::vector<DevicePoint>> outlinePolygons(const VectorPath& path) {
    std::vector<std::vector<DevicePoint>> polygons;
    std::size_t at = 0;
    PathPoint current{};
    for (PathVerb verb : path.verbs) {
        switch (verb) {
        case PathVerb::Move:
            current = path.points[at++];
            polygons.emplace_back().push_back(devicePoint(current));
            break;
        case PathVerb::Line:
            current = path.points[at++];
            if (!polygons.empty()) polygons.back().push_back(devicePoint(current));
            break;
        case PathVerb::Curve: {
            const PathPoint p0 = current, p1 = path.points[at], p2 = path.points[at + 1], p3 = path.points[at + 2];
            at += 3;
            const double reach = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                                 std::hypot(p3.x - p2.x, p3.y - p2.y);
            const int steps = std::clamp(static_cast<int>(std::ceil(reach / 2)), 2, 256);
            for (int i = 1; i <= steps && !polygons.empty(); ++i) {
                const double t = double(i) / steps, u = 1 - t;
                const double x = u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x;
                const double y = u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y;
                polygons.back().push_back(devicePoint(PathPoint{static_cast<float>(x), static_cast<float>(y)}));
            }
            current = p3;
            break;
        }
        case PathVerb::Close:
            break;  // every polygon of a clip is closed
        }
    }
    return polygons;
}

}  // namespace

bool CaptureDevice::clipShapesPath(const VectorPath& path, double reach) const {
    // Most clips are rectangles, which cut a path exactly enough where the layout cuts it.
    if (clip_.isRectangle() || path.points.empty()) return false;
    const PathBounds b = boundsOf(path);
    const auto x = static_cast<std::int32_t>(std::floor(b.left - reach));
    const auto y = static_cast<std::int32_t>(std::floor(b.top - reach));
    return clipShapes(PageRectangle{x, y, static_cast<std::int32_t>(std::ceil(b.right + reach)) - x,
                                    static_cast<std::int32_t>(std::ceil(b.bottom + reach)) - y});
}

// The clip is the outline as the PDF gives it, every subpath under the one fill rule.
void CaptureDevice::clipPath(GfxState* state, FillRule rule) {
    VectorPath outline;
    if (!outlineOf(state, pageWidth_, pageHeight_, outline)) return;  // no path: the clip stays as it is
    std::vector<std::vector<DevicePoint>> polygons = outlinePolygons(outline);
    if (polygons.size() == 1) {
        clip_ = clip_.intersected(Region::polygon(polygons.front(), rule));
    } else {
        clip_ = clip_.intersected(Region::outline(polygons, rule));
    }
    recordClip(clip_);
}

void CaptureDevice::clip(GfxState* state) { clipPath(state, FillRule::nonZeroWinding); }

void CaptureDevice::eoClip(GfxState* state) { clipPath(state, FillRule::evenOdd); }

bool CaptureDevice::recordRenderedArea(GfxState* state, const VectorPath* within, double reach) {
    if (drawingSoftMask()) return true;
    double xMin, yMin, xMax, yMax;
    state->getClipBBox(&xMin, &yMin, &xMax, &yMax);
    if (within && !within->points.empty()) {
        const PathBounds b = boundsOf(*within);
        xMin = std::max(xMin, b.left - reach);
        xMax = std::min(xMax, b.right + reach);
        yMin = std::max(yMin, b.top - reach);
        yMax = std::min(yMax, b.bottom + reach);
    }
    const RegionRect bound = clip_.bound();
    const double left = std::max({xMin, 0.0, static_cast<double>(bound.left)});
    const double top = std::max({yMin, 0.0, static_cast<double>(bound.top)});
    const double right = std::min({xMax, static_cast<double>(pageWidth_), static_cast<double>(bound.right)});
    const double bottom = std::min({yMax, static_cast<double>(pageHeight_), static_cast<double>(bound.bottom)});
    if (!(right > left && bottom > top)) return true;
    auto picture = std::make_unique<Picture>();
    picture->x = static_cast<std::int32_t>(std::floor(left));
    picture->y = static_cast<std::int32_t>(std::floor(top));
    picture->width = std::max(1, static_cast<std::int32_t>(std::ceil(right)) - picture->x);
    picture->height = std::max(1, static_cast<std::int32_t>(std::ceil(bottom)) - picture->y);
    picture->rendered = true;
    if (!clip_.isRectangle()) {
        const RegionRect area{picture->x, picture->y, picture->x + picture->width, picture->y + picture->height};
        const Region whole = Region::rectangle(area.left, area.top, area.right, area.bottom);
        const Region inside = clip_.intersected(whole);
        if (inside.empty()) return true;
        if (!(inside == whole)) picture->renderedOpen = inside.pixelsWithin(area);
    }
    append(makePictureItem(std::move(picture)));
    pendingAreas_ = true;
    return true;
}

bool CaptureDevice::functionShadedFill(GfxState* state, GfxFunctionShading*) { return recordRenderedArea(state); }

bool CaptureDevice::axialShadedFill(GfxState* state, GfxAxialShading*, double, double) {
    return recordRenderedArea(state);
}

bool CaptureDevice::radialShadedFill(GfxState* state, GfxRadialShading*, double, double) {
    return recordRenderedArea(state);
}

bool CaptureDevice::gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading*) {
    return recordRenderedArea(state);
}

bool CaptureDevice::patchMeshShadedFill(GfxState* state, GfxPatchMeshShading*) { return recordRenderedArea(state); }

bool CaptureDevice::tilingPatternFill(GfxState* state, Gfx*, Catalog*, GfxTilingPattern*, const double*, int, int, int,
                                      int, double, double) {
    return recordRenderedArea(state);
}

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
