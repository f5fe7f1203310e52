/*
 * Builds the trace as one string: pageContentJsonLines writes the page object, then asks each item
 * which payload it holds and hands that to the line builder for its kind. The builders share small
 * formatters for strings, floats and rectangles, so escaping and number format are decided in one
 * place. Pixels enter the trace only as a byte count and a digest. Nothing is kept between calls.
 */
#include "extract/content_json.h"

#include <charconv>
#include <cstdio>

#include <sodium.h>

#include "extract/region_data.h"
#include "platform/code_page.h"

namespace quillmark {

namespace {

std::string jsonString(const std::string& utf8) { return "\"" + jsonEscape(utf8) + "\""; }

// to_chars writes the shortest digits that read back as the same float and ignores the locale, so
// the decimal point stays a point. It adds no terminator, which is why the string ends at
// result.ptr.
std::string floatText(float value) {
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string rectText(const DeviceRect& rect) {
    return "[" + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) +
           "," + std::to_string(rect.bottom) + "]";
}

// The precise values are narrowed to float first, which keeps the noise of their last digits out
// of the trace: 0.30000000000000004 is written as 0.3. Text and face name are both converted to
// UTF-8 before jsonString escapes them.
std::string textLine(const TextRun& run) {
    return "{\"type\":\"text\",\"x\":" + std::to_string(run.x) + ",\"y\":" + std::to_string(run.y) +
           ",\"text\":" + jsonString(utf16ToCodePage(run.text, "UTF-8")) + ",\"length\":" +
           std::to_string(run.length) + ",\"faceName\":" + jsonString(codePageToUtf8(run.faceName)) +
           ",\"advance\":" + std::to_string(run.advance) + ",\"fontSize\":" + std::to_string(run.fontSize) +
           ",\"bold\":" + std::to_string(run.bold) + ",\"italic\":" + std::to_string(run.italic) +
           ",\"orientation\":" + std::to_string(run.orientation) + ",\"colour\":" + std::to_string(run.colour) +
           ",\"preciseX\":" + floatText(static_cast<float>(run.preciseX)) + ",\"preciseY\":" +
           floatText(static_cast<float>(run.preciseY)) + ",\"preciseAdvance\":" +
           floatText(static_cast<float>(run.preciseAdvance)) + ",\"preciseFontSize\":" +
           floatText(static_cast<float>(run.preciseFontSize)) + ",\"preciseAngle\":" +
           floatText(static_cast<float>(run.preciseAngle)) + ",\"fontFlags\":" + std::to_string(run.fontFlags) +
           "}";
}

std::string pictureLine(const Picture& picture) {
    const RgbQuad& quad = picture.info.palette[1];
    // Packs the entry as 0x00BBGGRR: red 255, green 128 and blue 0 give 255 + 32768 = 33023.
    std::uint32_t palette1 = quad.red | static_cast<std::uint32_t>(quad.green) << 8 |
                             static_cast<std::uint32_t>(quad.blue) << 16;
    // A picture that has no pixels yet shows pixelBytes 0 and the digest of no bytes; one without
    // a visible rectangle shows null.
    return "{\"type\":\"picture\",\"x\":" + std::to_string(picture.x) + ",\"y\":" + std::to_string(picture.y) +
           ",\"width\":" + std::to_string(picture.width) + ",\"height\":" + std::to_string(picture.height) +
           ",\"biWidth\":" + std::to_string(picture.info.header.biWidth) + ",\"biHeight\":" +
           std::to_string(picture.info.header.biHeight) + ",\"palette1\":" + std::to_string(palette1) +
           ",\"pixelBytes\":" + std::to_string(picture.pixels.size()) + ",\"pixelsSha256\":\"" +
           sha256Hex(picture.pixels.data(), picture.pixels.size()) + "\",\"alpha\":" + (picture.alpha ? "1" : "0") +
           ",\"jpegBytes\":" + std::to_string(picture.jpeg.size()) + ",\"visible\":" +
           (picture.visible ? "[" + std::to_string(picture.visible->left) + "," + std::to_string(picture.visible->top) +
                                  "," + std::to_string(picture.visible->right) + "," +
                                  std::to_string(picture.visible->bottom) + "]"
                            : std::string("null")) +
           "}";
}

std::string lineLine(const LineSegment& line) {
    return "{\"type\":\"line\",\"x1\":" + std::to_string(line.x1) + ",\"y1\":" + std::to_string(line.y1) +
           ",\"x2\":" + std::to_string(line.x2) + ",\"y2\":" + std::to_string(line.y2) + ",\"penWidth\":" +
           std::to_string(line.penWidth) + ",\"colour\":" + std::to_string(line.colour) + ",\"style\":" +
           std::to_string(line.style) + "}";
}

// Verbs as letters: M move, L line, C curve, Z close.
std::string pathLine(const VectorPath& path) {
    std::string verbs;
    // The letters follow the numeric values of PathVerb, so reordering that enum changes the
    // trace; the mask keeps the index within the four letters.
    for (PathVerb verb : path.verbs) verbs += "MLCZ"[static_cast<int>(verb) & 3];
    std::string points;
    // Points form one flat list, and a reader deals them out by the verbs: MLCZ uses 1 + 1 + 3 + 0
    // = 5 of them.
    for (const PathPoint& point : path.points) {
        if (!points.empty()) points += ",";
        points += "[" + floatText(point.x) + "," + floatText(point.y) + "]";
    }
    std::string dash;
    for (float length : path.dash) dash += (dash.empty() ? "" : ",") + floatText(length);
    std::string out = "{\"type\":\"path\",\"verbs\":\"" + verbs + "\",\"points\":[" + points + "]";
    out += ",\"fill\":";
    if (!path.filled) {
        out += "null";
    } else {
        out += "{\"colour\":" + std::to_string(path.fillColour) + ",\"evenOdd\":" +
               (path.evenOdd ? "true" : "false") + ",\"opacity\":" + floatText(path.fillOpacity) + "}";
    }
    out += ",\"stroke\":";
    if (!path.stroked) {
        out += "null";
    } else {
        out += "{\"colour\":" + std::to_string(path.strokeColour) + ",\"opacity\":" +
               floatText(path.strokeOpacity) + ",\"width\":" + floatText(path.lineWidth) + ",\"cap\":" +
               std::to_string(static_cast<int>(path.cap)) + ",\"join\":" + std::to_string(static_cast<int>(path.join)) +
               ",\"dash\":[" + dash + "],\"dashPhase\":" + floatText(path.dashPhase) + "}";
    }
    return out + "}";
}

// A null clip and region data that cannot be decoded give the same line of nulls, so the item
// still takes its place in the trace.
std::string clipLine(const ClipRegion* clip) {
    std::optional<DecodedRegion> region;
    if (clip) region = decodeRegionData(clip->regionData);
    if (!region) return "{\"type\":\"clip\",\"bound\":null,\"rects\":null}";
    std::string rects;
    for (const DeviceRect& rect : region->rects) rects += (rects.empty() ? "" : ",") + rectText(rect);
    return "{\"type\":\"clip\",\"bound\":" + rectText(region->bound) + ",\"rects\":[" + rects + "]}";
}

}  // namespace

// Tries the accessors in turn and takes the first that returns a payload. An item with none of the
// first four goes to clipLine, which also accepts null, so each item yields exactly one line. Each
// line ends in a newline, the last included.
std::string pageContentJsonLines(const PageContent& content) {
    std::string out = "{\"type\":\"page\",\"pageWidth\":" + std::to_string(content.pageWidth) + ",\"pageHeight\":" +
                      std::to_string(content.pageHeight) + ",\"pageNumber\":" + std::to_string(content.pageNumber) +
                      ",\"pageCount\":" + std::to_string(content.pageCount) + ",\"resolution\":" +
                      std::to_string(content.resolution) + ",\"pdfVersion\":" + floatText(content.pdfVersion) +
                      "}\n";
    for (const PageItem& item : content.items) {
        if (const TextRun* run = item.text()) {
            out += textLine(*run);
        } else if (const Picture* picture = item.picture()) {
            out += pictureLine(*picture);
        } else if (const LineSegment* line = item.line()) {
            out += lineLine(*line);
        } else if (const VectorPath* path = item.path()) {
            out += pathLine(*path);
        } else {
            out += clipLine(item.clip());
        }
        out += "\n";
    }
    return out;
}

std::string jsonEscape(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 2);
    for (char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // The cast matters where char is signed: bytes from 0x80 up would be negative and be
            // taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned char>(c));
                out += escape;
            } else {
                out += c;
            }
        }
    }
    return out;
}

// Writes the high half of each byte first, so 0x4F becomes 4f; reading through unsigned char keeps
// both indexes within 0 to 15. A size of zero gives an empty string.
std::string hexBytes(const void* data, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
    return out;
}

// The digest has 32 bytes, so the result is 64 characters whatever the size.
std::string sha256Hex(const void* data, std::size_t size) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, static_cast<const unsigned char*>(data), size);
    return hexBytes(digest, sizeof digest);
}

}  // namespace quillmark
