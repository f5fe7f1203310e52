#include "drawing/text_box.h"

#include <algorithm>
#include <cmath>

#include "faces/line_fit.h"
#include "records/word_units.h"

namespace quillmark::drawing {
namespace {

// Metrics of the text face of blocks without detail (Arial, in the office suite its metric twin
// Liberation Sans): the first baseline lies one ascent below the top of a text box, and
// single-spaced lines are 1.15 em apart.
constexpr double kAscent = 0.905;
constexpr double kLineHeight = 1.15;
constexpr std::int64_t kMinimumBoxTwips = 20;
// How far from a row's baseline the next piece of the row may lie, in ems of its size.
constexpr double kSameRowEms = 0.05;

std::int64_t clampTo(std::int64_t value, std::int64_t low, std::int64_t high) {
    return std::max(low, std::min(value, high));
}

std::int32_t blockFontUnits(const WriterTextBlock& block) {
    if (block.fontSize > 0) return block.fontSize;
    if (block.height > 0) return block.height;
    return 48;
}

// The largest font size of a line, twips.
std::int64_t lineSizeTwips(const WriterTextLine& line) {
    double largest = 0;
    for (const WriterTextSpan& span : line.spans) largest = std::max<double>(largest, span.size);
    return std::max<std::int64_t>(unitsToTwips(largest), 20);
}

}  // namespace

double textLeftUnits(const WriterTextBlock& block) { return block.x - block.height / 3.0; }
double baselineUnits(const WriterTextBlock& block) { return block.y + 1.5 * block.height; }

const WriterTextDetail* textDetailOf(const WriterPage& page, std::size_t index) {
    const std::size_t next = index + 1;
    if (next >= page.records.size() || page.records[next].kind != kWriterTextDetail) return nullptr;
    const WriterTextDetail* detail = page.records[next].textDetail();
    return detail && !detail->lines.empty() ? detail : nullptr;
}

std::string_view withoutGapSpace(std::string_view text) {
    if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

std::int64_t blockHalfPoints(const WriterTextBlock& block) {
    std::int64_t twips = unitsToTwips(blockFontUnits(block));
    return clampTo((twips + 5) / 10, 2, 3276);
}

TwipBox plainTextBox(const WriterTextBlock& block, std::int64_t pageWidth, std::int64_t pageHeight) {
    std::int64_t fontTwips = blockHalfPoints(block) * 10;
    std::int64_t lines = 1 + std::count(block.text.begin(), block.text.end(), '\n');
    std::int64_t boxHeight = static_cast<std::int64_t>(std::ceil(lines * kLineHeight * fontTwips)) + kMinimumBoxTwips;
    std::int64_t left = clampTo(unitsToTwips(textLeftUnits(block)), 0, pageWidth - kMinimumBoxTwips);
    std::int64_t top = unitsToTwips(baselineUnits(block)) - static_cast<std::int64_t>(std::lround(kAscent * fontTwips));
    top = clampTo(top, 0, pageHeight - kMinimumBoxTwips);
    std::int64_t bottom = std::min(top + boxHeight, pageHeight);
    return {left, top, pageWidth, bottom};
}

DetailedTextBox placeDetailedTextBox(faces::FontCatalogue* faces, const WriterTextDetail& detail,
                                     std::int64_t pageWidth, std::int64_t pageHeight) {
    const WriterTextLine& first = detail.lines.front();
    const double radians = detail.angle * 3.14159265358979323846 / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    // Each line's origin in the frame of the text: u along the baseline, v across it, twips; and
    // the height the word processor gives its line.
    struct Placed {
        double u, v;
        std::int64_t size;
        std::int64_t exactHeight;  // 0 for a row's further pieces
        double descent;
        bool continuesRow;
    };
    std::vector<Placed> placed;
    double minU = 0, maxEnd = 0, rowEnd = 0;
    for (const WriterTextLine& line : detail.lines) {
        const double dx = (line.x - first.x) * kTwipsPerUnit;
        const double dy = (line.baseline - first.baseline) * kTwipsPerUnit;
        Placed p{dx * c - dy * s, dx * s + dy * c, lineSizeTwips(line), 0, 0, false};
        const faces::FaceHeights metrics = faces::lineHeights(faces, detail, line);
        const double width = faces::renderedWidthTwips(faces, detail, line);
        // On the row of the line before (within a twentieth of its size), beyond its end in the PDF
        // (a twip of room at least; each piece is fitted to its PDF length): set on that row's
        // baseline.
        if (!placed.empty() && std::fabs(p.v - placed.back().v) <= kSameRowEms * p.size && p.u > rowEnd + 1) {
            p.continuesRow = true;
            p.v = placed.back().v;
            p.descent = placed.back().descent;
            rowEnd = std::max(rowEnd, p.u + line.width * kTwipsPerUnit);
            maxEnd = std::max(maxEnd, p.u + width);
            placed.push_back(p);
            continue;
        }
        rowEnd = p.u + line.width * kTwipsPerUnit;
        if (placed.empty()) {
            const double em = std::max(metrics.ascent / faces::kExactLineAscentShare, metrics.ascent + metrics.descent);
            p.exactHeight = std::max<std::int64_t>(std::llround(em * p.size), 20);
            p.descent = (1 - faces::kExactLineAscentShare) * p.exactHeight;
        } else {
            const double pitch = p.v - placed.back().v;
            const double ratio = faces::kExactLineAscentShare;
            p.exactHeight = std::max<std::int64_t>(std::llround((pitch - placed.back().descent) / ratio), 20);
            p.descent = (1 - ratio) * p.exactHeight;
        }
        minU = placed.empty() ? p.u : std::min(minU, p.u);
        maxEnd = std::max(maxEnd, p.u + width);
        placed.push_back(p);
    }
    const std::int64_t firstSize = placed.front().size;
    const double firstAscent = faces::lineHeights(faces, detail, first).ascent * firstSize;
    double boxTop = -std::llround(faces::kExactLineAscentShare * placed.front().exactHeight);
    if (std::all_of(placed.begin() + 1, placed.end(), [](const Placed& p) { return p.continuesRow; })) {
        // A box of one row is single-spaced: its paragraph may then end with the box (an RTF
        // reader drops a line height there), and nothing below depends on its descent.
        placed.front().exactHeight = 0;
        boxTop = -std::llround(firstAscent);
        for (Placed& p : placed) p.descent = faces::lineHeights(faces, detail, first).descent * firstSize;
    }
    const std::int64_t pad = std::max<std::int64_t>(firstSize / 4, kMinimumBoxTwips);
    const double boxLeft = minU - pad;
    const double boxBottom = placed.back().v + placed.back().descent + kMinimumBoxTwips;
    // Room to the right: the text's own length and a margin for a face wider than the PDF's.
    // A turned box is a shape whose text the word processor centres across it, so it is as wide as
    // the text and the same margin on either side; the lines are fitted to their PDF length.
    DetailedTextBox box;
    box.turned = std::fabs(detail.angle) > 0.05 && std::fabs(detail.angle - 360) > 0.05;
    const double boxRight =
        box.turned ? maxEnd + pad : maxEnd + pad + std::max<double>(firstSize, (maxEnd - minU) * 0.15);

    // The box on the page, unrotated about its centre.
    const double originX = first.x * kTwipsPerUnit;
    const double originY = first.baseline * kTwipsPerUnit;
    const double centreU = (boxLeft + boxRight) / 2;
    const double centreV = (boxTop + boxBottom) / 2;
    box.centreX = originX + centreU * c + centreV * s;
    box.centreY = originY - centreU * s + centreV * c;
    box.halfWidth = (boxRight - boxLeft) / 2;
    box.halfHeight = (boxBottom - boxTop) / 2;
    if (box.turned) {
        double clockwise = -detail.angle;
        while (clockwise <= -180.0) clockwise += 360.0;
        while (clockwise > 180.0) clockwise -= 360.0;
        box.clockwise = clockwise;
        box.innerLeft = pad;
    } else {
        const double cornerX = box.centreX - box.halfWidth;
        const double cornerY = box.centreY - box.halfHeight;
        std::int64_t left = std::llround(cornerX);
        std::int64_t top = std::llround(cornerY);
        std::int64_t right = std::llround(cornerX + 2 * box.halfWidth);
        std::int64_t bottom = std::llround(cornerY + 2 * box.halfHeight);
        // A corner beyond what 64 bits hold comes back as the smallest number: the box stays on the page.
        right = clampTo(right, 0, pageWidth);
        bottom = clampTo(bottom, 0, pageHeight);
        left = clampTo(left, 0, std::max<std::int64_t>(right - kMinimumBoxTwips, 0));
        top = clampTo(top, 0, std::max<std::int64_t>(bottom - kMinimumBoxTwips, 0));
        box.box = {left, top, right, bottom};
        // Whatever the box lost on the left or at the top comes off its inner margins.
        box.innerLeft = std::max<std::int64_t>(0, pad - (left - std::llround(cornerX)));
    }
    for (const Placed& p : placed) box.lines.push_back({std::llround(p.u - minU), p.exactHeight, p.continuesRow});
    return box;
}

}  // namespace quillmark::drawing
