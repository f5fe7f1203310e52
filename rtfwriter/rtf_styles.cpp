// The document's styles and lists in RTF: the style sheet (Normal from the body text, heading 1 to
// 6 with their outline levels, List Paragraph, header, footer, Table Grid) and the list tables (a
// list and its override per list of the document), in the head before the first page.

#include "flow/lists.h"
#include "rtfwriter/rtf_document.h"

namespace quillmark::rtf {
namespace {

using companion::ParagraphStyle;

std::string number(std::int64_t value) { return std::to_string(value); }

// How far each level of a list's definition indents, twips; each paragraph sets its own.
constexpr std::int64_t kLevelIndentTwips = 360;

int numberFormat(flow::ListNumbering numbering) {
    switch (numbering) {
    case flow::ListNumbering::Decimal: return 0;
    case flow::ListNumbering::UpperRoman: return 1;
    case flow::ListNumbering::LowerRoman: return 2;
    case flow::ListNumbering::UpperLetter: return 3;
    case flow::ListNumbering::LowerLetter: return 4;
    case flow::ListNumbering::Bullet: return 23;
    }
    return 0;
}

// \'hh of a small number.
std::string hexByte(std::size_t value) {
    static const char digits[] = "0123456789abcdef";
    return std::string("\\'") + digits[(value >> 4) & 0xF] + digits[value & 0xF];
}

}  // namespace

int styleNumber(ParagraphStyle style) { return static_cast<int>(style); }

// Every style states its whole format, as RTF has a paragraph of the style state it again.
std::string RtfDocument::styleSheet() {
    const companion::DocumentStyles& styles = walk_.styles();
    auto format = [&](ParagraphStyle style) {
        const companion::TextLook& look = styles.lookOf(style);
        return lookFormat(look, {true, true, true, look.bold, look.italic});
    };
    auto entry = [&](ParagraphStyle style, const std::string& paragraph) {
        const int n = styleNumber(style);
        std::string text = "{\\s" + number(n) + "\\ql" + paragraph + format(style) + "\\sbasedon0";
        text += "\\snext" + number(style >= ParagraphStyle::ListParagraph ? n : 0) + " ";
        text_.appendUtf8(companion::styleName(style).name, text);
        return text + ";}";
    };
    // Normal (\s0) is the office suite's own default style and has no entry, so it states no
    // format; every paragraph states Normal's character format itself. With an entry, the office
    // suite gave Normal's format to the text of turned shapes (and moved it along its line) and
    // East Asian text of a run in a face of its own the style's face (and set its line lower).
    std::string sheet = "{\\stylesheet";
    for (int level = 1; level <= flow::kHeadingLevels; ++level) {
        sheet += entry(companion::headingStyle(level), "\\outlinelevel" + number(level - 1));
    }
    sheet += entry(ParagraphStyle::ListParagraph, "\\li720");
    // No tab stops of their own: a running line's pieces go to the stops its paragraph sets.
    sheet += entry(ParagraphStyle::Header, {});
    sheet += entry(ParagraphStyle::Footer, {});
    const std::string border = "\\brdrs\\brdrw10 ";
    sheet += "{\\*\\ts" + number(kTableGridStyleNumber) + "\\tsrowd\\trbrdrt" + border + "\\trbrdrl" + border + "\\trbrdrb" +
             border + "\\trbrdrr" + border + "\\trbrdrh" + border + "\\trbrdrv" + border +
             "\\trpaddl108\\trpaddr108\\trpaddfl3\\trpaddfr3\\ql" + format(ParagraphStyle::Normal) + "\\snext" +
             number(kTableGridStyleNumber) + " " + companion::kTableGridStyle.name + ";}";
    return sheet + "}\n";
}

// A list per list of the document, nine levels each (those the list does not use as its last), and
// an override of each that paragraphs name with \ls.
std::string RtfDocument::listTables() {
    const std::vector<flow::DocumentList>& lists = walk_.lists();
    if (lists.empty()) return {};
    std::string table = "{\\*\\listtable";
    for (std::size_t l = 0; l < lists.size(); ++l) {
        const std::string id = number(static_cast<std::int64_t>(l) + 1);
        table += "{\\list\\listtemplateid" + id;
        for (int i = 0; i < flow::kListLevels; ++i) {
            const std::vector<flow::ListLevelFormat>& levels = lists[l].levels;
            const flow::ListLevelFormat& level = levels[std::min<std::size_t>(static_cast<std::size_t>(i), levels.size() - 1)];
            const std::string nfc = number(numberFormat(level.numbering));
            table += "{\\listlevel\\levelnfc" + nfc + "\\levelnfcn" + nfc +
                     "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat" + number(level.start) +
                     "\\levelspace0\\levelindent0{\\leveltext";
            if (level.numbering == flow::ListNumbering::Bullet) {
                table += hexByte(1);
                text_.appendUtf16(std::u16string(1, static_cast<char16_t>(level.bullet)), table);
                table += ";}{\\levelnumbers;}";
            } else {
                table += hexByte(level.before.size() + 1 + level.after.size()) + level.before + hexByte(static_cast<std::size_t>(i)) +
                         level.after + ";}{\\levelnumbers" + hexByte(level.before.size() + 1) + ";}";
            }
            const std::string indent = number(kLevelIndentTwips * (i + 2));
            table += "\\fi-" + number(kLevelIndentTwips) + "\\li" + indent + "\\lin" + indent + " }";
        }
        table += "{\\listname ;}\\listid" + id + "}";
    }
    table += "}\n{\\*\\listoverridetable";
    for (std::size_t l = 0; l < lists.size(); ++l) {
        const std::string id = number(static_cast<std::int64_t>(l) + 1);
        table += "{\\listoverride\\listid" + id + "\\listoverridecount0\\ls" + id + "}";
    }
    return table + "}\n";
}

}  // namespace quillmark::rtf
