/*
 * Writes PNG images piece by piece to a sink, checks the header of an uncompressed 32-bit bitmap
 * and encodes such a bitmap. encodeBitmapAsPng() first collects the colours: one to 256 give an
 * indexed image, more give RGB or RGBA. Either way a PngEncoder emits the signature and header on
 * construction, takes rows from top to bottom through addRow() and closes the stream in finish().
 * Compressed bytes collect in one buffer that leaves as IDAT chunks. Errors stick in failed_ until
 * finish() returns false, by which time the sink may already hold part of an image.
 */
#include "records/png_encoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace quillmark {
namespace {

// Compressed bytes per IDAT chunk; only the last one may be shorter.
constexpr std::size_t kIdatSize = 1 << 16;

void putBigEndian(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

// Picks the neighbour, left, above or above left, closest to a + b - c; ties go to a, then b, as
// the PNG standard requires. With 10, 20 and 15 the estimate is 15, the distances are 5, 5 and 0,
// and c is chosen.
std::uint8_t paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
    if (pb <= pc) return static_cast<std::uint8_t>(b);
    return static_cast<std::uint8_t>(c);
}

// The usual heuristic: the filter whose output has the smallest sum of absolute signed bytes.
std::uint64_t cost(const std::uint8_t* row, std::size_t size) {
    std::uint64_t sum = 0;
    // Starts at 1 to leave out the filter number. A byte of 250 stands for -6 and costs 6.
    for (std::size_t i = 1; i < size; ++i) sum += row[i] < 128 ? row[i] : 256 - row[i];
    return sum;
}

std::uint32_t littleEndian(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

}  // namespace

PngEncoder::PngEncoder(std::uint32_t width, std::uint32_t height, Sink sink, bool alpha)
    : height_(height), sink_(std::move(sink)) {
    const std::size_t channels = alpha ? 4 : 3;
    start(width, 8, alpha ? 6 : 2, channels * static_cast<std::size_t>(width), channels);  // RGBA, RGB
}

PngEncoder::PngEncoder(std::uint32_t width, std::uint32_t height, Sink sink, const std::vector<std::uint32_t>& palette,
                       int bitDepth)
    : height_(height), filtered_(false), sink_(std::move(sink)) {
    // Rounded up to whole bytes: 10 pixels of 4 bits take 5 bytes, 11 take 6.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitDepth) + 7) / 8;
    start(width, static_cast<std::uint8_t>(bitDepth), 3, rowBytes, 1);
    std::vector<std::uint8_t> colours;
    std::vector<std::uint8_t> opacities;
    for (std::uint32_t colour : palette) {
        colours.push_back(static_cast<std::uint8_t>(colour >> 16));
        colours.push_back(static_cast<std::uint8_t>(colour >> 8));
        colours.push_back(static_cast<std::uint8_t>(colour));
        opacities.push_back(static_cast<std::uint8_t>(colour >> 24));
    }
    // Entries past the last see-through one are opaque without being listed.
    while (!opacities.empty() && opacities.back() == 255) opacities.pop_back();
    chunk("PLTE", colours.data(), colours.size());
    if (!opacities.empty()) chunk("tRNS", opacities.data(), opacities.size());
    // Checked after start(), which sets failed_ anew. Five colours at 2 bits fail, as only four
    // indices exist; addRow() and finish() then refuse.
    failed_ = failed_ || palette.empty() || palette.size() > 256u || palette.size() > (1u << bitDepth);
}

// Runs first in both constructors, since the signature and IHDR must precede all other bytes, and
// needs height_ and sink_ to be set by then. step is the distance in bytes to the same channel of
// the pixel on the left, used by the filters only.
void PngEncoder::start(std::uint32_t width, std::uint8_t bitDepth, std::uint8_t colourType, std::size_t rowBytes,
                       std::size_t step) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    sink_(std::string_view(reinterpret_cast<const char*>(signature), sizeof signature));
    std::uint8_t header[13] = {};
    putBigEndian(header, width);
    putBigEndian(header + 4, height_);
    header[8] = bitDepth;
    header[9] = colourType;
    chunk("IHDR", header, sizeof header);

    zlibReady_ = deflateInit(&stream_, 6) == Z_OK;
    failed_ = !zlibReady_;
    step_ = step;
    previous_.assign(rowBytes, 0);
    for (auto& row : filterRows_) row.resize(rowBytes + 1);
    idat_.resize(kIdatSize);
    stream_.next_out = idat_.data();
    stream_.avail_out = static_cast<uInt>(idat_.size());
}

PngEncoder::~PngEncoder() {
    if (zlibReady_) deflateEnd(&stream_);
}

// The length counts the data alone, while the CRC covers type and data. size may be 0 with a null
// data, as for IEND.
void PngEncoder::chunk(const char type[4], const std::uint8_t* data, std::size_t size) {
    std::uint8_t head[8];
    putBigEndian(head, static_cast<std::uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (size) crc = crc32(crc, data, static_cast<uInt>(size));
    std::uint8_t tail[4];
    putBigEndian(tail, static_cast<std::uint32_t>(crc));
    sink_(std::string_view(reinterpret_cast<const char*>(head), sizeof head));
    if (size) sink_(std::string_view(reinterpret_cast<const char*>(data), size));
    sink_(std::string_view(reinterpret_cast<const char*>(tail), sizeof tail));
}

// Runs deflate over the pending input, writing a full IDAT chunk whenever the buffer fills.
void PngEncoder::deflateOut(int flush) {
    for (;;) {
        int result = deflate(&stream_, flush);
        if (result == Z_STREAM_ERROR) {
            failed_ = true;
            return;
        }
        if (stream_.avail_out == 0) {
            chunk("IDAT", idat_.data(), idat_.size());
            stream_.next_out = idat_.data();
            stream_.avail_out = static_cast<uInt>(idat_.size());
            continue;
        }
        // While rows come in, used-up input ends the loop. With Z_FINISH it goes on to
        // Z_STREAM_END, because zlib may hold back more than one buffer.
        if (flush == Z_FINISH ? result == Z_STREAM_END : stream_.avail_in == 0) return;
    }
}

void PngEncoder::addRow(const std::uint8_t* row) {
    if (failed_ || rowsAdded_ >= height_) {
        failed_ = true;
        return;
    }
    // Each filter in its own loop, so the compiler can keep them tight; the row above is all
    // zeros for the first row, which is exactly PNG's rule.
    const std::size_t n = previous_.size();
    const std::uint8_t* up = previous_.data();
    std::uint8_t* out[5];
    for (int f = 0; f < 5; ++f) {
        out[f] = filterRows_[f].data();
        out[f][0] = static_cast<std::uint8_t>(f);
    }
    // Palette indices are not filtered: neighbouring numbers need not be similar colours.
    // previous_ stays untouched, as no filter reads it here.
    if (!filtered_) {
        std::memcpy(out[0] + 1, row, n);
        ++rowsAdded_;
        stream_.next_in = out[0];
        stream_.avail_in = static_cast<uInt>(n + 1);
        deflateOut(Z_NO_FLUSH);
        return;
    }
    const std::size_t step = step_;
    const std::size_t left = std::min<std::size_t>(step, n);
    // The first pixel has nothing on its left, so that neighbour counts as 0 and row[i - step]
    // must not be read.
    for (std::size_t i = 0; i < left; ++i) {
        out[0][i + 1] = row[i];
        out[1][i + 1] = row[i];
        out[2][i + 1] = static_cast<std::uint8_t>(row[i] - up[i]);
        out[3][i + 1] = static_cast<std::uint8_t>(row[i] - up[i] / 2);
        out[4][i + 1] = static_cast<std::uint8_t>(row[i] - up[i]);  // Paeth with a = c = 0 picks b
    }
    for (std::size_t i = step; i < n; ++i) out[0][i + 1] = row[i];
    for (std::size_t i = step; i < n; ++i) out[1][i + 1] = static_cast<std::uint8_t>(row[i] - row[i - step]);
    for (std::size_t i = step; i < n; ++i) out[2][i + 1] = static_cast<std::uint8_t>(row[i] - up[i]);
    // The sum is an int, so 200 and 100 give 150 and do not wrap at 256.
    for (std::size_t i = step; i < n; ++i) out[3][i + 1] = static_cast<std::uint8_t>(row[i] - (row[i - step] + up[i]) / 2);
    for (std::size_t i = step; i < n; ++i) out[4][i + 1] = static_cast<std::uint8_t>(row[i] - paeth(row[i - step], up[i], up[i - step]));

    int best = 0;
    std::uint64_t bestCost = UINT64_MAX;
    for (int f = 0; f < 5; ++f) {
        std::uint64_t c = cost(out[f], n + 1);
        // Strictly less, so equal costs keep the lower filter number.
        if (c < bestCost) {
            bestCost = c;
            best = f;
        }
    }
    // The unfiltered row is kept, because a decoder predicts from restored bytes. This has to wait
    // until the filters are done, as up points into previous_.
    std::memcpy(previous_.data(), row, n);
    ++rowsAdded_;
    stream_.next_in = out[best];
    stream_.avail_in = static_cast<uInt>(n + 1);
    deflateOut(Z_NO_FLUSH);
}

bool PngEncoder::finish() {
    // Too few rows fail as well; then neither the rest of the buffer nor IEND is written.
    if (!failed_ && rowsAdded_ == height_) {
        stream_.next_in = nullptr;
        stream_.avail_in = 0;
        deflateOut(Z_FINISH);
    } else {
        failed_ = true;
    }
    if (!failed_) {
        // deflateOut() sends full buffers only, so the tail is left here.
        std::size_t pending = idat_.size() - stream_.avail_out;
        if (pending) chunk("IDAT", idat_.data(), pending);
        chunk("IEND", nullptr, 0);
    }
    return !failed_;
}

// Reads the 40-byte header and fills view only when all checks pass; on refusal view is unchanged
// and reason, if given, says why. view.alpha and view.stride are not set.
bool parseBitmap(const std::uint8_t* data, std::size_t size, BitmapView& view, std::string* reason) {
    auto refuse = [&](const std::string& why) {
        if (reason) *reason = why;
        return false;
    };
    // Must come first: the fixed offsets below and size - 40 rely on it.
    if (size < 40) return refuse("picture data of " + std::to_string(size) + " bytes hold no bitmap header");
    std::uint32_t headerSize = littleEndian(data);
    auto width = static_cast<std::int32_t>(littleEndian(data + 4));
    auto height = static_cast<std::int32_t>(littleEndian(data + 8));
    unsigned bitCount = data[14] | data[15] << 8;
    std::uint32_t compression = littleEndian(data + 16);
    if (headerSize != 40) return refuse("bitmap header size " + std::to_string(headerSize) + ", expected 40");
    if (bitCount != 32 || compression != 0) {
        return refuse("bitmap of " + std::to_string(bitCount) + " bits per pixel, compression " +
                      std::to_string(compression) + "; expected 32 bits, uncompressed");
    }
    if (width <= 0 || height == 0 || height == INT32_MIN) {
        return refuse("bitmap of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
    }
    // A negative height means rows stored from top to bottom. A 100 x -50 bitmap has 50 rows and
    // needs 20000 bytes after the header.
    std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -static_cast<std::int64_t>(height) : height);
    // Both sides are below 2^31, so four times their product still fits in 64 bits.
    std::uint64_t needed = 4ull * static_cast<std::uint64_t>(width) * rows;
    if (needed > size - 40) {
        return refuse("bitmap of " + std::to_string(width) + " x " + std::to_string(rows) + " pixels needs " +
                      std::to_string(needed) + " bytes, the picture holds " + std::to_string(size - 40));
    }
    view.width = static_cast<std::uint32_t>(width);
    view.height = static_cast<std::uint32_t>(rows);
    view.bottomUp = height > 0;
    view.pixels = data + 40;
    return true;
}

namespace {

// The colours of a bitmap as 0xAARRGGBB (opacity 255 where the bitmap has none), in the order they
// first appear; nothing when there are more than 256.
std::optional<std::vector<std::uint32_t>> paletteOf(const BitmapView& bitmap, std::size_t stride) {
    std::vector<std::uint32_t> palette;
    std::uint32_t last = 0;
    bool any = false;
    for (std::uint32_t r = 0; r < bitmap.height; ++r) {
        const std::uint8_t* pixel = bitmap.pixels + static_cast<std::size_t>(r) * stride;
        for (std::uint32_t x = 0; x < bitmap.width; ++x, pixel += 4) {
            const std::uint32_t colour = static_cast<std::uint32_t>(bitmap.alpha ? pixel[3] : 255) << 24 |
                                         static_cast<std::uint32_t>(pixel[2]) << 16 |
                                         static_cast<std::uint32_t>(pixel[1]) << 8 | pixel[0];
            // Runs of one colour skip the search. any is needed because 0, the start value of
            // last, is itself a colour: black with opacity 0.
            if (any && colour == last) continue;
            any = true;
            last = colour;
            if (std::find(palette.begin(), palette.end(), colour) != palette.end()) continue;
            if (palette.size() == 256) return std::nullopt;
            palette.push_back(colour);
        }
    }
    return palette;
}

// Takes the smallest index size PNG offers that holds all colours: 5 colours take 4 bits, 17 take
// 8. palette must not be empty and must come from paletteOf() for this same bitmap, or the search
// below may find nothing.
bool encodeWithPalette(const BitmapView& bitmap, std::size_t stride, const std::vector<std::uint32_t>& palette,
                       const PngEncoder::Sink& sink) {
    const int bitDepth = palette.size() <= 2 ? 1 : palette.size() <= 4 ? 2 : palette.size() <= 16 ? 4 : 8;
    PngEncoder encoder(bitmap.width, bitmap.height, sink, palette, bitDepth);
    std::vector<std::uint8_t> row((static_cast<std::size_t>(bitmap.width) * bitDepth + 7) / 8);
    std::uint32_t lastColour = palette.front();
    std::uint8_t lastIndex = 0;
    for (std::uint32_t r = 0; r < bitmap.height; ++r) {
        // PNG rows run from top to bottom, so a bottom-up bitmap is read from its last row.
        std::uint32_t source = bitmap.bottomUp ? bitmap.height - 1 - r : r;
        const std::uint8_t* pixel = bitmap.pixels + static_cast<std::size_t>(source) * stride;
        // Indices are or-ed in below, so old bits must be cleared first, which also leaves the
        // padding zero.
        std::fill(row.begin(), row.end(), 0);
        for (std::uint32_t x = 0; x < bitmap.width; ++x, pixel += 4) {
            const std::uint32_t colour = static_cast<std::uint32_t>(bitmap.alpha ? pixel[3] : 255) << 24 |
                                         static_cast<std::uint32_t>(pixel[2]) << 16 |
                                         static_cast<std::uint32_t>(pixel[1]) << 8 | pixel[0];
            if (colour != lastColour) {
                lastColour = colour;
                lastIndex = static_cast<std::uint8_t>(std::find(palette.begin(), palette.end(), colour) - palette.begin());
            }
            const std::size_t bit = static_cast<std::size_t>(x) * bitDepth;
            // The leftmost pixel takes the highest bits: at 2 bits, x = 1 gives bit 2 and a shift
            // of 4, x = 3 a shift of 0.
            row[bit / 8] |= static_cast<std::uint8_t>(lastIndex << (8 - bitDepth - bit % 8));
        }
        encoder.addRow(row.data());
    }
    return encoder.finish();
}

}  // namespace

bool encodeBitmapAsPng(const BitmapView& bitmap, const PngEncoder::Sink& sink) {
    const std::size_t stride = bitmap.stride != 0 ? bitmap.stride : 4 * static_cast<std::size_t>(bitmap.width);
    // Without pixels the palette is empty and the encoder below is used, since encodeWithPalette()
    // reads palette.front().
    if (const auto palette = paletteOf(bitmap, stride); palette && !palette->empty()) {
        return encodeWithPalette(bitmap, stride, *palette, sink);
    }
    PngEncoder encoder(bitmap.width, bitmap.height, sink, bitmap.alpha);
    const std::size_t channels = bitmap.alpha ? 4 : 3;
    std::vector<std::uint8_t> row(channels * static_cast<std::size_t>(bitmap.width));
    for (std::uint32_t r = 0; r < bitmap.height; ++r) {
        std::uint32_t source = bitmap.bottomUp ? bitmap.height - 1 - r : r;
        const std::uint8_t* pixel = bitmap.pixels + static_cast<std::size_t>(source) * stride;
        std::uint8_t* out = row.data();
        for (std::uint32_t x = 0; x < bitmap.width; ++x, pixel += 4, out += channels) {
            // The bitmap stores blue first, PNG red first.
            out[0] = pixel[2];
            out[1] = pixel[1];
            out[2] = pixel[0];
            if (channels == 4) out[3] = pixel[3];
        }
        encoder.addRow(row.data());
    }
    return encoder.finish();
}

}  // namespace quillmark
