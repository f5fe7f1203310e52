// Picture capture: images and stencil masks become 32-bit Pictures.
//
// A stencil mask and an image with a mask (a soft mask of grey levels, an explicit one-bit mask
// or a colour key) keep the mask as the opacity of their pixels: what the mask hides lets the page
// and whatever lies under the picture show.
//
// Every image is decoded once, row by row, into a buffer of 4 bytes per sample pixel; the
// Picture keeps the sample grid and the page rectangle it covers, which may differ in size. An
// upright, unmasked 8-bit grey or RGB image whose data is a JPEG is not decoded at all: the
// Picture keeps the JPEG data as the PDF holds it. Where the clip in force cuts the picture's
// rectangle, the Picture notes the part that shows; a picture the clip hides is not captured.
// DCT-encoded stencil masks are not decoded but written out as JPEG files into the user's
// private cache directory. Whenever a callback draws nothing, the data of an inline image is
// still read so that the content stream goes on after it.
#include "extract/capture_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <optional>

#include <GfxState.h>
#include <Object.h>
#include <Stream.h>

#include "extract/device_rounding.h"
#include "extract/image_conversion.h"
#include "extract/jpeg_frame.h"
#include "platform/user_directories.h"

namespace quillmark {

namespace {

// Pictures larger than this many pixel bytes are not captured (their size could not be described
// by the picture header's 32-bit fields).
constexpr std::uint64_t kMaxPixelBytes = std::numeric_limits<std::int32_t>::max();
// A picture made finer than its samples (to the page's resolution for a clip's outline, to its
// mask's grid) stays within this; a larger one keeps its own grid.
constexpr std::uint64_t kMostResampledBytes = std::uint64_t(1) << 26;

// Reads and discards bytes of an image's data.
void discardImageData(Stream* str, std::uint64_t bytes) {
    str->reset();
    unsigned char chunk[4096];
    while (bytes > 0) {
        const int want = bytes > sizeof chunk ? int(sizeof chunk) : int(bytes);
        const int got = str->doGetChars(want, chunk);
        if (got <= 0) break;
        bytes -= std::uint64_t(got);
    }
    str->close();
}

void skipImage(Stream* str, int width, int height, int components, int bits, bool inlineImage) {
    if (!inlineImage || width <= 0 || height <= 0) return;
    const std::uint64_t rowBytes = (std::uint64_t(width) * components * bits + 7) / 8;
    discardImageData(str, rowBytes * std::uint64_t(height));
}

void skipMask(Stream* str, int width, int height, bool inlineImage) { skipImage(str, width, height, 1, 1, inlineImage); }

bool pixelBytesFit(int width, int height) {
    return width > 0 && height > 0 && std::uint64_t(width) * std::uint64_t(height) * 4 <= kMaxPixelBytes;
}

// Creates the dump file exclusively (never through a symbolic link, never over an existing file);
// an existing name moves on to the next number. -1 when no file could be created.
int createDumpFile(const std::string& prefix, int& counter) {
    const std::optional<std::string> directory = userCacheDirectory();
    if (!directory) return -1;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, "-%03d.jpg", counter);
        ++counter;
        const std::string path = *directory + "/" + prefix + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// Copies the bytes below the DCT filter (the JPEG data) into the file.
void copyEncodedData(Stream* dctStream, int fd) {
    Stream* encoded = dctStream->getNextStream();
    if (!encoded) return;
    encoded->reset();
    unsigned char chunk[8192];
    for (;;) {
        const int got = encoded->doGetChars(sizeof chunk, chunk);
        if (got <= 0) break;
        for (int written = 0; written < got;) {
            const ssize_t n = ::write(fd, chunk + written, std::size_t(got - written));
            if (n < 0) {
                if (errno == EINTR) continue;
                return;
            }
            written += int(n);
        }
    }
    encoded->close();
}

// Whether the filter of an image stream is DCTDecode alone, with no colour transform stated: then
// the data under the filter is a JPEG that any JPEG reader shows as the PDF does.
bool onlyDctFilter(Stream* str) {
    Dict* dict = str->getDict();
    if (!dict) return false;
    const Object filter = dict->lookup("Filter");
    const bool dct = filter.isName("DCTDecode") ||
                     (filter.isArray() && filter.arrayGetLength() == 1 && filter.arrayGet(0).isName("DCTDecode"));
    if (!dct) return false;
    Object parameters = dict->lookup("DecodeParms");
    if (parameters.isArray()) parameters = parameters.arrayGetLength() == 1 ? parameters.arrayGet(0) : Object(objNull);
    return !parameters.isDict() || !parameters.dictLookup("ColorTransform").isNum();
}

// Whether the samples of an image are 8-bit grey or RGB as they stand: no colour conversion and
// no decode array other than [0 1] per component.
bool plainGreyOrRgb(GfxImageColorMap* colorMap) {
    if (colorMap->getBits() != 8) return false;
    GfxColorSpace* space = colorMap->getColorSpace();
    const int components = colorMap->getNumPixelComps();
    if (!space || space->getNComps() != components) return false;
    const GfxColorSpaceMode mode = space->getMode();
    const bool plain = mode == csDeviceGray || mode == csDeviceRGB ||
                       (mode == csICCBased && (components == 1 || components == 3));
    if (!plain) return false;
    for (int i = 0; i < components; ++i) {
        if (colorMap->getDecodeLow(i) != 0.0 || colorMap->getDecodeHigh(i) != 1.0) return false;
    }
    return true;
}

// The JPEG data under the DCT filter of an image, when it is a JPEG of the image's own size and
// components that every JPEG reader reads; empty otherwise, and when it is longer than the limit.
std::vector<std::uint8_t> jpegData(Stream* str, int width, int height, int components, std::uint64_t limit) {
    Stream* encoded = str->getNextStream();
    BaseStream* base = str->getBaseStream();
    if (!encoded || !base || base->getLength() < 0 || std::uint64_t(base->getLength()) > limit) return {};
    std::vector<std::uint8_t> data;
    encoded->reset();
    unsigned char chunk[8192];
    bool tooLong = false;
    try {
        for (;;) {
            const int got = encoded->doGetChars(sizeof chunk, chunk);
            if (got <= 0) break;
            if (data.size() + std::size_t(got) > limit) {
                tooLong = true;
                break;
            }
            data.insert(data.end(), chunk, chunk + got);
        }
    } catch (const std::bad_alloc&) {
        tooLong = true;
    }
    encoded->close();
    if (tooLong) return {};
    const std::optional<JpegFrame> frame = readJpegFrame(data.data(), data.size());
    if (!frame || !frame->huffman || frame->precision != 8 || frame->components != components ||
        frame->width != width || frame->height != height) {
        return {};
    }
    return data;
}

// The coverage grid of a mask of the given size, or nothing when it cannot be held.
std::optional<MaskCoverage> coverageGrid(int width, int height) {
    if (!pixelBytesFit(width, height)) return std::nullopt;
    MaskCoverage coverage;
    coverage.width = width;
    coverage.height = height;
    try {
        // Rows the mask's data does not reach let the image through.
        coverage.values.assign(std::size_t(width) * std::size_t(height), 255);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return coverage;
}

// A soft mask: each sample's grey value is its coverage.
std::optional<MaskCoverage> readSoftMask(Stream* maskStr, int width, int height, GfxImageColorMap* maskColorMap) {
    if (!maskStr || !maskColorMap || !maskColorMap->isOk()) return std::nullopt;
    std::optional<MaskCoverage> coverage = coverageGrid(width, height);
    if (!coverage) return std::nullopt;
    const int components = maskColorMap->getNumPixelComps();
    ImageStream mask(maskStr, width, components, maskColorMap->getBits());
    mask.reset();
    for (int row = 0; row < height; ++row) {
        const unsigned char* line = mask.getLine();
        if (!line) break;
        std::uint8_t* out = coverage->values.data() + std::size_t(row) * std::size_t(width);
        for (int x = 0; x < width; ++x, line += components) {
            GfxGray grey;
            maskColorMap->getGray(line, &grey);
            out[x] = static_cast<std::uint8_t>(std::clamp(colToDbl(grey), 0.0, 1.0) * 255 + 0.5);
        }
    }
    mask.close();
    return coverage;
}

// An explicit mask: one bit per sample; by default a 0 sample lets the image through, with the
// mask's decode array reversed a 1 sample does.
std::optional<MaskCoverage> readExplicitMask(Stream* maskStr, int width, int height, bool invert) {
    if (!maskStr) return std::nullopt;
    std::optional<MaskCoverage> coverage = coverageGrid(width, height);
    if (!coverage) return std::nullopt;
    ImageStream mask(maskStr, width, 1, 1);
    mask.reset();
    for (int row = 0; row < height; ++row) {
        const unsigned char* line = mask.getLine();
        if (!line) break;
        std::uint8_t* out = coverage->values.data() + std::size_t(row) * std::size_t(width);
        for (int x = 0; x < width; ++x) out[x] = ((line[x] != 0) == invert) ? 255 : 0;
    }
    mask.close();
    return coverage;
}

}  // namespace

PictureVisibility CaptureDevice::visibleThroughClip(const PageRectangle& rectangle) const {
    const RegionRect bound = clip_.bound();
    return visibleRectangle(rectangle, bound.left, bound.top, bound.right, bound.bottom);
}

void CaptureDevice::recordRenderedRectangle(GfxState* state, const PageRectangle& rectangle) {
    VectorPath corners;
    corners.points = {PathPoint{static_cast<float>(rectangle.x), static_cast<float>(rectangle.y)},
                      PathPoint{static_cast<float>(rectangle.x + rectangle.width),
                                static_cast<float>(rectangle.y + rectangle.height)}};
    recordRenderedArea(state, &corners);
}

bool CaptureDevice::clipShapes(const PageRectangle& rectangle) const {
    if (clip_.isRectangle()) return false;
    const Region inside = clip_.intersected(
        Region::rectangle(rectangle.x, rectangle.y, rectangle.x + rectangle.width, rectangle.y + rectangle.height));
    if (inside.empty()) return false;
    const RegionRect bound = inside.bound();
    return !(inside == Region::rectangle(bound.left, bound.top, bound.right, bound.bottom));
}

void CaptureDevice::cutToClipShape(Picture& picture) const {
    const PageRectangle rectangle{picture.x, picture.y, picture.width, picture.height};
    if (picture.pixels.empty() || !clipShapes(rectangle)) return;
    std::optional<ClippedPixels> clipped;
    try {
        clipped = clipPixelsToRegion(picture.pixels, picture.info.header.biWidth, picture.info.header.biHeight,
                                     picture.alpha, rectangle, clip_, kMostResampledBytes);
    } catch (const std::bad_alloc&) {
        return;
    }
    if (!clipped) return;
    picture.pixels = std::move(clipped->pixels);
    picture.info.header.biWidth = clipped->width;
    picture.info.header.biHeight = clipped->height;
    picture.alpha = true;
}

void CaptureDevice::dumpEncodedMask(Stream* str) {
    const int fd = createDumpFile(dumpPrefix_, imageCounter_);
    if (fd < 0) return;
    copyEncodedData(str, fd);
    ::close(fd);
}

void CaptureDevice::drawImageMask(GfxState* state, Object* /*ref*/, Stream* str, int width, int height, bool invert,
                                  bool /*interpolate*/, bool inlineImg) {
    const TransformMatrix matrix = TransformMatrix::fromArray(state->getCTM());
    const StencilPlacement placement = placeStencil(matrix, pageWidth_, pageHeight_);
    const PictureVisibility visibility = visibleThroughClip(placement.rectangle);
    if (!placement.drawn || !visibility.anything || !pixelBytesFit(width, height)) {
        skipMask(str, width, height, inlineImg);
        return;
    }
    if (paintsOnlyAsPicture(state)) {
        skipMask(str, width, height, inlineImg);
        recordRenderedRectangle(state, placement.rectangle);
        return;
    }

    GfxRGB rgb;
    state->getFillRGB(&rgb);
    const std::uint32_t paint = stencilPaintColour(colToDbl(rgb.r), colToDbl(rgb.g), colToDbl(rgb.b));

    if (str->getKind() == strDCT) {
        // The data of an inline mask runs on inside the content stream, so only masks that are
        // stream objects can be copied out whole.
        if (inlineImg) skipMask(str, width, height, inlineImg);
        else dumpEncodedMask(str);
        return;
    }

    std::vector<std::uint8_t> bits;
    try {
        bits.assign(stencilRowBytes(width) * std::size_t(height), 0);
    } catch (const std::bad_alloc&) {
        skipMask(str, width, height, inlineImg);
        return;
    }
    const std::size_t rowBytes = stencilRowBytes(width);
    const int readBytes = (width + 7) / 8;
    str->reset();
    for (int k = 0; k < height; ++k) {
        std::uint8_t* row = bits.data() + std::size_t(placement.flip ? k : height - 1 - k) * rowBytes;
        const int got = str->doGetChars(readBytes, row);
        if (!invert)
            for (int i = 0; i < std::max(got, 0); ++i) row[i] = std::uint8_t(~row[i]);
        if (got < readBytes) {
            // The data ended early: the rest is not painted.
            for (int i = std::max(got, 0); i < readBytes; ++i) row[i] = 0;
            break;
        }
    }
    str->close();

    std::int32_t bufferWidth = width;
    std::int32_t bufferHeight = height;
    std::vector<std::uint8_t> pixels;
    try {
        pixels = expandStencil(bits, width, height, paint);
        bits = {};
        if (placement.turned) {
            pixels = turnPixels(pixels, width, height);
            std::swap(bufferWidth, bufferHeight);
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    if (placement.flip) reverseRows(pixels, bufferWidth, bufferHeight);
    std::unique_ptr<Picture> picture =
        makePicture(std::move(pixels), bufferWidth, bufferHeight, paint, placement.rectangle);
    picture->alpha = true;
    picture->visible = visibility.crop;
    cutToClipShape(*picture);
    append(makePictureItem(std::move(picture)));
}

void CaptureDevice::drawImage(GfxState* state, Object* /*ref*/, Stream* str, int width, int height,
                              GfxImageColorMap* colorMap, bool /*interpolate*/, const int* maskColors,
                              bool inlineImg) {
    captureImage(state, str, width, height, colorMap, maskColors, inlineImg, nullptr);
}

void CaptureDevice::drawMaskedImage(GfxState* state, Object* /*ref*/, Stream* str, int width, int height,
                                    GfxImageColorMap* colorMap, bool /*interpolate*/, Stream* maskStr, int maskWidth,
                                    int maskHeight, bool maskInvert, bool /*maskInterpolate*/) {
    const std::optional<MaskCoverage> coverage = readExplicitMask(maskStr, maskWidth, maskHeight, maskInvert);
    captureImage(state, str, width, height, colorMap, nullptr, false, coverage ? &*coverage : nullptr);
}

void CaptureDevice::drawSoftMaskedImage(GfxState* state, Object* /*ref*/, Stream* str, int width, int height,
                                        GfxImageColorMap* colorMap, bool /*interpolate*/, Stream* maskStr,
                                        int maskWidth, int maskHeight, GfxImageColorMap* maskColorMap,
                                        bool /*maskInterpolate*/) {
    const std::optional<MaskCoverage> coverage = readSoftMask(maskStr, maskWidth, maskHeight, maskColorMap);
    captureImage(state, str, width, height, colorMap, nullptr, false, coverage ? &*coverage : nullptr);
}

void CaptureDevice::captureImage(GfxState* state, Stream* str, int width, int height, GfxImageColorMap* colorMap,
                                 const int* maskColors, bool inlineImg, const MaskCoverage* coverage) {
    const int components = colorMap ? colorMap->getNumPixelComps() : 0;
    const int bits = colorMap ? colorMap->getBits() : 0;
    const TransformMatrix matrix = TransformMatrix::fromArray(state->getCTM());
    const PageRectangle rectangle = imageDestination(matrix, pageWidth_, pageHeight_);
    const PictureVisibility visibility = visibleThroughClip(rectangle);
    if (!colorMap || !colorMap->isOk() || rectangle.width <= 0 || rectangle.height <= 0 || !visibility.anything ||
        !pixelBytesFit(width, height)) {
        skipImage(str, width, height, components, bits, inlineImg);
        return;
    }
    if (paintsOnlyAsPicture(state)) {
        skipImage(str, width, height, components, bits, inlineImg);
        recordRenderedRectangle(state, rectangle);
        return;
    }
    const ImageOrientation orientation = imageOrientation(matrix);

    // A JPEG that shows upright, unmasked and uncut, in colours that need no conversion, stays
    // the PDF's own JPEG data. Turned (|b| > |a|), mirrored or upside-down images are decoded.
    const bool upright = std::fabs(matrix.b) <= std::fabs(matrix.a) && !orientation.mirror && !orientation.keepOrder;
    if (str->getKind() == strDCT && !inlineImg && !maskColors && !coverage && upright && !visibility.crop &&
        onlyDctFilter(str) && plainGreyOrRgb(colorMap) && !clipShapes(rectangle)) {
        // Never more than the decoded pixels could take, and never more than the pixels would
        // need with room for the JPEG's own headers (profiles, thumbnails).
        const std::uint64_t limit = std::min<std::uint64_t>(kMaxPixelBytes, std::uint64_t(width) * height * 4 + (1u << 20));
        std::vector<std::uint8_t> jpeg = jpegData(str, width, height, components, limit);
        if (!jpeg.empty()) {
            std::unique_ptr<Picture> picture = makePicture({}, width, height, 0, rectangle);
            picture->jpeg = std::move(jpeg);
            append(makePictureItem(std::move(picture)));
            return;
        }
    }

    std::vector<std::uint8_t> pixels;
    try {
        pixels = newPixelBuffer(std::size_t(width) * std::size_t(height) * 4);
    } catch (const std::bad_alloc&) {
        skipImage(str, width, height, components, bits, inlineImg);
        return;
    }

    ImageStream image(str, width, components, bits);
    image.reset();

    // Single-component images (grey, indexed, separations) of up to 8 bits have at most 256
    // sample values: convert each once.
    std::uint8_t table[256][4];
    const bool useTable = components == 1 && bits <= 8;
    if (useTable) {
        for (int value = 0; value < (1 << bits); ++value) {
            unsigned char sample = static_cast<unsigned char>(value);
            GfxRGB rgb;
            colorMap->getRGB(&sample, &rgb);
            putImagePixel(table[value], colToDbl(rgb.r), colToDbl(rgb.g), colToDbl(rgb.b));
        }
    }

    const std::size_t rowBytes = std::size_t(width) * 4;
    for (int k = 0; k < height; ++k) {
        const unsigned char* line = image.getLine();
        if (!line) break;
        std::uint8_t* out = pixels.data() + std::size_t(orientation.keepOrder ? k : height - 1 - k) * rowBytes;
        for (int x = 0; x < width; ++x, out += 4, line += components) {
            if (maskColors && insideColourKey(line, components, maskColors)) {
                putColourKeyPixel(out);
                continue;
            }
            if (coverage) {
                GfxRGB rgb;
                colorMap->getRGB(line, &rgb);
                putCoveredImagePixel(out, colToDbl(rgb.r), colToDbl(rgb.g), colToDbl(rgb.b),
                                     coverage->at(x, k, width, height));
            } else if (useTable) {
                std::memcpy(out, table[*line], 4);
            } else {
                GfxRGB rgb;
                colorMap->getRGB(line, &rgb);
                putImagePixel(out, colToDbl(rgb.r), colToDbl(rgb.g), colToDbl(rgb.b));
            }
            if (maskColors) out[3] = 255;
        }
    }
    image.close();

    if (coverage) {
        try {
            resampleToFinerMask(pixels, width, height, orientation.keepOrder, *coverage, kMostResampledBytes);
        } catch (const std::bad_alloc&) {
            // the picture keeps its own grid
        }
    }
    if (orientation.mirror) mirrorRows(pixels, width, height);
    std::unique_ptr<Picture> picture = makePicture(std::move(pixels), width, height, 0, rectangle);
    picture->alpha = maskColors != nullptr || coverage != nullptr;
    picture->visible = visibility.crop;
    // A quarter-turned image keeps its pixels in the PDF's order, which the clip's rows do not follow.
    if (std::fabs(matrix.b) <= std::fabs(matrix.a)) cutToClipShape(*picture);
    append(makePictureItem(std::move(picture)));
}

}  // namespace quillmark
