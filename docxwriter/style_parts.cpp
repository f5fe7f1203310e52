/*
 * Builds the style part and the numbering part of a Word package as whole strings of
 * WordprocessingML. stylesPart writes the document defaults, then Normal, then the styles based on
 * it, which inherit whatever they leave unsaid. Normal and the based styles pass their looks
 * through appendLookProperties, so a look is spelled the same way wherever it appears.
 * numberingPart gives each list a definition and an instance, tied together by numberingId. The
 * functions share no state, but the order in which they append matters, because the schema fixes
 * the sequence of child elements.
 */
#include "docxwriter/style_parts.h"

#include "docxwriter/drawing_markup.h"
#include "docxwriter/package_parts.h"
#include "docxwriter/xml_text.h"
#include "platform/code_page.h"

namespace quillmark::docx {
namespace {

using companion::ParagraphStyle;

std::string number(std::int64_t value) { return std::to_string(value); }

// How far each level of a list's definition indents, twips; each paragraph sets its own.
constexpr std::int64_t kLevelIndentTwips = 360;

const char* numberFormat(flow::ListNumbering numbering) {
    switch (numbering) {
    case flow::ListNumbering::Bullet: return "bullet";
    case flow::ListNumbering::Decimal: return "decimal";
    case flow::ListNumbering::LowerLetter: return "lowerLetter";
    case flow::ListNumbering::UpperLetter: return "upperLetter";
    case flow::ListNumbering::LowerRoman: return "lowerRoman";
    case flow::ListNumbering::UpperRoman: return "upperRoman";
    }
    // Reached only by a value outside the six enumerators; such a level is then numbered in
    // decimal.
    return "decimal";
}

// A paragraph style based on Normal: its look where it differs from Normal's.
void appendStyle(std::string& xml, const companion::DocumentStyles& styles, ParagraphStyle style,
                 const std::string& paragraphProperties) {
    const companion::StyleName name = companion::styleName(style);
    xml += std::string("<w:style w:type=\"paragraph\" w:styleId=\"") + name.id + "\"><w:name w:val=\"" + name.name +
           "\"/><w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/>";
    // The range test relies on Heading1 to Heading6 standing next to each other in the
    // enumeration, with no other style between them.
    const bool heading = style >= ParagraphStyle::Heading1 && style <= ParagraphStyle::Heading6;
    if (heading) xml += "<w:uiPriority w:val=\"9\"/><w:qFormat/>";
    // An empty w:pPr or w:rPr is left out altogether. The paragraph properties must come before
    // the run properties here.
    if (!paragraphProperties.empty()) xml += "<w:pPr>" + paragraphProperties + "</w:pPr>";
    std::string run;
    // The difference is taken against Normal, the style this one is based on, so what both share
    // is inherited. The values written are the style's own, not Normal's.
    appendLookProperties(run, styles.lookOf(style), companion::differenceOf(styles.normal, styles.lookOf(style)), {});
    if (!run.empty()) xml += "<w:rPr>" + run + "</w:rPr>";
    xml += "</w:style>";
}

}  // namespace

// Elements go out in the schema's order: fonts, bold, italic, colour, then spacing and scaling,
// then size. That is why `fitting` is inserted in the middle rather than added at the end by the
// caller. When `say` names nothing and `fitting` is empty, nothing is appended, which lets
// appendStyle drop the whole w:rPr.
void appendLookProperties(std::string& out, const companion::TextLook& look, const companion::LookDifference& say,
                          const std::string& fitting) {
    if (say.family) {
        std::string family;
        // The family name comes from outside and lands in attribute values, so it is escaped; a
        // quote or an ampersand in it would otherwise break the part. An empty name falls back to
        // the default family.
        appendXmlText(family, look.family.empty() ? std::string(kDefaultFamily) : look.family);
        out += "<w:rFonts w:ascii=\"" + family + "\" w:hAnsi=\"" + family + "\" w:eastAsia=\"" + family + "\" w:cs=\"" +
               family + "\"/>";
    }
    // Off is written out as 0 rather than omitted, since an omitted element inherits. A plain run
    // in a bold style needs w:b with value 0 to lose the bold. The Cs twins say the same for
    // complex scripts.
    if (say.bold) out += look.bold ? "<w:b/><w:bCs/>" : "<w:b w:val=\"0\"/><w:bCs w:val=\"0\"/>";
    if (say.italic) out += look.italic ? "<w:i/><w:iCs/>" : "<w:i w:val=\"0\"/><w:iCs w:val=\"0\"/>";
    if (say.colour) {
        out += "<w:color w:val=\"";
        appendHexColour(out, look.colour);
        out += "\"/>";
    }
    out += fitting;
    if (say.size) {
        // w:sz counts half points, as the look does, so 24 means 12 points and no conversion is
        // needed.
        out += "<w:sz w:val=\"" + number(look.halfPoints) + "\"/><w:szCs w:val=\"" + number(look.halfPoints) + "\"/>";
    }
}

// The defaults of the RTF the other companion writer writes, as the word processors read it: Arial
// at 12 points, pair kerning (the line fit measures kerned text), no space between paragraphs,
// single line spacing, no widow control, US English. Normal has the look of the body text; the
// other styles are based on it.
std::string stylesPart(const companion::DocumentStyles& styles) {
    std::string xml = std::string(kXmlHead) + "<w:styles xmlns:w=\"" + kWordNamespace + "\">" +
                      "<w:docDefaults><w:rPrDefault><w:rPr>"
                      "<w:rFonts w:ascii=\"Arial\" w:eastAsia=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/>"
                      "<w:kern w:val=\"2\"/><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/>"
                      "<w:lang w:val=\"en-US\" w:eastAsia=\"en-US\" w:bidi=\"ar-SA\"/>"
                      "</w:rPr></w:rPrDefault>"
                      "<w:pPrDefault><w:pPr><w:widowControl w:val=\"0\"/>"
                      "<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>"
                      "</w:pPr></w:pPrDefault></w:docDefaults>"
                      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
                      "<w:qFormat/>";
    // The flags of the difference are given by position, so their order must match the members of
    // LookDifference. Normal has no style beneath it, so what it leaves out comes from the
    // defaults above: without a body family it stays Arial, and bold and italic are named only
    // when they are on.
    std::string normal;
    const companion::TextLook& body = styles.normal;
    appendLookProperties(normal, body, {!body.family.empty(), true, true, body.bold, body.italic}, {});
    xml += "<w:rPr>" + normal + "</w:rPr></w:style>";
    // Outline levels count from 0 while headings count from 1, so Heading 1 gets outline level 0
    // and Heading 2 gets 1.
    for (int level = 1; level <= flow::kHeadingLevels; ++level) {
        appendStyle(xml, styles, companion::headingStyle(level),
                    "<w:outlineLvl w:val=\"" + number(level - 1) + "\"/>");
    }
    // 720 twips is half an inch, the same left indent that numberingPart gives the first level of
    // a list.
    appendStyle(xml, styles, ParagraphStyle::ListParagraph, "<w:ind w:left=\"720\"/>");
    // No tab stops of their own: the pieces of a running line go to the stops its paragraph sets
    // where the PDF has them, and a style's stops before those would take them elsewhere.
    appendStyle(xml, styles, ParagraphStyle::Header, {});
    appendStyle(xml, styles, ParagraphStyle::Footer, {});
    // The shared tail of all six border elements; it starts with a space because it follows the
    // bare element name. Border widths count eighths of a point, so 4 is half a point.
    const std::string border = " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>";
    // Table Grid is based on TableNormal and so inherits its cell margins of 108 twips left and
    // right, adding just the borders. This last append also closes w:styles, so a further style
    // has to be added before it.
    xml += "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\">"
           "<w:name w:val=\"Default Paragraph Font\"/><w:uiPriority w:val=\"1\"/><w:semiHidden/>"
           "<w:unhideWhenUsed/></w:style>"
           "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:name w:val=\"Normal Table\"/>"
           "<w:uiPriority w:val=\"99\"/><w:semiHidden/><w:unhideWhenUsed/><w:tblPr>"
           "<w:tblInd w:w=\"0\" w:type=\"dxa\"/><w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/>"
           "<w:left w:w=\"108\" w:type=\"dxa\"/><w:bottom w:w=\"0\" w:type=\"dxa\"/>"
           "<w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr></w:style>"
           "<w:style w:type=\"table\" w:styleId=\"" + std::string(companion::kTableGridStyle.id) + "\"><w:name w:val=\"" +
           companion::kTableGridStyle.name + "\"/><w:basedOn w:val=\"TableNormal\"/><w:uiPriority w:val=\"39\"/><w:tblPr><w:tblBorders>"
           "<w:top" + border + "<w:left" + border + "<w:bottom" + border + "<w:right" + border + "<w:insideH" + border +
           "<w:insideV" + border + "</w:tblBorders></w:tblPr></w:style>"
           "</w:styles>";
    return xml;
}

// Counts from 1 because a numbering id of 0 means "no numbering" in WordprocessingML. The first
// list, index 0, therefore has instance 1, which points to abstract numbering 0. Paragraphs must
// take their id from here to match the instances numberingPart writes.
int numberingId(std::size_t list) { return static_cast<int>(list) + 1; }

// An abstract numbering per list, with its levels' formats and first numbers, and an instance of
// each; every abstract numbering comes before the instances.
std::string numberingPart(const std::vector<flow::DocumentList>& lists) {
    std::string xml = std::string(kXmlHead) + "<w:numbering xmlns:w=\"" + kWordNamespace + "\">";
    for (std::size_t l = 0; l < lists.size(); ++l) {
        xml += "<w:abstractNum w:abstractNumId=\"" + number(static_cast<std::int64_t>(l)) +
               "\"><w:multiLevelType w:val=\"" + (lists[l].levels.size() > 1 ? "multilevel" : "singleLevel") + "\"/>";
        for (std::size_t i = 0; i < lists[l].levels.size(); ++i) {
            const flow::ListLevelFormat& level = lists[l].levels[i];
            std::string text;
            if (level.numbering == flow::ListNumbering::Bullet) {
                appendCodePointAsUtf8(text, level.bullet);
            } else {
                // "%n" stands for the current number of level n, counted from 1. For the second
                // level (i = 1) with "(" before and ")" after, the text is "(%2)", which shows as
                // "(3)" at its third item; numbers of outer levels are not repeated.
                text = level.before + "%" + number(static_cast<std::int64_t>(i) + 1) + level.after;
            }
            std::string escaped;
            // The text around the number, or the bullet itself, may be a character XML reserves,
            // so it is escaped after it is put together; the percent sign passes unchanged.
            appendXmlText(escaped, text);
            // The left indent is 360 x (i + 2) with 360 hanging: level 0 has its text at 720 and
            // its number at 360, level 2 its text at 1440 and its number at 1080.
            xml += "<w:lvl w:ilvl=\"" + number(static_cast<std::int64_t>(i)) + "\"><w:start w:val=\"" + number(level.start) +
                   "\"/><w:numFmt w:val=\"" + numberFormat(level.numbering) + "\"/><w:lvlText w:val=\"" + escaped +
                   "\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"" +
                   number(kLevelIndentTwips * (static_cast<std::int64_t>(i) + 2)) + "\" w:hanging=\"" +
                   number(kLevelIndentTwips) + "\"/></w:pPr></w:lvl>";
        }
        xml += "</w:abstractNum>";
    }
    for (std::size_t l = 0; l < lists.size(); ++l) {
        xml += "<w:num w:numId=\"" + number(numberingId(l)) + "\"><w:abstractNumId w:val=\"" +
               number(static_cast<std::int64_t>(l)) + "\"/></w:num>";
    }
    return xml + "</w:numbering>";
}

}  // namespace quillmark::docx
