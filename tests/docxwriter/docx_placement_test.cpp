// The Word document places everything where the RTF of the other companion writer places it: the
// same page through both writers gives the same boxes, stacking, line heights, indents, line fits,
// crops, sections, columns and tables, each in its own format's terms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <tuple>

#include "docxwriter/docx_conversion.h"
#include "records/record_file.h"
#include "rtfwriter/rtf_conversion.h"
#include "tests/docxwriter/package_reader.h"
#include "tests/support/sample_jpegs.h"
#include "tests/support/temp_dir.h"
#include "tests/support/writer_pages.h"

namespace quillmark::docx {
namespace {

using test::addRecord;
using test::XmlDocument;

// Both documents of one chain of pages: the RTF's pages (its head of tables and styles aside),
// the Word document's body and styles.
struct BothWriters {
    std::string rtf;
    XmlDocument docx;
    XmlDocument styles;
};

BothWriters writeBoth(const WriterPage& first) {
    test::TempDir dir;
    EXPECT_TRUE(writeRecordFile(&first, dir.file("in.rec")));
    BothWriters both;
    RecordFileReader a, b;
    EXPECT_TRUE(a.open(dir.file("in.rec")));
    EXPECT_TRUE(b.open(dir.file("in.rec")));
    companion::StringOutput out;
    const rtf::ConversionResult rtfResult = rtf::writeRtfDocument(a, b, out);
    EXPECT_TRUE(rtfResult.ok) << rtfResult.error;
    both.rtf = out.text.substr(std::min(out.text.find("\\sectd"), out.text.size()));
    const ConversionResult docxResult = convertRecordFile(dir.file("in.rec"), dir.file("out.docx"));
    EXPECT_TRUE(docxResult.ok) << docxResult.error;
    const test::PackageReader package(dir.file("out.docx"));
    if (std::optional<std::string> body = package.part("word/document.xml")) both.docx = test::parseXml(*body);
    EXPECT_EQ(both.docx.error, "");
    if (std::optional<std::string> styles = package.part("word/styles.xml")) both.styles = test::parseXml(*styles);
    EXPECT_EQ(both.styles.error, "");
    return both;
}

// The numbers that follow every occurrence of an RTF control word.
std::vector<long> values(const std::string& rtf, const std::string& word) {
    std::vector<long> found;
    const std::string key = "\\" + word;
    for (std::size_t at = rtf.find(key); at != std::string::npos; at = rtf.find(key, at + 1)) {
        std::size_t digits = at + key.size();
        if (digits < rtf.size() && rtf[digits] == '-') ++digits;
        if (digits >= rtf.size() || !std::isdigit(static_cast<unsigned char>(rtf[digits]))) continue;
        found.push_back(std::stol(rtf.substr(at + key.size(), 12)));
    }
    return found;
}

// The values of a drawing property, "{\sp{\sn NAME}{\sv VALUE}}", in order.
std::vector<long> property(const std::string& rtf, const std::string& name) {
    std::vector<long> found;
    const std::string key = "{\\sn " + name + "}{\\sv ";
    for (std::size_t at = rtf.find(key); at != std::string::npos; at = rtf.find(key, at + 1)) {
        found.push_back(std::stol(rtf.substr(at + key.size(), 20)));
    }
    return found;
}

// Whether an element lies in the fallback of a text box (the copy of its text for readers
// without DrawingML shapes).
bool inFallback(const XmlDocument& xml, int element) {
    for (int e = xml.elements[element].parent; e >= 0; e = xml.elements[e].parent) {
        if (xml.elements[e].name == "mc:Fallback") return true;
    }
    return false;
}

// The values of an attribute of the elements of that name, in document order (those that have it),
// the fallbacks of text boxes left out.
std::vector<long> attributes(const XmlDocument& xml, const std::string& element, const std::string& name,
                             const std::string& when = {}, const std::string& is = {}) {
    std::vector<long> found;
    for (int e : xml.all(element)) {
        if (inFallback(xml, e)) continue;
        const std::string value = xml.attribute(e, name);
        if (value.empty() || (!when.empty() && xml.attribute(e, when) != is)) continue;
        found.push_back(std::stol(value));
    }
    return found;
}

struct Box {
    long left, top, right, bottom;
    bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << "(" << box.left << ", " << box.top << ", " << box.right << ", " << box.bottom << ")";
}

std::vector<Box> rtfBoxes(const std::string& rtf) {
    const std::vector<long> l = values(rtf, "shpleft"), t = values(rtf, "shptop"), r = values(rtf, "shpright"),
                            b = values(rtf, "shpbottom");
    std::vector<Box> boxes;
    for (std::size_t i = 0; i < l.size(); ++i) boxes.push_back({l[i], t[i], r[i], b[i]});
    return boxes;
}

// The boxes of the anchored objects and of the frames of text, twips, sorted.
std::vector<Box> docxBoxes(const XmlDocument& xml) {
    std::vector<Box> boxes;
    Box last{-1, -1, -1, -1};
    for (int frame : xml.all("w:framePr")) {
        const long left = std::stol(xml.attribute(frame, "w:x")), top = std::stol(xml.attribute(frame, "w:y"));
        const Box box{left, top, left + std::stol(xml.attribute(frame, "w:w")), top + std::stol(xml.attribute(frame, "w:h"))};
        if (!(box == last)) boxes.push_back(box);  // the paragraphs of one frame
        last = box;
    }
    for (int anchor : xml.all("wp:anchor")) {
        const std::vector<int> offsets = xml.all("wp:posOffset", anchor);
        const int extent = xml.all("wp:extent", anchor).front();
        const long left = std::stol(xml.elements[offsets[0]].text) / 635;
        const long top = std::stol(xml.elements[offsets[1]].text) / 635;
        boxes.push_back({left, top, left + std::stol(xml.attribute(extent, "cx")) / 635,
                         top + std::stol(xml.attribute(extent, "cy")) / 635});
    }
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
        return std::tie(a.left, a.top, a.right, a.bottom) < std::tie(b.left, b.top, b.right, b.bottom);
    });
    return boxes;
}

// A line of a text box: where its text starts on the page and its exact height (0: single-spaced).
struct BoxLine {
    long start, height;
    bool operator==(const BoxLine&) const = default;
};
std::ostream& operator<<(std::ostream& out, const BoxLine& line) { return out << line.start << "/" << line.height; }

// The RTF's: the box's left edge, its inner margin and the paragraph's indent.
std::vector<BoxLine> rtfBoxLines(const std::string& rtf) {
    std::vector<BoxLine> lines;
    for (std::size_t at = rtf.find("{\\shptxt"); at != std::string::npos; at = rtf.find("{\\shptxt", at + 1)) {
        const std::string before = rtf.substr(0, at);
        const long left = values(before, "shpleft").back();
        const long margin = property(before, "dxTextLeft").back() / 635;
        std::size_t end = at;
        for (int depth = 0; end < rtf.size(); ++end) {
            depth += rtf[end] == '{' ? 1 : rtf[end] == '}' ? -1 : 0;
            if (depth == 0) break;
        }
        const std::string text = rtf.substr(at, end - at);
        for (std::size_t pard = text.find("\\pard"); pard != std::string::npos;) {
            const std::size_t next = text.find("\\pard", pard + 1);
            const std::string paragraph = text.substr(pard, next == std::string::npos ? std::string::npos : next - pard);
            const std::vector<long> li = values(paragraph, "li"), sl = values(paragraph, "sl");
            lines.push_back({left + margin + (li.empty() ? 0 : li.front()), sl.empty() ? 0 : -sl.front()});
            pard = next;
        }
    }
    return lines;
}

// The Word document's: the frame's left edge and the paragraph's indent.
std::vector<BoxLine> docxBoxLines(const XmlDocument& xml) {
    std::vector<BoxLine> lines;
    for (int frame : xml.all("w:framePr")) {
        const int properties = xml.elements[frame].parent;
        const std::vector<int> indents = xml.all("w:ind", properties);
        const std::vector<int> spacing = xml.all("w:spacing", properties);
        long height = 0;
        for (int s : spacing) {
            if (xml.attribute(s, "w:lineRule") == "exact" && xml.elements[s].parent == properties) height = std::stol(xml.attribute(s, "w:line"));
        }
        lines.push_back({std::stol(xml.attribute(frame, "w:x")) +
                             (indents.empty() ? 0 : std::stol(xml.attribute(indents.front(), "w:left"))),
                         height});
    }
    return lines;
}

WriterRecord shapeRecord(WriterShape shape) {
    WriterRecord record;
    record.kind = kWriterShape;
    record.payload = std::make_unique<WriterShape>(std::move(shape));
    return record;
}

WriterShape square(float x, float y, float side, std::uint32_t colour) {
    WriterShape shape;
    shape.flags = kShapeFilled;
    shape.fillColour = colour;
    shape.verbs = {ShapeVerb::Move, ShapeVerb::Line, ShapeVerb::Line, ShapeVerb::Line, ShapeVerb::Close};
    shape.points = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    return shape;
}

// A text detail of several lines: each at its own origin and baseline, in points, one run each.
WriterRecord detailOfLines(const std::vector<std::tuple<double, double, double, double, std::string>>& lines) {
    auto detail = std::make_unique<WriterTextDetail>();
    detail->faces = {{"Times", FaceClass::Serif, {}}, {"Helvetica", FaceClass::Sans, {}}};
    std::uint16_t face = 0;
    for (const auto& [x, baseline, size, length, text] : lines) {
        WriterTextLine line;
        line.x = static_cast<float>(x * test::kUnitsPerPoint);
        line.baseline = static_cast<float>(baseline * test::kUnitsPerPoint);
        line.width = static_cast<float>(length * test::kUnitsPerPoint);
        line.spans.push_back({face, 0, static_cast<std::uint8_t>(face), 0x0000FF, static_cast<float>(size * test::kUnitsPerPoint), text});
        face = static_cast<std::uint16_t>(1 - face);
        detail->lines.push_back(std::move(line));
    }
    WriterRecord record;
    record.kind = kWriterTextDetail;
    record.payload = std::move(detail);
    return record;
}

// A page whose text is all in boxes: every object in the box the RTF gives it, in the same order
// and stacking; the boxes' lines as high, as indented and as fitted as in the RTF.
TEST(DocxPlacementTest, TextBoxesPicturesShapesAndLinesLieWhereTheRtfPutsThem) {
    WriterPage page;
    page.width = 2110;
    page.height = 2731;
    addRecord(page, test::encodedPictureAt(72, 60, 160, 80, 90, 70, 200, 130, PictureEncoding::Jpeg, 16, 8,
                                           test::kRedBlueJpeg));
    addRecord(page, shapeRecord(square(1000, 1000, 100, 0x0000FF)));
    addRecord(page, shapeRecord(square(1050, 1050, 100, 0xFF0000)));  // another paint: a group of two
    addRecord(page, test::lineAt(72, 500, 300, 500, 1, 0, 0));
    addRecord(page, test::lineAt(300, 500, 300, 600, 1, 0, 0));     // joins the path
    addRecord(page, test::lineAt(72, 650, 300, 660, 2, 0xFF, 1));    // dashed, another pen: a group
    addRecord(page, shapeRecord(square(1500, 2000, 80, 0x00FF00)));  // a lone shape
    addRecord(page, test::lineAt(400, 700, 300, 800, 1, 0, 0));      // a lone line, running down-left
    // The text after every graphic, as the layout puts it.
    addRecord(page, test::textAt(72, 200, 12, "Three lines", kTextInTextBox));
    // Lines set tight, one too long for its face and one too short, the last indented.
    addRecord(page, detailOfLines({{72, 200, 12, 60, "Three lines"},
                                   {72, 214, 10, 140, "of differing length"},
                                   {90, 230, 12, 60, "indented and squeezed"}}));
    addRecord(page, test::textAt(300, 200, 10, "No detail\nsecond line", kTextInTextBox));

    const BothWriters both = writeBoth(page);
    const XmlDocument& docx = both.docx;
    std::vector<Box> rtf = rtfBoxes(both.rtf);
    ASSERT_FALSE(rtf.empty());
    std::sort(rtf.begin(), rtf.end(), [](const Box& a, const Box& b) {
        return std::tie(a.left, a.top, a.right, a.bottom) < std::tie(b.left, b.top, b.right, b.bottom);
    });
    EXPECT_EQ(docxBoxes(docx), rtf);

    // Group members at the RTF's places (its groups' coordinates are page twips).
    std::vector<Box> members;
    for (int group : docx.all("wpg:wgp")) {
        const int anchor = docx.elements[docx.elements[docx.elements[group].parent].parent].parent;
        const std::vector<int> offsets = docx.all("wp:posOffset", anchor);
        const long left = std::stol(docx.elements[offsets[0]].text) / 635;
        const long top = std::stol(docx.elements[offsets[1]].text) / 635;
        for (int member : docx.all("wps:wsp", group)) {
            const int off = docx.all("a:off", member).front();
            const int ext = docx.all("a:ext", member).front();
            const long x = left + std::stol(docx.attribute(off, "x")) / 635;
            const long y = top + std::stol(docx.attribute(off, "y")) / 635;
            members.push_back({x, y, x + std::stol(docx.attribute(ext, "cx")) / 635,
                               y + std::stol(docx.attribute(ext, "cy")) / 635});
        }
    }
    const std::vector<long> l = property(both.rtf, "relLeft"), t = property(both.rtf, "relTop"),
                            r = property(both.rtf, "relRight"), b = property(both.rtf, "relBottom");
    std::vector<Box> rtfMembers;
    for (std::size_t i = 0; i < l.size(); ++i) rtfMembers.push_back({l[i], t[i], r[i], b[i]});
    EXPECT_EQ(members, rtfMembers);
    EXPECT_EQ(members.size(), 4u) << "two fills and two pens";

    // The graphics stacked in record order behind the text, whose boxes are frames of text.
    const std::vector<long> stacking = attributes(docx, "wp:anchor", "relativeHeight");
    EXPECT_TRUE(std::is_sorted(stacking.begin(), stacking.end()));
    EXPECT_EQ(std::adjacent_find(stacking.begin(), stacking.end()), stacking.end());
    for (int anchor : docx.all("wp:anchor")) EXPECT_EQ(docx.attribute(anchor, "behindDoc"), "1");
    EXPECT_TRUE(docx.all("wps:txbx").empty());

    // The lines of the boxes: where they start, their exact heights and fits as in the RTF.
    EXPECT_EQ(docxBoxLines(docx), rtfBoxLines(both.rtf));
    EXPECT_EQ(rtfBoxLines(both.rtf).size(), 4u) << "three lines and a line without detail";
    EXPECT_EQ(attributes(docx, "w:w", "w:val"), values(both.rtf, "charscalex"));
    EXPECT_EQ(attributes(docx, "w:spacing", "w:val"), values(both.rtf, "expndtw"));
    EXPECT_FALSE(values(both.rtf, "charscalex").empty() && values(both.rtf, "expndtw").empty())
        << "the lines are fitted to their length";
    // The runs of text in their sizes: their own where they differ from Normal's, which is that of
    // most of the text.
    const std::vector<int> normalSize = both.styles.all("w:sz", both.styles.all("w:style").front());
    ASSERT_EQ(normalSize.size(), 1u);
    EXPECT_EQ(both.styles.attribute(normalSize.front(), "w:val"), "24");
    std::vector<long> sizes;
    for (int run : docx.all("w:r")) {
        const std::vector<int> texts = docx.all("w:t", run);
        if (!texts.empty() && docx.elements[texts.front()].parent == run) {
            const std::vector<int> own = docx.all("w:sz", run);
            sizes.push_back(own.empty() ? 24 : std::stol(docx.attribute(own.front(), "w:val")));
        }
    }
    EXPECT_EQ(sizes, (std::vector<long>{24, 20, 24, 20})) << "12, 10 and 12 points, and a block of 10 points";

    // The picture shows the part the RTF shows, the crop cutting off the same twips.
    const int crop = docx.all("a:srcRect").front();
    const long goalWidth = values(both.rtf, "picwgoal").front(), goalHeight = values(both.rtf, "pichgoal").front();
    const std::pair<const char*, std::pair<const char*, long>> sides[] = {
        {"l", {"piccropl", goalWidth}}, {"t", {"piccropt", goalHeight}}, {"r", {"piccropr", goalWidth}},
        {"b", {"piccropb", goalHeight}}};
    for (const auto& [side, rtfSide] : sides) {
        const long share = std::stol(docx.attribute(crop, side));
        EXPECT_NEAR(static_cast<double>(share) * rtfSide.second / 100000.0, values(both.rtf, rtfSide.first).front(), 1)
            << side;
    }
}

// A flowing text block of one line with its detail, as the layout writes it (writer units).
void addLine(WriterPage& page, float x, float baseline, float width, const std::string& text, float size = 40) {
    auto block = std::make_unique<WriterTextBlock>();
    block->x = static_cast<std::int32_t>(x);
    block->y = static_cast<std::int32_t>(baseline - size);
    block->width = static_cast<std::int32_t>(width);
    block->height = static_cast<std::int32_t>(size);
    block->text = text;
    block->textLength = static_cast<std::int32_t>(text.size());
    auto detail = std::make_unique<WriterTextDetail>();
    detail->faces.push_back({"Helvetica", FaceClass::Sans, {}});
    WriterTextLine line;
    line.x = x;
    line.baseline = baseline;
    line.width = width;
    line.spans.push_back({0, 0, 0, 0, size, text});
    detail->lines.push_back(line);
    addRecord(page, WriterRecord{kWriterTextBlock, std::move(block)});
    addRecord(page, WriterRecord{kWriterTextDetail, std::move(detail)});
}

// Flowing text: a heading, a paragraph with a word split by a hyphen, two columns, a ruled table,
// a label beside the table: the same sections, columns, paragraphs and table as in the RTF.
TEST(DocxPlacementTest, FlowingTextHasTheRtfsSectionsColumnsParagraphsAndTable) {
    WriterPage page;
    page.width = 2110;
    page.height = 2731;
    const float left = 250, right = 1860, pitch = 48;
    addLine(page, 800, 200, 510, "A heading over the page", 50);
    const char* lines[] = {"The first line of a paragraph that runs", "on to a second line whose last word is exam-",
                           "ple and a third line reaching the right", "edge of the column, and then it ends."};
    for (int i = 0; i < 4; ++i) addLine(page, left, 300 + i * pitch, i == 3 ? 900 : right - left, lines[i]);
    for (int i = 0; i < 20; ++i) {
        addLine(page, left, 600 + i * pitch, 770, "left column line " + std::to_string(i));
        addLine(page, 1090, 600 + i * pitch, 770, "right column line " + std::to_string(i));
    }
    for (int i = 0; i <= 3; ++i) {
        addRecord(page, WriterRecord{kWriterLine, std::make_unique<WriterLine>(WriterLine{300, 1700 + 80 * i, 900, 0, 2, 0, 0})});
        addRecord(page, WriterRecord{kWriterLine, std::make_unique<WriterLine>(WriterLine{300 + 300 * i, 1700, 0, 240, 2, 0, 0})});
    }
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) addLine(page, 310 + 300 * c, 1750 + 80 * r, 100, "r" + std::to_string(r) + "c" + std::to_string(c));
    }
    addLine(page, 1400, 1780, 300, "A note beside");
    addLine(page, left, 2100, right - left, "A closing line across the text area of the page");

    const BothWriters both = writeBoth(page);
    const XmlDocument& docx = both.docx;
    const std::string& rtf = both.rtf;
    ASSERT_FALSE(values(rtf, "cols").empty()) << "the page has a band of columns";
    ASSERT_FALSE(values(rtf, "trrh").empty()) << "the page has a table";

    // Sections: margins, columns and their widths and gutters.
    EXPECT_EQ(attributes(docx, "w:pgMar", "w:left"), values(rtf, "marglsxn"));
    EXPECT_EQ(attributes(docx, "w:pgMar", "w:right"), values(rtf, "margrsxn"));
    EXPECT_EQ(attributes(docx, "w:cols", "w:num"), values(rtf, "cols"));
    EXPECT_EQ(attributes(docx, "w:col", "w:w"), values(rtf, "colw"));
    EXPECT_EQ(attributes(docx, "w:col", "w:space"), values(rtf, "colsr"));
    const std::vector<int> continuous = docx.all("w:type");
    EXPECT_EQ(continuous.size() + 1, docx.all("w:sectPr").size()) << "every section after the page's first is continuous";

    // Paragraphs: the space before, exact line heights, indents, tab stops, line fits.
    std::vector<long> heights;
    for (long height : values(rtf, "sl")) heights.push_back(-height);
    EXPECT_EQ(attributes(docx, "w:spacing", "w:line", "w:lineRule", "exact"), heights);
    EXPECT_EQ(attributes(docx, "w:spacing", "w:before"), values(rtf, "sb"));
    EXPECT_EQ(attributes(docx, "w:ind", "w:left"), values(rtf, "li"));
    EXPECT_EQ(attributes(docx, "w:ind", "w:right"), values(rtf, "ri"));
    std::vector<long> firstLines;
    for (int ind : docx.all("w:ind")) {
        if (!docx.attribute(ind, "w:firstLine").empty()) firstLines.push_back(std::stol(docx.attribute(ind, "w:firstLine")));
        if (!docx.attribute(ind, "w:hanging").empty()) firstLines.push_back(-std::stol(docx.attribute(ind, "w:hanging")));
    }
    EXPECT_EQ(firstLines, values(rtf, "fi"));
    EXPECT_EQ(attributes(docx, "w:tab", "w:pos"), values(rtf, "tx"));
    EXPECT_EQ(attributes(docx, "w:w", "w:val"), values(rtf, "charscalex"));
    EXPECT_EQ(attributes(docx, "w:spacing", "w:val"), values(rtf, "expndtw"));

    // The table: its place, its cells' widths, its rows' heights, the borders of the rules.
    const int table = docx.all("w:tbl").front();
    const long indent = std::stol(docx.attribute(docx.all("w:tblInd", table).front(), "w:w"));
    EXPECT_EQ(std::vector<long>{indent}, std::vector<long>{values(rtf, "trleft").front()});
    std::vector<long> edges;
    long edge = indent;
    for (long width : attributes(docx, "w:gridCol", "w:w")) edges.push_back(edge += width);
    const std::vector<long> cellx = values(rtf, "cellx");
    EXPECT_EQ(edges, std::vector<long>(cellx.begin(), cellx.begin() + 3));
    EXPECT_EQ(attributes(docx, "w:trHeight", "w:val"), values(rtf, "trrh"));
    const std::vector<int> cellBorders = docx.all("w:tcBorders", table);
    EXPECT_EQ(cellBorders.size(), 9u);
    for (int borders : cellBorders) {
        for (const char* side : {"w:top", "w:left", "w:bottom", "w:right"}) {
            EXPECT_EQ(docx.attribute(docx.all(side, borders).front(), "w:val"), "single") << side;
        }
    }

    // The words: the split word whole with an optional hyphen, each cell's word in its cell, the
    // second column after a column break.
    std::vector<std::string> texts;
    for (int p : docx.all("w:p")) texts.push_back(docx.runText(p));
    EXPECT_NE(std::find_if(texts.begin(), texts.end(),
                           [](const std::string& t) { return t.find("exam\xC2\xADple and") != std::string::npos; }),
              texts.end());
    const std::vector<int> cells = docx.all("w:tc");
    ASSERT_EQ(cells.size(), 9u);
    EXPECT_EQ(docx.runText(cells[5]), "r1c2");
    bool broken = false;
    for (int brk : docx.all("w:br")) {
        if (docx.attribute(brk, "w:type") != "column") continue;
        const int paragraph = docx.elements[docx.elements[brk].parent].parent;
        EXPECT_EQ(docx.runText(paragraph).rfind("right column line 0", 0), 0u);
        broken = true;
    }
    EXPECT_TRUE(broken);
    // The note beside the table keeps its place in a text box behind nothing: it is text.
    bool boxedNote = false;
    for (int box : docx.all("w:txbxContent")) boxedNote = boxedNote || docx.runText(box) == "A note beside";
    EXPECT_TRUE(boxedNote);
}

}  // namespace
}  // namespace quillmark::docx
