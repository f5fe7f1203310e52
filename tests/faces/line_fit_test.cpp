#include "faces/line_fit.h"

#include <gtest/gtest.h>

#include <string>

#include "records/word_units.h"

namespace quillmark::faces {
namespace {

// A one-run line of 12-point text in Arial, as long in the PDF as `width` writer units.
WriterTextDetail lineOf(const std::string& text, float width) {
    WriterTextDetail detail;
    detail.faces.push_back(WriterFace{"Arial", FaceClass::Sans, {}});
    WriterTextSpan span;
    span.size = static_cast<float>(12 * 20 / kTwipsPerUnit);  // 12 points in writer units
    span.text = text;
    detail.lines.push_back(WriterTextLine{0, 0, width, {span}});
    return detail;
}

// Latin text is fitted to its PDF length; text of a script that is shaped when set (its letters
// join, change form or reorder) is left to the word processor, whose shaping the characters' own
// advances do not foretell.
TEST(LineFitTest, ShapedScriptsAreNotFittedCharacterByCharacter) {
    FontCatalogue catalogue;
    struct Case {
        const char* name;
        std::string text;
        bool fitted;
    };
    const Case cases[] = {
        {"Latin", "Typesetting a line", true},
        {"Greek", "\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC", true},
        {"Arabic", "\u0627\u0644\u0639\u0631\u0628\u064A\u0629", false},
        {"Devanagari", "\u0939\u093F\u0928\u094D\u0926\u0940", false},
        {"Khmer", "\u1797\u17B6\u179F\u17B6\u1781\u17D2\u1798\u17C2\u179A", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriterTextDetail detail = lineOf(c.text, 0);
        // The PDF line a tenth longer than the installed face sets it.
        const double measured = renderedWidthTwips(&catalogue, detail, detail.lines.front());
        detail.lines.front().width = static_cast<float>(measured * 1.1 / kTwipsPerUnit);
        EXPECT_EQ(fitLine(&catalogue, detail, detail.lines.front()).has_value(), c.fitted);
    }
}

}  // namespace
}  // namespace quillmark::faces
