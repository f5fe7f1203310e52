/*
 * Builds a TextRun from the facts of one drawn character, in the order in which the rules depend
 * on one another. captureCharacter maps the origin to device space, collects style from the
 * descriptor flags, the font name and the font matrix, and then settles the face name, because the
 * orientation depends on it. The finished description goes to the font check, with the default
 * face as the one fallback. characterSet is updated along the way and carries over to the caller's
 * next character.
 */
#include "extract/character_capture.h"

#include <cmath>

#include "extract/device_rounding.h"
#include "extract/font_creation_check.h"
#include "extract/font_naming.h"

namespace quillmark {

namespace {

constexpr std::int32_t kForceBoldFlag = 0x40000;
constexpr std::int32_t kItalicFlag = 0x40;
constexpr std::int32_t kFixedPitchFlag = 1;
constexpr std::int32_t kSerifFlag = 2;
// The working name holds at most 199 characters, a vertical "@" included.
constexpr std::size_t kMaxNameLength = 199;
constexpr double kDegreesPerRadian = 57.295779;
constexpr double kRadiansPerDegree = 0.017453292519444445;

// The low two bits tell how a glyph is painted, so mode 7, which only adds to the clip, is caught
// along with mode 3.
bool invisible(std::int32_t renderMode) { return (renderMode & 3) == 3; }

bool tiny(double value) { return std::fabs(value) < 1e-6; }

// A matrix is slanted when its column axes are not at a right angle (mirroring counts as slant).
bool slantedMatrix(double m11, double m12, double m21, double m22) {
    if (std::fabs(m12) < 0.0001 && std::fabs(m21) < 0.0001) return false;
    double g = (tiny(m12) && tiny(m11)) ? 0.0 : std::atan2(m12, m11);
    const double f = (tiny(m22) && tiny(m21)) ? 0.0 : std::atan2(m22, m21);
    while (g < f) g += 6.28318530718;
    // Device y grows downward, so upright text has a negative m22: (1, 0, 0.2, -1) gives g = 0 and
    // f = -78.7 degrees, 78.7 apart instead of 90, hence slanted.
    return std::fabs(g - f - 1.5707963268) >= 1e-6;
}

void limitName(std::string& name) {
    if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
}

}  // namespace

FontMatrixFacts analyseFontMatrix(double m11, double m12, double m21, double m22) {
    FontMatrixFacts facts;
    facts.angle = (std::fabs(m11) < 1e-6 && std::fabs(m12) < 1e-6) ? 0.0
                                                                    : std::atan2(-m12, m11) * kDegreesPerRadian;
    double length = 1000.0 * std::sqrt(m21 * m21 + m22 * m22);
    if (std::fabs(1000.0 * m21) < 1e-6 && std::fabs(1000.0 * m22) < 1e-6) length = 1.0;
    // The floor of 1 stands for a thousandth of a unit, so it still truncates to size 0. An m22 of
    // -12.7 gives length 12700 and size 12, with 12.7 kept in preciseFontSize.
    if (length < 1.0) length = 1.0;
    facts.preciseFontSize = std::sqrt(m21 * m21 + m22 * m22);
    facts.fontSize = truncated(length * 0.001);
    facts.slanted = facts.angle == 0.0 && slantedMatrix(m11, m12, m21, m22);
    return facts;
}

bool isVerticalPunctuation(char16_t unit) {
    const unsigned high = unit >> 8;
    const unsigned low = unit & 0xFF;
    return (high == 0x30 && ((low >= 1 && low <= 15) || low == 0xFC)) || high == 0xFF;
}

// Shifts the origin by advance and font size as the angle directs, then nudges it by an eighth of
// each, with signs chosen by quadrant. With angle 0, advance 16 and size 16, (100, 200) becomes
// (100, 184) and then (102, 186).
void adjustVerticalPunctuation(std::int32_t& px, std::int32_t& py, std::int32_t angle, std::int32_t advance,
                               std::int32_t fontSize) {
    const double r = angle * kRadiansPerDegree;
    px = truncated(px - std::sin(r) * advance);
    py = truncated(py - std::cos(r) * fontSize);
    std::int32_t q = angle % 360;
    if (q < 0) q += 360;
    const std::int32_t s = fontSize / 8;
    const std::int32_t t = advance / 8;
    if (q <= 45) {
        px += s;
        py += t;
    } else if (q <= 135) {
        px += s;
        py -= t;
    } else if (q <= 315) {
        px -= s;
        py += t;
    } else {
        px += s;
        py += t;
    }
}

// A face of "@" plus at least one more character adds 270 degrees. One wrap is enough for the
// angles captureCharacter passes, -179 to 180: 180 with such a face gives 4500, which wraps to
// 900.
std::int32_t textOrientation(std::int32_t angle, std::string_view faceName) {
    const std::int32_t escapement = (faceName.size() >= 2 && faceName.front() == '@') ? 2700 : 0;
    std::int32_t orientation = truncated(angle * 10.0 + escapement + 0.5);
    if (orientation < 0) orientation += 3600;
    else if (orientation >= 3600) orientation -= 3600;
    return orientation;
}

// The index is the family's row of four, plus 2 for bold and 1 for italic; fixed pitch wins over
// serif. Flags 0x42 give 4 + 1, Times-Italic.
const char* standardSubstituteName(std::int32_t flags) {
    static const char* const kNames[12] = {
        "Helvetica",   "Helvetica-Oblique", "Helvetica-Bold", "Helvetica-BoldOblique",
        "Times-Roman", "Times-Italic",      "Times-Bold",     "Times-BoldItalic",
        "Courier",     "Courier-Oblique",   "Courier-Bold",   "Courier-BoldOblique",
    };
    int index = (flags & kFixedPitchFlag) ? 8 : (flags & kSerifFlag) ? 4 : 0;
    if (flags & kForceBoldFlag) index += 2;
    if (flags & kItalicFlag) index += 1;
    return kNames[index];
}

std::optional<TextRun> captureCharacter(const CharacterInput& input, const FaceNameRules& rules,
                                        std::int32_t& characterSet) {
    if (invisible(input.renderMode)) return std::nullopt;

    // Device position of the glyph origin; display fonts of the X kind place glyphs on rounded
    // positions, everything else on truncated ones.
    const TransformMatrix& m = input.ctm;
    const double ux = input.x - input.originX;
    const double uy = input.y - input.originY;
    const double deviceX = ux * m.a + uy * m.c + m.e;
    const double deviceY = ux * m.b + uy * m.d + m.f;
    std::int32_t px = input.fontAvailable ? rounded(deviceX) : truncated(deviceX);
    std::int32_t py = input.fontAvailable ? rounded(deviceY) : truncated(deviceY);
    const std::int32_t advance = truncated(input.dx * m.a + input.dy * m.c);
    const double preciseAdvance = std::hypot(input.dx * m.a + input.dy * m.c, input.dx * m.b + input.dy * m.d);

    TextRun run;
    run.colour = packColour(input.fillRed, input.fillGreen, input.fillBlue);

    std::string_view pdfName = "Courier";
    bool vertical = false;
    if (input.font) {
        if (input.font->name) pdfName = *input.font->name;
        run.bold = input.font->flags & kForceBoldFlag;
        run.italic = input.font->flags & kItalicFlag;
        run.fontFlags = input.font->flags;
        vertical = input.font->writingMode == 1;
        // Done before the empty-text exit below, so a character without text still passes its
        // font's character set on.
        characterSet = input.font->windowsCharset;
        run.panose = input.font->panose;
    }
    bool boldMarker = false;
    bool italicMarker = false;
    std::string name;
    rules.normalise(pdfName.substr(0, kMaxNameLength), name, boldMarker, italicMarker);
    // Reads the PDF name itself, as normalise leaves the style markers out of name. Markers and
    // words only add style; neither clears a descriptor flag.
    const FontNameMarkers weightWords = styleWordsOfFontName(pdfName);
    if (italicMarker || weightWords.italic) run.italic = 1;
    if (boldMarker || weightWords.bold) run.bold = 1;

    if (!vertical && input.verticalPointText) vertical = true;

    const FontMatrixFacts facts =
        analyseFontMatrix(input.fontMatrix[0], input.fontMatrix[1], input.fontMatrix[2], input.fontMatrix[3]);
    run.fontSize = facts.fontSize;
    run.preciseFontSize = facts.preciseFontSize;
    if (facts.slanted) run.italic = 1;

    // Must come before the vertical branch, which reads the first unit of the text.
    if (input.text.empty()) return std::nullopt;

    const std::int32_t angle = truncated(facts.angle + 0.5);
    rules.map(name);

    if (vertical) {
        // A mapped face may already carry "@"; dropping it keeps other characters unturned and
        // avoids a double "@" on punctuation.
        if (!name.empty() && name.front() == '@') name.erase(0, 1);
        if (isVerticalPunctuation(input.text.front())) {
            adjustVerticalPunctuation(px, py, angle, advance, run.fontSize);
            name.insert(0, 1, '@');
            limitName(name);
        }
    }
    run.orientation = textOrientation(angle, name);

    LogicalFontDescription description;
    description.height = run.fontSize;
    // A zero width leaves the proportion to the font mapper. Size 12 with advance 6 differs by 6
    // and asks for width 3; advance 10 differs by 2 and asks for 0. Subtracting in 64 bits cannot
    // overflow, even on saturated values.
    description.width = std::abs(std::int64_t(run.fontSize) - advance) >= 4 ? advance / 2 : 0;
    description.escapement = run.orientation;
    description.orientation = run.orientation;
    description.weight = run.bold != 0 ? 700 : 0;
    description.italic = (run.italic & 0xFF) != 0;
    description.characterSet = characterSet;
    description.face = std::string_view(name).substr(0, 31);
    if (!fontCreationAccepted(description)) {
        name = rules.defaultFace();
        // The face was cut from the name just replaced, so it has to be taken again.
        description.face = std::string_view(name).substr(0, 31);
        if (!fontCreationAccepted(description)) return std::nullopt;
    }

    run.x = px;
    run.y = py;
    run.text = std::u16string(input.text);
    run.length = static_cast<std::int32_t>(run.text.size());
    run.faceName = std::move(name);
    run.advance = advance;
    run.preciseX = deviceX;
    run.preciseY = deviceY;
    run.preciseAdvance = preciseAdvance;
    run.preciseAngle = facts.angle < 0 ? facts.angle + 360.0 : facts.angle;
    if (run.orientation >= 2700 && (name.size() >= 2 && name.front() == '@')) {
        run.preciseAngle = std::fmod(run.preciseAngle + 270.0, 360.0);
    }
    return run;
}

}  // namespace quillmark
