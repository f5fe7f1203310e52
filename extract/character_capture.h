#pragma once
// Turning one drawn character into a TextRun: device position, colour, face name and style,
// size, slant, orientation and the vertical forms of punctuation.
//
// The capture device gathers the facts of the graphics state into a CharacterInput; everything
// from there on is a plain function of those facts, so each rule can be checked on its own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "extract/page_content.h"
#include "extract/transform_matrix.h"

namespace quillmark {

// Face-name services of text capture: the PDF name normalisation and the user's FontNameMap.
class FaceNameRules {
public:
    virtual ~FaceNameRules() = default;
    // Writes the name without style markers and subset prefix to normalised; reports the markers.
    virtual void normalise(std::string_view name, std::string& normalised, bool& boldMarker,
                           bool& italicMarker) const = 0;
    // Replaces the name by its mapped face; true when it was replaced.
    virtual bool map(std::string& name) const = 0;
    // The face used when the platform refuses one (may be empty).
    virtual std::string defaultFace() const = 0;
};

struct CharacterFont {
    std::optional<std::string_view> name;  // the PDF font name, when the font has one
    std::int32_t flags = 0;           // font descriptor flags
    std::int32_t writingMode = 0;     // 1 vertical
    std::int32_t windowsCharset = 1;
    Panose panose{};                  // all zero: none known
};

struct CharacterInput {
    TransformMatrix ctm;                 // user space to device space
    double fontMatrix[4] = {1, 0, 0, 1};  // m11 m12 m21 m22: text matrix x CTM x font size
    std::int32_t renderMode = 0;
    double fillRed = 0, fillGreen = 0, fillBlue = 0;  // in [0, 1]
    std::optional<CharacterFont> font;   // nothing: the state has no font
    bool verticalPointText = false;      // inside a vertical PointText marked-content sequence
    bool fontAvailable = false;          // an X-kind display font exists for the font
    double x = 0, y = 0, dx = 0, dy = 0, originX = 0, originY = 0;  // user space
    std::u16string_view text;            // UTF-16 units the character maps to
};

// Result of the font matrix analysis.
struct FontMatrixFacts {
    double angle = 0;           // degrees counter-clockwise
    std::int32_t fontSize = 0;  // device units, 0 below one unit
    double preciseFontSize = 0; // the same before truncation (0 for a degenerate matrix)
    bool slanted = false;
};

FontMatrixFacts analyseFontMatrix(double m11, double m12, double m21, double m22);

// U+3001..U+300F, U+30FC and U+FF00..U+FFFF turn in vertical writing.
bool isVerticalPunctuation(char16_t unit);

// Moves the origin of a turned punctuation form; angle in whole degrees.
void adjustVerticalPunctuation(std::int32_t& px, std::int32_t& py, std::int32_t angle, std::int32_t advance,
                               std::int32_t fontSize);

// Orientation in tenths of a degree (0..3599) from the whole-degree angle and the face name.
std::int32_t textOrientation(std::int32_t angle, std::string_view faceName);

// One of the twelve standard substitutes chosen from the descriptor flags (fixed pitch, serif,
// force bold, italic).
const char* standardSubstituteName(std::int32_t flags);

// The TextRun for the character, or nothing when it is invisible, has no text or no face is
// accepted. characterSet is the device's character set, carried over from the last font seen.
std::optional<TextRun> captureCharacter(const CharacterInput& input, const FaceNameRules& rules,
                                        std::int32_t& characterSet);

}  // namespace quillmark
