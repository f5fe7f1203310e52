#include "drawing/text_box_run.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quillmark::drawing {
namespace {

// The pitch of a new row, in ems of its size: less is lines that overlap, more text set apart (a
// paragraph after a figure) that is a box of its own.
constexpr double kLeastPitchEms = 0.9;
constexpr double kMostPitchEms = 3.0;
// How far from the baseline of the row a piece on it may lie, in ems.
constexpr double kSameBaselineEms = 0.05;
constexpr std::uint16_t kNoFace = 0xFFFF;

bool upright(const WriterTextDetail& detail) {
    return std::fabs(detail.angle) <= 0.05 || std::fabs(detail.angle - 360) <= 0.05;
}

// The span a line is mostly set in.
const WriterTextSpan* mainSpan(const WriterTextLine& line) {
    const WriterTextSpan* main = nullptr;
    for (const WriterTextSpan& span : line.spans) {
        if (!main || span.text.size() > main->text.size()) main = &span;
    }
    return main;
}

const std::string* familyOf(const WriterTextDetail& detail, const WriterTextSpan& span) {
    return span.face < detail.faces.size() ? &detail.faces[span.face].family : nullptr;
}

bool sameFace(const WriterTextDetail& a, const WriterTextLine& lineA, const WriterTextDetail& b,
              const WriterTextLine& lineB) {
    const WriterTextSpan* spanA = mainSpan(lineA);
    const WriterTextSpan* spanB = mainSpan(lineB);
    if (!spanA || !spanB || std::fabs(spanA->size - spanB->size) > 0.01f * std::max(spanA->size, spanB->size)) {
        return false;
    }
    const std::string* familyA = familyOf(a, *spanA);
    const std::string* familyB = familyOf(b, *spanB);
    return familyA && familyB && *familyA == *familyB;
}

// Whether each line of the block lies below the one before by a line's pitch at least, or beyond
// its end on its row: the layout may give a block lines that go up the page (the labels of a
// chart's axis), which a box of lines one under the other cannot hold.
bool descends(const WriterTextDetail& detail) {
    for (std::size_t i = 1; i < detail.lines.size(); ++i) {
        const WriterTextLine& above = detail.lines[i - 1];
        const WriterTextLine& line = detail.lines[i];
        const WriterTextSpan* span = mainSpan(line);
        const double em = span ? span->size : 0;
        const double pitch = line.baseline - above.baseline;
        const bool sameRow = std::fabs(pitch) <= kSameBaselineEms * em && line.x > above.x + above.width;
        if (!(em > 0) || (!sameRow && pitch < kLeastPitchEms * em)) return false;
    }
    return true;
}

}  // namespace

bool TextBoxRun::continues(const WriterTextDetail& detail) const {
    if (!upright(detail) || (detail.flags & kDetailLinesJoined) || detail.lines.empty()) return false;
    if (empty()) return true;
    if (!orderly_ || !descends(detail)) return false;
    const WriterTextLine& last = joined_.lines.back();
    const WriterTextLine& first = detail.lines.front();
    const WriterTextSpan* firstSpan = mainSpan(first);
    const WriterTextSpan* lastSpan = mainSpan(last);
    if (!firstSpan || !lastSpan || !(firstSpan->size > 0) || !(lastSpan->size > 0)) return false;
    const double pitch = first.baseline - last.baseline;
    // The next piece of the last line's row: one line in the row's face, beyond the end of the last.
    if (std::fabs(pitch) <= kSameBaselineEms * firstSpan->size) {
        return sameFace(joined_, last, detail, first) && detail.lines.size() == 1 && first.x > last.x + last.width;
    }
    // A new row below, in any face and size: each row's exact height sets its baseline whatever its
    // face, so a heading and the text under it share a box.
    const double em = std::max(firstSpan->size, lastSpan->size);
    return pitch >= kLeastPitchEms * em && pitch <= kMostPitchEms * em;
}

void TextBoxRun::add(const WriterTextDetail& detail) {
    if (empty()) {
        joined_.angle = detail.angle;
        joined_.flags = detail.flags;
        orderly_ = descends(detail);
    }
    // The block's faces, each once in the run.
    std::vector<std::uint16_t> faceIndex(detail.faces.size());
    for (std::size_t i = 0; i < detail.faces.size(); ++i) {
        const WriterFace& face = detail.faces[i];
        auto same = std::find_if(joined_.faces.begin(), joined_.faces.end(), [&](const WriterFace& known) {
            return known.family == face.family && known.faceClass == face.faceClass && known.panose == face.panose;
        });
        if (same == joined_.faces.end()) same = joined_.faces.insert(joined_.faces.end(), face);
        faceIndex[i] = static_cast<std::uint16_t>(same - joined_.faces.begin());
    }
    for (const WriterTextLine& line : detail.lines) {
        joined_.lines.push_back(line);
        for (WriterTextSpan& span : joined_.lines.back().spans) {
            // A face the block does not have stays one the run does not have.
            span.face = span.face < faceIndex.size() ? faceIndex[span.face] : kNoFace;
        }
    }
    ++blocks_;
}

void TextBoxRun::clear() {
    joined_ = WriterTextDetail{};
    blocks_ = 0;
    orderly_ = true;
}

}  // namespace quillmark::drawing
