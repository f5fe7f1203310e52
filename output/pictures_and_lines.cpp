/*
 * Builds picture and line records from the items of a page, scaling positions and sizes by the
 * zoom factor. Copying and moving pictures share the same templates: the constness of the source
 * decides at compile time whether its pixels are copied or taken. The builders fill existing slots
 * of the record array and hand the advanced cursor back, so the next builder can go on from there.
 */
#include "output/pictures_and_lines.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>
#include <variant>

#include "output/writer_units.h"

namespace quillmark {
namespace {

// Nine 32-bit fields and two 16-bit fields: 9 * 4 + 2 * 2 = 40.
constexpr std::size_t kBitmapHeaderBytes = 40;
static_assert(kPictureHeaderRoom >= kBitmapHeaderBytes, "capture leaves room for the bitmap header");

// Writes the lowest byte first whatever the byte order of the machine: 40 becomes 28 00 00 00 in
// hex.
void putU32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void putU16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

// The BITMAPINFOHEADER in its little-endian file layout.
void writeBitmapHeader(std::uint8_t* at, const BitmapInfoHeader& header) {
    putU32(at + 0, header.biSize);
    // The casts of signed fields keep the bit pattern, so a negative height survives as its two's
    // complement.
    putU32(at + 4, static_cast<std::uint32_t>(header.biWidth));
    putU32(at + 8, static_cast<std::uint32_t>(header.biHeight));
    putU16(at + 12, header.biPlanes);
    putU16(at + 14, header.biBitCount);
    putU32(at + 16, header.biCompression);
    putU32(at + 20, header.biSizeImage);
    putU32(at + 24, static_cast<std::uint32_t>(header.biXPelsPerMeter));
    putU32(at + 28, static_cast<std::uint32_t>(header.biYPelsPerMeter));
    putU32(at + 32, header.biClrUsed);
    putU32(at + 36, header.biClrImportant);
}

}  // namespace

namespace {

// From a const picture the pixels are copied; from a picture the caller is done with they move
// into the record, and the bitmap header goes in front of them in the room capture left, so the
// pixels are never held twice.
template <typename Source>
std::unique_ptr<WriterPicture> buildPicture(Source& picture, float zoomScale) {
    constexpr bool takePixels = !std::is_const_v<Source>;
    // The data length is a 32-bit field: a picture whose pixels do not fit it cannot be stored.
    if (picture.pixels.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) - kBitmapHeaderBytes) {
        return nullptr;
    }
    auto record = std::make_unique<WriterPicture>();
    record->x = scaleTruncated(picture.x, zoomScale);
    record->y = scaleTruncated(picture.y, zoomScale);
    record->format = 3;
    record->width = scaleTruncated(picture.width, zoomScale);
    record->height = scaleTruncated(picture.height, zoomScale);
    std::uint8_t header[kBitmapHeaderBytes];
    writeBitmapHeader(header, picture.info.header);
    std::vector<std::uint8_t>& data = record->data;
    if constexpr (takePixels) {
        data = std::move(picture.pixels);
        // A moved-from vector has no promised content; clearing it leaves the picture with a
        // definite empty pixel list.
        picture.pixels.clear();
        // Shifts the pixels up by 40 bytes inside the same buffer if its capacity allows; without
        // that spare room the vector would reallocate and briefly hold the pixels twice.
        data.insert(data.begin(), header, header + kBitmapHeaderBytes);
    } else {
        // Built by appending, not by resizing and overwriting: pictures run to megabytes, and
        // zero-filling them first would cost a second pass over the memory.
        data.reserve(kBitmapHeaderBytes + picture.pixels.size());
        data.assign(header, header + kBitmapHeaderBytes);
        data.insert(data.end(), picture.pixels.begin(), picture.pixels.end());
    }
    record->dataLength = static_cast<std::int32_t>(record->data.size());
    return record;
}

template <typename Content>
std::size_t buildPictures(std::vector<WriterRecord>& records, std::size_t cursor, Content& content, float zoomScale) {
    for (auto& item : content.items) {
        // A full array ends the loop, so the items after that point give no records.
        if (cursor >= records.size()) break;
        if (item.kind != kPageItemPicture) continue;
        auto* owner = std::get_if<std::unique_ptr<Picture>>(&item.payload);
        if (owner == nullptr || *owner == nullptr) continue;
        std::unique_ptr<WriterPicture> record;
        if constexpr (std::is_const_v<Content>) {
            record = pictureRecord(static_cast<const Picture&>(**owner), zoomScale);
        } else {
            record = pictureRecordTakingPixels(**owner, zoomScale);
        }
        // A picture that cannot be stored uses up no slot; the next one takes its place and no gap
        // arises.
        if (!record) continue;
        records[cursor].kind = kWriterPicture;
        records[cursor].payload = std::move(record);
        ++cursor;
    }
    return cursor;
}

}  // namespace

std::unique_ptr<WriterPicture> pictureRecord(const Picture& picture, float zoomScale) {
    return buildPicture(picture, zoomScale);
}

std::unique_ptr<WriterPicture> pictureRecordTakingPixels(Picture& picture, float zoomScale) {
    // The non-const reference selects the branch that empties the picture's pixel list.
    return buildPicture(picture, zoomScale);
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
        // The test uses unscaled page units. On a page 600 wide, a start at x1 = 0 is dropped and
        // x1 = 1 is kept; an end at x2 = 600 is dropped, while x2 = -5 passes.
        const bool startsInside = segment->x1 > 0 && segment->x1 < w && segment->y1 > 0 && segment->y1 < h;
        const bool endsBeforeEdges = segment->x2 < w && segment->y2 < h;
        if (!startsInside || !endsBeforeEdges) continue;
        auto record = std::make_unique<WriterLine>();
        record->x = scaleTruncated(segment->x1, zoomScale);
        record->y = scaleTruncated(segment->y1, zoomScale);
        // Widened before subtracting, because an end far to the left of the start could overflow
        // 32 bits. The extent is scaled as one value, not as the difference of two scaled ends, so
        // rounding happens once.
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
