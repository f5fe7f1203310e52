#include <gtest/gtest.h>

#include <string>

#include "tests/extract/capture_fixture.h"
#include "tests/support/pdf_builder.h"

namespace quillmark {
namespace {

using test::ExtractedPage;

// One page whose font F1 is the given simple font.
std::string simpleFontPage(const test::PdfFontSpec& font, const std::string& content) {
    test::PdfBuilder pdf;
    test::PdfPage page;
    page.fonts = {{"F1", pdf.addFont(font)}};
    page.content = content;
    pdf.addPage(page);
    return pdf.build();
}

// One page whose font F1 is a two-byte composite font.
std::string compositeFontPage(const test::PdfType0FontSpec& font, const std::string& content) {
    test::PdfBuilder pdf;
    test::PdfPage page;
    page.fonts = {{"F1", pdf.addType0Font(font)}};
    page.content = content;
    pdf.addPage(page);
    return pdf.build();
}

TEST(CaptureTextTest, InvisibleRenderModesRecordNothing) {
    ExtractedPage page(test::singlePagePdf(
        "BT /F1 12 Tf 1 0 0 rg 0 0 1 RG 72 700 Td 0 Tr (a) Tj 1 Tr (b) Tj 2 Tr (c) Tj 3 Tr (d) Tj 4 Tr (e) Tj"
        " 5 Tr (f) Tj 6 Tr (g) Tj 7 Tr (h) Tj ET"));
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page.joinedText(), "abcefg");
    for (const TextRun* run : page.texts()) EXPECT_EQ(run->colour, 0xFFu);  // the fill colour, always
}

TEST(CaptureTextTest, PartlyTransparentTextTakesTheColourThePageShows) {
    // Red text at full, half and no opacity: the colour mixed with the white paper.
    test::PdfBuilder pdf;
    test::PdfPage page;
    page.fonts = {{"F1", pdf.addStandardFont("Helvetica")}};
    page.extraResources = "/ExtGState << /Half << /ca 0.5 >> /Full << /ca 1 >> /None << /ca 0 >> >>";
    page.content = "BT /F1 12 Tf 1 0 0 rg 72 700 Td /Full gs (a) Tj /Half gs (b) Tj /None gs (c) Tj ET";
    pdf.addPage(page);
    ExtractedPage extracted(pdf.build());
    ASSERT_TRUE(extracted.ok());
    const auto runs = extracted.texts();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0]->colour, 0x000000FFu);
    EXPECT_NEAR(static_cast<int>((runs[1]->colour >> 8) & 0xFF), 128, 1);  // green and blue half way to white
    EXPECT_EQ(runs[1]->colour & 0xFF, 0xFFu);
    EXPECT_EQ(runs[2]->colour, 0x00FFFFFFu);
    // The precise geometry is the same whatever the colour: an advance of 0.556 em at 12 points.
    EXPECT_NEAR(runs[1]->preciseX - runs[0]->preciseX, 0.556 * 12, 1e-6);
    EXPECT_NEAR(runs[0]->preciseAdvance, 0.556 * 12, 1e-6);
    EXPECT_NEAR(runs[0]->preciseFontSize, 12, 1e-9);
}

TEST(CaptureTextTest, PositionIsRoundedForDisplayFontsAndTruncatedOtherwise) {
    test::PdfType0FontSpec cid;
    cid.toUnicode = {{0x41, u"A"}};
    const std::string content = "BT /F1 12 Tf 10.6 700.3 Td <0041> Tj ET";
    struct Case {
        std::string name;
        std::string pdf;
        std::int32_t x, y;
    };
    const std::vector<Case> cases{
        // Device y 91.7: rounded 92, truncated 91.
        {"simple font", test::singlePagePdf("BT /F1 12 Tf 10.6 700.3 Td (A) Tj ET"), 11, 92},
        {"composite font without display font", compositeFontPage(cid, content), 10, 91},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtractedPage page(c.pdf);
        ASSERT_TRUE(page.ok());
        const auto runs = page.texts();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0]->x, c.x);
        EXPECT_EQ(runs[0]->y, c.y);
        EXPECT_EQ(runs[0]->fontSize, 12);
        EXPECT_EQ(runs[0]->length, 1);
    }
}

TEST(CaptureTextTest, OrientationFollowsTheTextMatrix) {
    struct Case {
        std::string matrix;
        std::int32_t orientation;
        std::int32_t italic;
    };
    const std::vector<Case> cases{
        {"1 0 0 1 72 700", 0, 0},
        {"0 1 -1 0 300 400", 900, 0},
        {"0 -1 1 0 300 400", 2711, 0},
        {"1 0 0.3 1 72 700", 0, 1},  // synthetic oblique
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.matrix);
        ExtractedPage page(test::singlePagePdf("BT /F1 12 Tf " + c.matrix + " Tm (A) Tj ET"));
        ASSERT_TRUE(page.ok());
        const auto runs = page.texts();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0]->orientation, c.orientation);
        EXPECT_EQ(runs[0]->italic, c.italic);
        EXPECT_EQ(runs[0]->fontSize, 12);
    }
}

TEST(CaptureTextTest, StyleFromNameMarkersAndDescriptorFlags) {
    struct Case {
        std::string baseFont;
        int flags;
        std::int32_t bold, italic;
        std::string face;
    };
    const std::vector<Case> cases{
        {"Arial,BoldItalic", 32, 1, 1, "Arial"},
        {"ABCDEF+Arial,Bold", 32, 1, 0, "Arial"},
        {"Helvetica", 32 | 0x40, 0, 64, "Helvetica"},
        {"Helvetica", 32 | 0x40000, 262144, 0, "Helvetica"},
        {"Arial,Italic", 32 | 0x40, 0, 1, "Arial"},
        {"Times-Roman", 34, 0, 0, "Times-Roman"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baseFont + " " + std::to_string(c.flags));
        test::PdfFontSpec font;
        font.baseFont = c.baseFont;
        font.flags = c.flags;
        ExtractedPage page(simpleFontPage(font, "BT /F1 12 Tf 72 700 Td (A) Tj ET"));
        ASSERT_TRUE(page.ok());
        const auto runs = page.texts();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0]->bold, c.bold);
        EXPECT_EQ(runs[0]->italic, c.italic);
        EXPECT_EQ(runs[0]->faceName, c.face);
    }
}

TEST(CaptureTextTest, VerticalPunctuationTurnsWithAnAtFace) {
    test::PdfType0FontSpec font;
    font.baseFont = "MS-Mincho";
    font.encoding = "Identity-V";
    font.toUnicode = {{1, u"\u3002"}, {2, u"\u4E00"}};
    // The full stop and the ideograph drawn from the same text position, in two text objects.
    ExtractedPage page(compositeFontPage(
        font, "BT /F1 16 Tf 100 600 Td <0002> Tj ET BT /F1 16 Tf 100 600 Td <0001> Tj ET"));
    ASSERT_TRUE(page.ok());
    const auto runs = page.texts();
    ASSERT_EQ(runs.size(), 2u);
    const TextRun& ideograph = *runs[0];
    const TextRun& stop = *runs[1];
    EXPECT_EQ(ideograph.faceName, "MS-Mincho");
    EXPECT_EQ(ideograph.orientation, 0);
    EXPECT_EQ(stop.faceName, "@MS-Mincho");
    EXPECT_EQ(stop.orientation, 2700);
    EXPECT_EQ(stop.fontSize, 16);
    // Right by fontSize / 8, up by fontSize less advance / 8 (vertical text advances along y only).
    EXPECT_EQ(stop.x, ideograph.x + 2);
    EXPECT_EQ(stop.y, ideograph.y - 16 + stop.advance / 8);
}

TEST(CaptureTextTest, UnicodeArrivesAsUtf16Units) {
    test::PdfType0FontSpec font;
    font.toUnicode = {{1, u"\xD835\xDC00"}, {2, u"fi"}, {3, u"\u00E9"}};
    ExtractedPage page(compositeFontPage(font, "BT /F1 12 Tf 72 700 Td <000100020003> Tj ET"));
    ASSERT_TRUE(page.ok());
    const auto runs = page.texts();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0]->text, u"\xD835\xDC00");
    EXPECT_EQ(runs[0]->length, 2);
    EXPECT_EQ(runs[1]->text, u"fi");
    EXPECT_EQ(runs[2]->text, u"\u00E9");
}

TEST(CaptureTextTest, CharactersWithoutUnicodeRecordNothing) {
    test::PdfType0FontSpec font;
    font.toUnicode = {{1, u"A"}};  // code 2 has no Unicode value
    ExtractedPage page(compositeFontPage(font, "BT /F1 12 Tf 72 700 Td <000200010002> Tj ET"));
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page.joinedText(), "A");
}

// Glyphs wrapped in a span with /ActualText: the span's text replaces theirs, as one character over
// the width they cover. Shaped scripts draw a vowel sign before its consonant and conjuncts with
// no mapping of their own; the span says what they read as.
TEST(CaptureTextTest, ActualTextStandsForTheGlyphsOfItsSpan) {
    struct Case {
        const char* name;
        std::string content;
        std::u16string expected;  // the texts of the runs, joined with '|'
    };
    const Case cases[] = {
        // Hex UTF-16BE with its byte order mark: U+0939 U+0948 (a consonant and its vowel sign).
        {"utf16", "BT /F1 12 Tf 72 700 Td (a) Tj /Span <</ActualText <FEFF09390948>>> BDC (xy) Tj EMC (b) Tj ET",
         u"a|\u0939\u0948|b"},
        // PDFDocEncoding, and a span nested in it: the outer text stands for both.
        {"nested", "BT /F1 12 Tf 72 700 Td /Span <</ActualText (fi)>> BDC (x) Tj /Span <</ActualText (Q)>> BDC (y) Tj EMC EMC ET",
         u"fi"},
        // A tab (as word processors mark the space glyph of one) reads as the space it shows.
        {"tab", "BT /F1 12 Tf 72 700 Td (a) Tj /Span <</ActualText (\\t)>> BDC ( ) Tj EMC (b) Tj ET", u"a| |b"},
        // Empty text: the glyphs are an ornament and read as nothing.
        {"empty", "BT /F1 12 Tf 72 700 Td (a) Tj /Span <</ActualText ()>> BDC (xyz) Tj EMC (b) Tj ET", u"a|b"},
        // A span that draws no glyph places no text; the glyphs after it read as themselves.
        {"no glyph", "BT /F1 12 Tf 72 700 Td /Span <</ActualText (Q)>> BDC EMC (ab) Tj ET", u"a|b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtractedPage page(test::singlePagePdf(c.content));
        ASSERT_TRUE(page.ok());
        std::u16string joined;
        for (const TextRun* run : page.texts()) {
            if (!joined.empty()) joined += u'|';
            joined += run->text;
        }
        EXPECT_EQ(joined, c.expected);
    }
}

TEST(CaptureTextTest, ActualTextCoversTheWidthOfItsGlyphs) {
    // Helvetica: x 0.5 em, y 0.5 em at 10 points; the span's character starts at the first glyph
    // and advances over both.
    ExtractedPage page(test::singlePagePdf("BT /F1 10 Tf 100 700 Td /Span <</ActualText (Q)>> BDC (xy) Tj EMC ET"));
    ASSERT_TRUE(page.ok());
    const auto runs = page.texts();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]->text, u"Q");
    EXPECT_NEAR(runs[0]->preciseX, 100, 1e-6);
    EXPECT_NEAR(runs[0]->preciseAdvance, 10.0, 1e-6);
}

}  // namespace
}  // namespace quillmark
