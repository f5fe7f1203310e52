#include "faces/line_fit.h"

#include <algorithm>
#include <cmath>

#include "faces/utf16.h"
#include "records/word_units.h"

namespace quillmark::faces {

FaceRequest faceRequestOf(const WriterTextDetail& detail, const WriterTextSpan& span) {
    FaceRequest request;
    if (span.face < detail.faces.size()) {
        request.family = detail.faces[span.face].family;
        request.faceClass = detail.faces[span.face].faceClass;
    }
    request.bold = span.bold != 0;
    request.italic = span.italic != 0;
    return request;
}

// Without the installed face's own heights: those of the metric twins of the standard faces.
FaceHeights lineHeights(FontCatalogue* faces, const WriterTextDetail& detail, const WriterTextLine& line) {
    FaceClass faceClass = FaceClass::Unknown;
    if (!line.spans.empty()) {
        const FaceRequest request = faceRequestOf(detail, line.spans.front());
        if (faces) {
            if (std::optional<FaceHeights> heights = faces->heights(request)) return *heights;
        }
        faceClass = request.faceClass;
    }
    switch (faceClass) {
        case FaceClass::Serif: return {0.891, 0.216};
        case FaceClass::Monospace: return {0.833, 0.300};
        default: return {0.905, 0.212};
    }
}

namespace {

// Whether the text is of a script whose letters take another form, join or reorder when set (Arabic,
// Syriac, the Indic scripts, Tibetan, Myanmar, Khmer, Mongolian): the advances of its characters
// one by one say nothing of the set line's length.
bool needsShaping(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) {
        return (c >= 0x0600 && c <= 0x08FF) || (c >= 0x0900 && c <= 0x0DFF) || (c >= 0x0F00 && c <= 0x109F) ||
               (c >= 0x1780 && c <= 0x18AF);
    });
}

}  // namespace

// What makes the line as long in the installed faces as it is in the PDF. A line that comes out
// too long is set narrower (character scaling): condensed faces come out right that way. A line
// that comes out too short gets the difference spread over the gaps between its characters.
// Nothing when the line cannot be measured (its script is shaped when set, so the characters'
// own advances do not add up to it), or when the change needed is so large that the installed
// face is plainly not the PDF's (then the word processor's own spacing reads better).
std::optional<LineFit> fitLine(FontCatalogue* faces, const WriterTextDetail& detail, const WriterTextLine& line) {
    if (!faces || line.width <= 0) return std::nullopt;
    double measured = 0;
    std::size_t characters = 0;
    double largest = 0;
    for (const WriterTextSpan& span : line.spans) {
        const std::u16string text = utf8ToUtf16(span.text);
        if (needsShaping(text)) return std::nullopt;
        const double points = unitsToTwips(span.size) / 20.0;
        std::optional<double> width = faces->measure(faceRequestOf(detail, span), text, points);
        if (!width) return std::nullopt;
        measured += *width;
        for (char16_t unit : text) characters += (unit < 0xDC00 || unit > 0xDFFF) ? 1 : 0;
        largest = std::max(largest, points);
    }
    if (characters < 2 || measured <= 0) return std::nullopt;
    const double target = line.width * kTwipsPerUnit / 20.0;
    LineFit fit;
    fit.ratio = target / measured;
    if (target < measured) {
        if (fit.ratio < 0.5) return std::nullopt;
        fit.scalePercent = static_cast<int>(std::lround(fit.ratio * 100.0));
        return fit;
    }
    const double spacing = (target - measured) / static_cast<double>(characters - 1);
    if (spacing > 0.5 * largest) return std::nullopt;
    fit.exactSpacingTwips = spacing * 20.0;
    fit.spacingTwips = std::llround(fit.exactSpacingTwips);
    return fit;
}

FlowingLineFit fitFlowingLine(FontCatalogue* faces, const WriterTextDetail& detail, const WriterTextLine& line,
                              std::int64_t room, double share) {
    WriterTextLine measured = line;
    measured.width = static_cast<float>(line.width * share);
    if (room > 0 && measured.width * kTwipsPerUnit > static_cast<double>(room)) {
        measured.width = static_cast<float>(static_cast<double>(room) / kTwipsPerUnit);
    }
    FlowingLineFit fitting;
    if (std::optional<LineFit> fit = fitLine(faces, detail, measured)) {
        if (fit->ratio < 1) {
            fitting.scalePercent = static_cast<int>(std::floor(fit->ratio * 100.0));
        } else if (const auto spacing = static_cast<std::int64_t>(std::floor(fit->exactSpacingTwips)); spacing > 0) {
            fitting.spacingTwips = spacing;
        }
    }
    return fitting;
}

// How long the line comes out in the document, twips: its PDF length where the spacing fits it,
// otherwise its length in the installed faces (or, unmeasured, the PDF's and a good margin).
double renderedWidthTwips(FontCatalogue* faces, const WriterTextDetail& detail, const WriterTextLine& line) {
    const double pdfWidth = line.width * kTwipsPerUnit;
    if (fitLine(faces, detail, line)) return pdfWidth;
    if (faces) {
        double measured = 0;
        for (const WriterTextSpan& span : line.spans) {
            std::optional<double> width =
                faces->measure(faceRequestOf(detail, span), utf8ToUtf16(span.text), unitsToTwips(span.size) / 20.0);
            if (!width) return pdfWidth * 1.3;
            measured += *width * 20.0;
        }
        return std::max(pdfWidth, measured);
    }
    return pdfWidth * 1.3;
}

}  // namespace quillmark::faces
