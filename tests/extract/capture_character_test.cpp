/*
 * Checks how one character becomes a text run: whether it gives a run at all, and where its
 * position, size, orientation, style, face, colour and character set come from. The capture cases
 * start from upright(), change the inputs under test and compare the run. They go through
 * capture(), except for the character-set case, which calls captureCharacter directly because that
 * value is passed by reference and carries over between calls. adjustVerticalPunctuation and
 * standardSubstituteName are tested on their own with plain numbers.
 */
#include "extract/character_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace quillmark {
namespace {

// Face-name rules with the marker and subset-prefix handling of the PDF names used below and a
// one-entry map, so these cases depend on the capture rules only.
class TestNameRules : public FaceNameRules {
public:
    // Italic markers are cut before bold ones because each cut drops the rest of the name.
    // "ABCDEF+Arial,BoldItalic" loses "Italic", then ",Bold", then the prefix up to the plus sign,
    // which leaves "Arial" with both flags set. Cutting at ",Bold" first would discard "Italic"
    // unseen.
    void normalise(std::string_view pdfName, std::string& name, bool& bold, bool& italic) const override {
        name = pdfName;
        // The bare word comes last so that a separator before it is cut as well: "Arial,Italic"
        // gives "Arial", not "Arial,".
        for (const char* marker : {",Italic", "-Italic", "Italic"})
            if (auto at = name.find(marker); at != std::string::npos) {
                name.resize(at);
                italic = true;
                break;
            }
        for (const char* marker : {",Bold", "-Bold", "Bold", "-Black"})
            if (auto at = name.find(marker); at != std::string::npos) {
                name.resize(at);
                bold = true;
                break;
            }
        if (auto plus = name.find('+'); plus != std::string::npos) name.erase(0, plus + 1);
    }
    bool map(std::string& name) const override {
        if (name != "MappedFrom") return false;
        name = "MappedTo";
        return true;
    }
    // No case here expects this name, so a "Courier" in the expectations cannot have come from
    // these rules.
    std::string defaultFace() const override { return "Fallback"; }
};

// 12-point upright text on a page 792 high at 72 dpi.
CharacterInput upright(double x = 100, double y = 700) {
    CharacterInput input;
    // Flips y, which runs upward in PDF and downward on the device: 700 becomes 792 - 700 = 92,
    // the value the position checks use.
    input.ctm = {1, 0, 0, -1, 0, 792};
    input.fontMatrix[0] = 12;
    input.fontMatrix[1] = 0;
    input.fontMatrix[2] = 0;
    input.fontMatrix[3] = -12;
    input.font = CharacterFont{"Helvetica", 32, 0, 1};
    input.fontAvailable = true;
    input.x = x;
    input.y = y;
    // A fraction above one half, so that the advance check can tell truncation (6) from rounding
    // (7).
    input.dx = 6.672;
    input.text = u"A";
    return input;
}

// The character set is new for each call, so no case sees the value left by another.
std::optional<TextRun> capture(const CharacterInput& input) {
    TestNameRules rules;
    std::int32_t characterSet = 1;
    return captureCharacter(input, rules, characterSet);
}

// Mode 3 neither fills nor strokes and mode 7 only adds the glyph to the clip path, so neither
// leaves visible text.
TEST(CaptureCharacterTest, OnlyRenderModesThreeAndSevenAreInvisible) {
    for (int mode = 0; mode < 8; ++mode) {
        SCOPED_TRACE(mode);
        CharacterInput input = upright();
        input.renderMode = mode;
        input.fillRed = 1;
        const auto run = capture(input);
        ASSERT_EQ(run.has_value(), mode != 3 && mode != 7);
        EXPECT_EQ(run->colour, 0xFFu);  // always the fill colour
    }
}

// Rounding adds 0.5 and truncates toward zero: 10.6 becomes 11.1 and then 11, while -2.7 becomes
// -2.2 and then -2, not -3. Without an available font the value is truncated straight away, so
// 10.6 gives 10.
TEST(CaptureCharacterTest, PositionIsRoundedOnlyWithAnAvailableDisplayFont) {
    struct Case {
        double x;
        bool available;
        std::int32_t expected;
    };
    const std::vector<Case> cases{{10.6, true, 11}, {10.6, false, 10}, {10.4, true, 10},
                                  {-2.7, true, -2}, {-2.7, false, -2}, {-0.6, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << (c.available ? " available" : " unavailable"));
        CharacterInput input = upright(c.x, 700);
        input.fontAvailable = c.available;
        const auto run = capture(input);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->x, c.expected);
        EXPECT_EQ(run->y, 92);
        EXPECT_EQ(run->advance, 6);  // truncated
    }
}

// A style found by a name marker or by slant is reported as 1, one found only in the descriptor
// flags as the flag bit itself: 0x40 gives italic 64 and 0x40000 gives bold 262144. Code that
// reads these fields has to test for nonzero, not for 1.
TEST(CaptureCharacterTest, StyleComesFromNameMarkersFlagsAndSlant) {
    struct Case {
        std::string name;
        std::optional<std::string> fontName;
        std::int32_t flags;
        double shear;  // horizontal shear of the text matrix
        std::int32_t bold, italic;
        std::string face;
    };
    const std::vector<Case> cases{
        {"markers", "ABCDEF+Arial,BoldItalic", 32, 0, 1, 1, "Arial"},
        {"italic flag", "Helvetica", 0x40, 0, 0, 64, "Helvetica"},
        {"force-bold flag", "Helvetica", 0x40000, 0, 262144, 0, "Helvetica"},
        {"marker beats flag", "Arial,Italic", 0x40, 0, 0, 1, "Arial"},
        {"synthetic oblique", "Helvetica", 32, 0.3, 0, 1, "Helvetica"},
        {"oblique beats italic flag", "Helvetica", 0x40, 0.3, 0, 1, "Helvetica"},
        {"font without name", std::nullopt, 0, 0, 0, 0, "Courier"},
        {"mapped face", "MappedFrom", 0, 0, 0, 0, "MappedTo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharacterInput input = upright();
        input.font->name = c.fontName;
        input.font->flags = c.flags;
        input.fontMatrix[2] = c.shear * 12;
        const auto run = capture(input);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->bold, c.bold);
        EXPECT_EQ(run->italic, c.italic);
        EXPECT_EQ(run->faceName, c.face);
    }
}

// Orientation is in tenths of a degree. The expected values for negative angles are whole degrees
// taken from 3601: -89 gives 3601 - 890 = 2711 and -179 gives 3601 - 1790 = 1811. Sizes are
// truncated, so half a unit becomes 0. The quarter turns have a large third entry and still count
// as not slanted, so slant cannot be read from that entry alone.
TEST(CaptureCharacterTest, OrientationAndSizeFollowTheFontMatrix) {
    struct Case {
        std::string name;
        double m[4];
        std::int32_t orientation, fontSize, italic;
    };
    const std::vector<Case> cases{
        {"upright", {12, 0, 0, -12}, 0, 12, 0},
        {"quarter turn counter-clockwise", {0, -12, -12, 0}, 900, 12, 0},
        // -90 degrees + 0.5 truncates to -89.
        {"quarter turn clockwise", {0, 12, 12, 0}, 2711, 12, 0},
        // A zero shear read as -0 puts the angle at -180 degrees, which rounds to -179.
        {"upside down", {-12, 0, 0, 12}, 1811, 12, 0},
        {"half a unit", {0.5, 0, 0, -0.5}, 0, 0, 0},
        {"mirrored without shear", {12, 0, 0, 12}, 0, 12, 0},
        {"mirrored with a trace of shear counts as slanted", {12, 0, 0.001, 12}, 0, 12, 1},
        {"trace of shear", {12, 0, 0.001, -12}, 0, 12, 1},
        {"shear below the threshold", {12, 0, 0.00009, -12}, 0, 12, 0},
        {"degenerate", {0, 0, 0, 0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharacterInput input = upright();
        std::copy(std::begin(c.m), std::end(c.m), input.fontMatrix);
        const auto run = capture(input);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->orientation, c.orientation);
        EXPECT_EQ(run->fontSize, c.fontSize);
        EXPECT_EQ(run->italic, c.italic);
    }
}

// Vertical writing is signalled by writing mode 1 or by verticalPointText. There the turned marks
// keep the "@" face, while the characters that stay upright lose it.
TEST(CaptureCharacterTest, VerticalPunctuationTurnsAndMoves) {
    struct Case {
        std::string name;
        std::u16string text;
        std::int32_t writingMode;
        bool pointText;
        std::string face;
        std::int32_t orientation;
        std::int32_t dx, dy;  // movement from the unadjusted position
    };
    // 16-point text, advance 16: x moves right by 16 / 8, y up by 16 less 16 / 8.
    const std::vector<Case> cases{
        {"full stop in vertical font", u"\u3002", 1, false, "@Mincho", 2700, 2, -14},
        {"long vowel mark", u"\u30FC", 1, false, "@Mincho", 2700, 2, -14},
        {"full-width comma", u"\uFF0C", 1, false, "@Mincho", 2700, 2, -14},
        {"ideograph stays upright", u"\u4E00", 1, false, "Mincho", 0, 0, 0},
        {"full stop by marked content", u"\u3002", 0, true, "@Mincho", 2700, 2, -14},
        // Outside vertical writing an "@" face is kept as it is and still turns the text.
        {"full stop in horizontal text", u"\u3002", 0, false, "@Mincho", 2700, 0, 0},
        {"U+3010 is not turned", u"\u3010", 1, false, "Mincho", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharacterInput input = upright(100, 700);
        input.fontMatrix[0] = 16;
        input.fontMatrix[3] = -16;
        input.dx = 16;
        input.font = CharacterFont{"@Mincho", 4, c.writingMode, 128};
        input.verticalPointText = c.pointText;
        input.text = c.text;
        const auto run = capture(input);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->faceName, c.face);
        EXPECT_EQ(run->orientation, c.orientation);
        EXPECT_EQ(run->x - 100, c.dx);
        EXPECT_EQ(run->y - 92, c.dy);
    }
}

// Angles are whole degrees here, not the tenths used for orientation. Truncation makes tiny errors
// visible: at 90 degrees y ends just below 98 and becomes 97. 270 and -90 name the same direction
// but end one unit apart in y, so one cannot be swapped for the other.
TEST(CaptureCharacterTest, PunctuationAdjustmentDependsOnTheQuadrant) {
    struct Case {
        std::int32_t angle;
        std::int32_t x, y;
    };
    // Advance 16 and size 16 from (100, 100); s = t = 2. The degree factor is a little short of
    // pi / 180, so the cosine of 90 degrees and the sine of 180 come out just above 0.
    const std::vector<Case> cases{{0, 102, 86},    {45, 90, 90},   {90, 86, 97},    {180, 97, 118} /* sin of 180 degrees comes out just above 0 */,
                                  {270, 114, 102}, {316, 113, 90}, {-90, 114, 101}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        std::int32_t x = 100, y = 100;
        adjustVerticalPunctuation(x, y, c.angle, 16, 16);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST(CaptureCharacterTest, TextUnitsAndCharacterSetAreCarried) {
    TestNameRules rules;
    // Shared by the three calls below, because what it holds after each one is part of the check.
    std::int32_t characterSet = 1;
    CharacterInput input = upright();
    input.text = u"";
    EXPECT_FALSE(captureCharacter(input, rules, characterSet));  // no Unicode mapping

    input.text = u"\U0001D400";  // one value above U+FFFF: its surrogate pair
    input.font->windowsCharset = 134;
    auto run = captureCharacter(input, rules, characterSet);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->text, u"\xD835\xDC00");
    EXPECT_EQ(run->length, 2);
    EXPECT_EQ(characterSet, 134);

    input.font.reset();  // no font: Courier, and the character set of the last font stays
    run = captureCharacter(input, rules, characterSet);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->faceName, "Courier");
    EXPECT_EQ(characterSet, 134);
}

// An image pixel of 0.5 is rounded first and gets 128, where a text colour gets 127. Read from the
// top, 0x00FF7F is blue 00, green FF, red 7F.
TEST(CaptureCharacterTest, ColourComponentsAreTruncated) {
    CharacterInput input = upright();
    input.fillRed = 0.5;     // 32767.5 -> 32767 >> 8 = 127
    input.fillGreen = 1.0;   // 255
    input.fillBlue = 0.002;  // 131 >> 8 = 0
    const auto run = capture(input);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->colour, 0x00FF7Fu);
}

// In PDF descriptor flags 1 is fixed pitch, 2 serif, 0x40 italic and 0x40000 force-bold. Fixed
// pitch wins over serif, so 3 gives Courier and not Times; with neither of them the family is
// Helvetica.
TEST(CaptureCharacterTest, StandardSubstitutesFollowTheDescriptorFlags) {
    const std::vector<std::pair<std::int32_t, std::string>> cases{
        {0, "Helvetica"},          {0x40, "Helvetica-Oblique"},      {0x40000, "Helvetica-Bold"},
        {0x40040, "Helvetica-BoldOblique"}, {2, "Times-Roman"},      {0x42, "Times-Italic"},
        {0x40002, "Times-Bold"},   {0x40042, "Times-BoldItalic"},    {1, "Courier"},
        {3, "Courier"},            {0x41, "Courier-Oblique"},        {0x40001, "Courier-Bold"},
        {0x40041, "Courier-BoldOblique"}, {32, "Helvetica"},
    };
    for (const auto& [flags, name] : cases) EXPECT_EQ(standardSubstituteName(flags), name) << flags;
}

}  // namespace
}  // namespace quillmark
