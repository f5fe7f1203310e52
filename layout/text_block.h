#pragma once
// A text block: characters of one or more lines that the layout joins into one writer record.
// TextBlockBuilder gathers the block while the layout sweeps the page's runs; finish() turns it
// into a TextBlock in writer units: the integer block of the text record, and its detail (exact
// origins, faces, style runs and UTF-8 text of every line).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "extract/page_content.h"
#include "layout/right_to_left.h"
#include "records/writer_model.h"

namespace quillmark {

// A finished block in writer units.
struct TextBlock {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;  // the line height: the block's font size
    std::string text;         // code page bytes, lines separated by single line feeds
    std::int32_t bold = 0;    // the style of the first run
    std::int32_t italic = 0;
    std::uint32_t colour = 0;
    WriterTextDetail detail;
};

// A run's position, advance and size at full precision, device units. Runs built without the
// precise values (all zero) give their integer ones.
struct RunGeometry {
    double x = 0;
    double y = 0;
    double advance = 0;
    double size = 0;
    double angle = 0;  // degrees counter-clockwise
};
inline RunGeometry geometryOf(const TextRun& run) {
    if (run.preciseFontSize <= 0 && run.preciseAdvance == 0 && run.preciseX == 0 && run.preciseY == 0) {
        return {double(run.x), double(run.y), double(run.advance), double(run.fontSize), run.orientation / 10.0};
    }
    return {run.preciseX, run.preciseY, run.preciseAdvance, run.preciseFontSize, run.preciseAngle};
}

// The link of the page a character lies in: the first link that leads somewhere and holds the
// middle of the character's box, counted from 1 as the layout records the page's links; 0 for none.
std::uint16_t linkOfCharacter(const RunGeometry& at, const std::vector<DocumentLink>& links);

// The face class a run's descriptor flags and name give: fixed pitch, serif, or a symbol face.
FaceClass faceClassOf(const TextRun& run);

class TextBlockBuilder {
public:
    // Starts a block at its first run, whose position and style the block keeps.
    explicit TextBlockBuilder(const TextRun& first);

    // Appends one character's converted form, preceded by a space when the gap before it is wide.
    // Its advance widens the block; its size is averaged into the line height. link: the page's
    // link the character lies in (WriterTextSpan::link), 0 for none.
    void appendCharacter(const TextRun& run, std::string_view encoded, bool gapSpace, std::uint16_t link = 0);

    // Continues the block on the next line: a line feed (or a space when line breaks are deleted).
    // The next character appended starts the new line of the detail.
    void breakLine(char separator);

    std::int32_t firstX() const { return firstX_; }
    // Where the block's current line ends along its baseline, device units.
    double lineEnd() const { return lineEnd_; }

    // The block in writer units, or nothing when no text was appended.
    std::optional<TextBlock> finish(float zoomScale) const;

private:
    // Distance of a point from the first character's origin along the block's baseline.
    double along(double x, double y) const;
    std::uint16_t faceIndex(const TextRun& run);
    std::uint16_t lookUpFace(std::string_view name, FaceClass faceClass, const Panose& panose);
    // The role's place in the detail's roles, counted from 1; 0 for text outside the tree.
    std::uint16_t roleIndex(const ContentRole& role);

    std::string text_;
    std::int64_t advanceSum_ = 0;
    std::int64_t height_ = 0;  // running average of the font sizes
    std::int32_t firstX_;
    std::int32_t firstY_;
    std::int32_t bold_;
    std::int32_t italic_;
    std::uint32_t colour_;
    double cos_ = 1;           // direction of the baseline in device space (y down)
    double sin_ = 0;
    WriterTextDetail detail_;  // in device units until finish()
    // Each line's characters as drawn, with the span each went into: a line with right-to-left
    // text is put in reading order from these.
    std::vector<std::vector<DrawnCharacter>> drawn_;
    bool newLine_ = true;
    double lineEnd_ = 0;
    std::string lastFaceName_;
    FaceClass lastFaceClass_ = FaceClass::Unknown;
    Panose lastPanose_{};
    std::optional<std::uint16_t> lastFace_;
};

}  // namespace quillmark
