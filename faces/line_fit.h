#pragma once
// How a line of a text detail comes out in the installed faces the document names, and what sets
// it to the length it has in the PDF: its faces' heights (where its baseline lies in a line of the
// word processor's), its width as set, and the character scaling or spacing that fits it.
// Without a font catalogue (no fontconfig configuration), nothing is measured: lines keep the word
// processor's own spacing and the heights are those of the standard faces' metric twins.

#include <cstdint>
#include <optional>

#include "records/writer_model.h"
#include "faces/font_catalogue.h"

namespace quillmark::faces {

// The face request of a run: its face's family and class, its bold and italic.
FaceRequest faceRequestOf(const WriterTextDetail& detail, const WriterTextSpan& span);

// The share of a line of exact height that the word processor puts above its baseline: four fifths,
// whatever the line's face (the office suite sets a fixed line's ascent so; a face of another
// proportion, Carlito's 3:1, came out a point low per line with the face's own share).
constexpr double kExactLineAscentShare = 0.8;

// Ascent and descent, in ems, of the face the line's first run is set in.
FaceHeights lineHeights(FontCatalogue* faces, const WriterTextDetail& detail, const WriterTextLine& line);

struct LineFit {
    int scalePercent = 100;         // character scaling of a line that comes out too long
    std::int64_t spacingTwips = 0;  // character spacing of one that comes out too short
    // Unrounded: the PDF's length over the installed faces' length, and the spacing that makes up
    // a shortfall (twips), for a writer that must not come out a fraction longer than the PDF.
    double ratio = 1;
    double exactSpacingTwips = 0;
};

// What makes the line as long in the installed faces as in the PDF; nothing when it cannot be
// measured or the change would be too large to mean the same face.
std::optional<LineFit> fitLine(FontCatalogue* faces, const WriterTextDetail& detail, const WriterTextLine& line);

// How a line of flowing text is set: as long as `share` of its PDF length, and no longer than
// `room` twips (0 for no limit), rounded down, since a line a fraction longer than its room would
// push its last word onto the next: narrower by character scaling (whole percents), or wider by
// character spacing (whole twips). 100 and 0 where nothing is changed.
struct FlowingLineFit {
    int scalePercent = 100;
    std::int64_t spacingTwips = 0;
};
FlowingLineFit fitFlowingLine(FontCatalogue* faces, const WriterTextDetail& detail, const WriterTextLine& line,
                              std::int64_t room, double share);

// How long the line comes out in the document, twips.
double renderedWidthTwips(FontCatalogue* faces, const WriterTextDetail& detail, const WriterTextLine& line);

}  // namespace quillmark::faces
