#include "layout/pictures_and_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "records/png_encoder.h"
#include "records/writer_units.h"

namespace quillmark {
namespace {

// The bodies of extension records carry a 32-bit length; an encoded picture keeps well below it.
constexpr std::size_t kLargestEncodedPicture = std::numeric_limits<std::uint32_t>::max() - (1u << 16);

// The part of a pixel grid of `count` cells spread over [start, end) that covers [from, to): the
// first cell and the cell after the last. Cells cut by the edges stay in; a rounding error does
// not add a cell.
std::pair<std::int64_t, std::int64_t> cellsCovering(double start, double end, std::int64_t count, double from,
                                                    double to) {
    const double cell = (end - start) / static_cast<double>(count);
    std::int64_t first = static_cast<std::int64_t>(std::floor((from - start) / cell + 1e-6));
    std::int64_t last = static_cast<std::int64_t>(std::ceil((to - start) / cell - 1e-6));
    first = std::clamp<std::int64_t>(first, 0, count - 1);
    last = std::clamp<std::int64_t>(last, first + 1, count);
    return {first, last};
}

bool anyTransparent(const BitmapView& view) {
    for (std::uint32_t row = 0; row < view.height; ++row) {
        const std::uint8_t* pixel = view.pixels + row * view.stride;
        for (std::uint32_t x = 0; x < view.width; ++x, pixel += 4) {
            if (pixel[3] != 255) return true;
        }
    }
    return false;
}

// Content is a const Picture (its data copied) or a Picture the caller is done with (its JPEG data
// moved into the record, its pixels released once encoded).
template <typename Content>
WriterRecord buildEncodedPicture(Content& picture, float zoomScale) {
    constexpr bool takeData = !std::is_const_v<Content>;
    WriterRecord record;
    const std::int64_t pixelWidth = picture.info.header.biWidth;
    const std::int64_t pixelHeight = picture.info.header.biHeight;
    if (pixelWidth <= 0 || pixelHeight <= 0 || picture.width <= 0 || picture.height <= 0) return record;

    // The placement and the part of it that shows, device units.
    double left = picture.x, top = picture.y;
    double right = left + picture.width, bottom = top + picture.height;
    double visibleLeft = left, visibleTop = top, visibleRight = right, visibleBottom = bottom;
    if (picture.visible) {
        visibleLeft = std::max<double>(left, picture.visible->left);
        visibleTop = std::max<double>(top, picture.visible->top);
        visibleRight = std::min<double>(right, picture.visible->right);
        visibleBottom = std::min<double>(bottom, picture.visible->bottom);
    }
    if (!(visibleRight > visibleLeft && visibleBottom > visibleTop)) return record;

    auto encoded = std::make_unique<WriterEncodedPicture>();
    if (!picture.jpeg.empty()) {
        if (picture.jpeg.size() > kLargestEncodedPicture) return record;
        encoded->encoding = PictureEncoding::Jpeg;
        encoded->pixelWidth = static_cast<std::uint32_t>(pixelWidth);
        encoded->pixelHeight = static_cast<std::uint32_t>(pixelHeight);
        if constexpr (takeData) {
            encoded->bytes = std::move(picture.jpeg);
            picture.jpeg = {};
        } else {
            encoded->bytes = picture.jpeg;
        }
    } else {
        if (picture.pixels.size() != static_cast<std::uint64_t>(pixelWidth) * pixelHeight * 4) return record;
        // Whole columns and rows of pixels outside the visible part are left out of the PNG; the
        // placement shrinks to the pixels kept, and the visible part cuts what is left of the
        // pixels at its edges.
        const auto [firstColumn, endColumn] = cellsCovering(left, right, pixelWidth, visibleLeft, visibleRight);
        const auto [firstRow, endRow] = cellsCovering(top, bottom, pixelHeight, visibleTop, visibleBottom);
        const double columnWidth = (right - left) / static_cast<double>(pixelWidth);
        const double rowHeight = (bottom - top) / static_cast<double>(pixelHeight);
        right = left + static_cast<double>(endColumn) * columnWidth;
        left += static_cast<double>(firstColumn) * columnWidth;
        bottom = top + static_cast<double>(endRow) * rowHeight;
        top += static_cast<double>(firstRow) * rowHeight;

        BitmapView view;
        view.width = static_cast<std::uint32_t>(endColumn - firstColumn);
        view.height = static_cast<std::uint32_t>(endRow - firstRow);
        view.bottomUp = true;
        view.stride = 4 * static_cast<std::size_t>(pixelWidth);
        // Rows are stored bottom row first: the lowest row kept is buffer row pixelHeight - endRow.
        view.pixels = picture.pixels.data() + static_cast<std::size_t>(pixelHeight - endRow) * view.stride +
                      4 * static_cast<std::size_t>(firstColumn);
        view.alpha = picture.alpha && anyTransparent(view);
        std::vector<std::uint8_t>& png = encoded->bytes;
        bool fits = true;
        const bool encodedWell = encodeBitmapAsPng(view, [&](std::string_view bytes) {
            if (png.size() + bytes.size() > kLargestEncodedPicture) fits = false;
            if (fits) png.insert(png.end(), bytes.begin(), bytes.end());
        });
        if constexpr (takeData) picture.pixels = {};
        if (!encodedWell || !fits) return record;
        encoded->encoding = PictureEncoding::Png;
        encoded->pixelWidth = view.width;
        encoded->pixelHeight = view.height;
    }
    const auto units = [zoomScale](double device) { return static_cast<float>(device * zoomScale); };
    encoded->x = units(left);
    encoded->y = units(top);
    encoded->width = units(right - left);
    encoded->height = units(bottom - top);
    encoded->visibleLeft = units(visibleLeft);
    encoded->visibleTop = units(visibleTop);
    encoded->visibleRight = units(visibleRight);
    encoded->visibleBottom = units(visibleBottom);
    record.kind = kWriterEncodedPicture;
    record.payload = std::move(encoded);
    return record;
}

// One record per Picture item, in item order, from a const content (data copied) or from a
// content the caller is done with (data moved or released).
template <typename Content>
std::size_t buildPictures(std::vector<WriterRecord>& records, std::size_t cursor, Content& content, float zoomScale) {
    for (auto& item : content.items) {
        if (cursor >= records.size()) break;
        if (item.kind != kPageItemPicture) continue;
        auto* owner = std::get_if<std::unique_ptr<Picture>>(&item.payload);
        if (owner == nullptr || *owner == nullptr) continue;
        WriterRecord record;
        if constexpr (std::is_const_v<Content>) {
            record = encodedPictureRecord(static_cast<const Picture&>(**owner), zoomScale);
        } else {
            record = encodedPictureRecord(std::move(**owner), zoomScale);
        }
        if (record.kind == kWriterEmpty) continue;
        records[cursor] = std::move(record);
        ++cursor;
    }
    return cursor;
}

}  // namespace

WriterRecord encodedPictureRecord(const Picture& picture, float zoomScale) {
    return buildEncodedPicture(picture, zoomScale);
}

WriterRecord encodedPictureRecord(Picture&& picture, float zoomScale) {
    return buildEncodedPicture(picture, zoomScale);
}

std::size_t addPictures(std::vector<WriterRecord>& records, std::size_t cursor, const PageContent& content,
                        float zoomScale) {
    return buildPictures(records, cursor, content, zoomScale);
}

std::size_t movePictures(std::vector<WriterRecord>& records, std::size_t cursor, PageContent& content,
                         float zoomScale) {
    return buildPictures(records, cursor, content, zoomScale);
}

std::size_t addLines(std::vector<WriterRecord>& records, std::size_t cursor, const PageContent& content,
                     float zoomScale) {
    const std::int32_t w = content.pageWidth;
    const std::int32_t h = content.pageHeight;
    for (const PageItem& item : content.items) {
        if (cursor >= records.size()) break;
        const LineSegment* segment = item.kind == kPageItemLine ? item.line() : nullptr;
        if (segment == nullptr) continue;
        const bool startsInside = segment->x1 > 0 && segment->x1 < w && segment->y1 > 0 && segment->y1 < h;
        const bool endsBeforeEdges = segment->x2 < w && segment->y2 < h;
        if (!startsInside || !endsBeforeEdges) continue;
        auto record = std::make_unique<WriterLine>();
        record->x = scaleTruncated(segment->x1, zoomScale);
        record->y = scaleTruncated(segment->y1, zoomScale);
        record->dx = scaleTruncated(static_cast<std::int64_t>(segment->x2) - segment->x1, zoomScale);
        record->dy = scaleTruncated(static_cast<std::int64_t>(segment->y2) - segment->y1, zoomScale);
        record->lineWidth = scaleTruncated(segment->penWidth, zoomScale);
        record->colour = segment->colour;
        record->style = segment->style;
        records[cursor].kind = kWriterLine;
        records[cursor].payload = std::move(record);
        ++cursor;
    }
    return cursor;
}

}  // namespace quillmark
