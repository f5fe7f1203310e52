#include <gtest/gtest.h>

#include <limits>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <cctype>

#include "records/record_file.h"
#include "platform/code_page.h"
#include "platform/process_runner.h"
#include "drawing/line_path.h"
#include "records/word_units.h"
#include "rtfwriter/freeform_shape.h"
#include "rtfwriter/rtf_conversion.h"
#include "rtfwriter/rtf_text.h"
#include "tests/support/sample_jpegs.h"
#include "tests/support/temp_dir.h"
#include "tests/support/writer_pages.h"

namespace quillmark::rtf {
namespace {

using test::addRecord;
using test::encodedPictureAt;
using test::lineAt;
using test::pictureAt;
using test::textAt;
using drawing::LinePath;

TEST(RtfTextTest, EscapesAndUnicodeWithCodePageFallback) {
    struct Case {
        const char* fallbackCodePage;
        int number;
        std::u16string text;
        std::string rtf;
    } cases[] = {
        {"CP1252", 1252, u"plain text", "plain text"},
        {"CP1252", 1252, u"a{b}\\c", "a\\{b\\}\\\\c"},
        {"CP1252", 1252, u"x\ny\tz\x01", "x\\line y\\tab z"},
        {"CP1252", 1252, u"\u00e9", "\\u233\\'e9"},
        {"CP1252", 1252, u"\u4e2d", "\\u20013?"},
        {"CP936", 936, u"\u4e2d", "{\\uc2\\u20013\\'d6\\'d0}"},
        {"CP1252", 1252, u"\uac00", "\\u-21504?"},
        {"CP1252", 1252, u"\U0001F600", "\\u-10179?\\u-8704?"},
    };
    for (const Case& c : cases) {
        RtfTextEncoder encoder(c.fallbackCodePage, c.number);
        std::string rtf;
        encoder.appendUtf16(c.text, rtf);
        EXPECT_EQ(rtf, c.rtf) << c.fallbackCodePage;
    }
}

TEST(RtfTextTest, RecordTextIsDecodedFromTheProcessCodePage) {
    if (processCodePageNumber() != 65001) GTEST_SKIP() << "runs under the UTF-8 process code page";
    RtfTextEncoder encoder = RtfTextEncoder::forProcessCodePage();
    EXPECT_EQ(encoder.documentCodePage(), 1252);
    std::string rtf;
    encoder.append("Gr\xc3\xbc\xc3\x9f" "e \xe4\xb8\xad", rtf);
    EXPECT_EQ(rtf, "Gr\\u252\\'fc\\u223\\'dfe \\u20013?");
}

ConversionResult convertPages(const WriterPage& first, std::string& rtf) {
    test::TempDir dir;
    EXPECT_TRUE(writeRecordFile(&first, dir.file("in.tmp")));
    RecordFileReader a, b;
    EXPECT_TRUE(a.open(dir.file("in.tmp")));
    EXPECT_TRUE(b.open(dir.file("in.tmp")));
    companion::StringOutput out;
    ConversionResult result = writeRtfDocument(a, b, out);
    rtf = out.text;
    return result;
}

// The numbers that follow every occurrence of a control word.
std::vector<long> values(const std::string& rtf, const std::string& word) {
    std::vector<long> found;
    std::string key = "\\" + word;
    for (std::size_t at = rtf.find(key); at != std::string::npos; at = rtf.find(key, at + 1)) {
        std::size_t digits = at + key.size();
        if (digits < rtf.size() && rtf[digits] == '-') ++digits;
        if (digits >= rtf.size() || !std::isdigit(static_cast<unsigned char>(rtf[digits]))) continue;
        found.push_back(std::stol(rtf.substr(at + key.size(), 12)));
    }
    return found;
}

void expectNear(const std::vector<long>& actual, const std::vector<long>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 10) << "item " << i;
}

// Links on the words they cover and bookmarks at their destinations, in text boxes and in flowing
// text: HYPERLINK fields to the escaped address and to the bookmark at the heading, which takes its
// outline level where text flows.
TEST(RtfLinksTest, LinksAndBookmarksInBothModes) {
    for (const std::uint32_t flags : {kTextInTextBox, 0u}) {
        SCOPED_TRACE(flags == 0 ? "flowing text" : "text boxes");
        const std::unique_ptr<WriterPage> pages = test::linkedPages(flags);
        std::string rtf;
        ASSERT_TRUE(convertPages(*pages, rtf).ok);
        const std::string field = "{\\field{\\*\\fldinst HYPERLINK \"https://example.com/a%20b?x=1&y=%3C2%3E\"}{\\fldrslt {";
        const std::size_t link = rtf.find(field);
        ASSERT_NE(link, std::string::npos) << rtf;
        const std::size_t linkEnd = rtf.find("}}}", link);
        EXPECT_NE(rtf.substr(link, linkEnd - link).find("example site"), std::string::npos);
        EXPECT_LT(rtf.find("Visit "), link);
        EXPECT_NE(rtf.find("{\\field{\\*\\fldinst HYPERLINK \\\\l \"Chapter_Two\"}{\\fldrslt {"), std::string::npos);
        const std::size_t bookmark = rtf.find("{\\*\\bkmkstart Chapter_Two}{\\*\\bkmkend Chapter_Two}");
        ASSERT_NE(bookmark, std::string::npos);
        EXPECT_LT(bookmark, rtf.find("Chapter Two"));
        EXPECT_GT(bookmark, rtf.find("Go on"));
        EXPECT_EQ(rtf.find("bkmkstart", bookmark + 12), std::string::npos);
        // The heading the outline leads to is in the style of its level; the style sheet in the
        // head has the levels of all six.
        const std::string body = rtf.substr(rtf.find("{\\*\\generator"));
        EXPECT_EQ(values(body, "outlinelevel"), flags == 0 ? std::vector<long>{1} : std::vector<long>{});
        if (flags == 0) {
            EXPECT_NE(body.find("\\s2\\outlinelevel1"), std::string::npos);
        }
    }
}

// Positions worked out from coordinates near the float range can be infinite or no number at all:
// they are clamped to the farthest place RTF's numbers hold, and no number reads as 0.
TEST(RtfUnitsTest, UnitsToTwipsClampsInfinitiesAndReadsNoNumberAsZero) {
    struct Case {
        double units;
        std::int64_t twips;
    };
    const Case cases[] = {
        {100, 580},
        {std::numeric_limits<double>::infinity(), kFarthestTwips},
        {-std::numeric_limits<double>::infinity(), -kFarthestTwips},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {3e38, kFarthestTwips},
    };
    for (const Case& c : cases) EXPECT_EQ(unitsToTwips(c.units), c.twips) << c.units;
}

TEST(RtfDocumentTest, EachWriterPageIsOneSectionWithItsSizeAndZeroMargins) {
    WriterPage first;  // a page whose extraction failed: the default page
    first.next = std::make_unique<WriterPage>();
    first.next->width = 2110;  // 612 x 792 points at zoom 100
    first.next->height = 2731;
    std::string rtf;
    ConversionResult result = convertPages(first, rtf);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.pages, 2);
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi", 0), 0u);
    EXPECT_EQ(values(rtf, "pgwsxn"), (std::vector<long>{14384, 12238}));
    EXPECT_EQ(values(rtf, "pghsxn"), (std::vector<long>{20346, 15840}));
    EXPECT_EQ(values(rtf, "marglsxn"), (std::vector<long>{0, 0}));
    EXPECT_EQ(values(rtf, "margtsxn"), (std::vector<long>{0, 0}));
    EXPECT_EQ(values(rtf, "sect").size(), 0u);
    EXPECT_NE(rtf.find("\\sect\n"), std::string::npos);
    EXPECT_EQ(std::count(rtf.begin(), rtf.end(), '{'), std::count(rtf.begin(), rtf.end(), '}'));
}

TEST(RtfDocumentTest, TextBoxesSitAtTheTextPositionWithoutMarginsBorderOrFill) {
    WriterPage page;
    page.width = 2110;
    page.height = 2731;
    addRecord(page, textAt(72, 100, 12, "Bold {x}", kTextInTextBox | kTextBold, 0x000000FF));
    addRecord(page, textAt(300, 700, 24, "Italic\nsecond", kTextInTextBox | kTextItalic, 0x00FFFFFF));
    addRecord(page, textAt(600, 780, 10, " near the corner", kTextInTextBox, 0));  // with a gap space
    std::string rtf;
    ASSERT_TRUE(convertPages(page, rtf).ok);

    std::vector<long> left = values(rtf, "shpleft"), top = values(rtf, "shptop");
    std::vector<long> right = values(rtf, "shpright"), bottom = values(rtf, "shpbottom");
    ASSERT_EQ(left.size(), 3u);
    // Left edge at the first character, top one ascent (0.905 em) above the baseline, in twips.
    EXPECT_NEAR(left[0], 72 * 20, 20);
    EXPECT_NEAR(top[0], 100 * 20 - 0.905 * 240, 30);
    EXPECT_NEAR(left[1], 300 * 20, 20);
    EXPECT_NEAR(top[1], 700 * 20 - 0.905 * 480, 30);
    // Every box stays inside the page, reaching its right edge.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(right[i], 12238);
        EXPECT_LE(bottom[i], 15840);
        EXPECT_GT(bottom[i], top[i]);
    }
    // The pages' sizes, the head's style sheet aside: the objects' anchor, then each box's text.
    EXPECT_EQ(values(rtf.substr(rtf.find("\\sectd")), "fs"), (std::vector<long>{2, 24, 48, 20}));
    EXPECT_NE(rtf.find("{\\sp{\\sn shapeType}{\\sv 202}}"), std::string::npos);
    for (const char* zero : {"dxTextLeft", "dyTextTop", "dxTextRight", "dyTextBottom", "fLine", "fFilled"}) {
        EXPECT_EQ(rtf.find("{\\sp{\\sn " + std::string(zero) + "}{\\sv 0}}"), rtf.find("{\\sp{\\sn " + std::string(zero) + "}"))
            << zero;
    }
    // Colour table: every text colour once, in the order of their values.
    EXPECT_NE(rtf.find("{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red255\\green255\\blue255;}"),
              std::string::npos)
        << rtf;
    // A box's one paragraph ends with the box, without \\par.
    EXPECT_NE(rtf.find("\\cf2\\b Bold \\{x\\}}}}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\i Italic\\line second}}}"), std::string::npos);
    // The block's x is that of its first character: a gap space in front of it is dropped.
    EXPECT_NE(rtf.find("\\cf1 near the corner}}}"), std::string::npos);
}

// A text block with its detail: one line per entry, 12 points apart, in Helvetica 10.
void addDetailedBlock(WriterPage& page, double x, double baseline, const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) joined += (joined.empty() ? "" : "\n") + line;
    addRecord(page, textAt(x, baseline, 10, joined, kTextInTextBox));
    auto detail = std::make_unique<WriterTextDetail>();
    detail->faces.push_back({"Helvetica", FaceClass::Sans, {}});
    for (std::size_t i = 0; i < lines.size(); ++i) {
        WriterTextLine line;
        line.x = static_cast<float>(x * test::kUnitsPerPoint);
        line.baseline = static_cast<float>((baseline + 12.0 * static_cast<double>(i)) * test::kUnitsPerPoint);
        line.width = static_cast<float>(6.0 * static_cast<double>(lines[i].size()) * test::kUnitsPerPoint);
        WriterTextSpan span;
        span.size = static_cast<float>(10 * test::kUnitsPerPoint);
        span.text = lines[i];
        line.spans.push_back(span);
        detail->lines.push_back(line);
    }
    addRecord(page, WriterRecord{kWriterTextDetail, std::move(detail)});
}

// A box's last paragraph ends with the box instead of \par (the office suite takes far less time
// over long documents of text boxes so), unless it carries a line height of its own, which the
// office suite keeps only on a paragraph ended by \par.
TEST(RtfDocumentTest, TheLastParagraphOfATextBoxEndsWithTheBoxUnlessItHasALineHeight) {
    WriterPage page;
    page.width = 2110;  // 612 x 792 points at zoom 100
    page.height = 2731;
    addDetailedBlock(page, 72, 100, {"Alone"});
    addDetailedBlock(page, 72, 300, {"First of two", "Second of two"});
    std::string rtf;
    ASSERT_TRUE(convertPages(page, rtf).ok);
    EXPECT_NE(rtf.find("Alone}}}"), std::string::npos) << rtf;
    const std::size_t second = rtf.find("Second of two}\\par}}}");
    ASSERT_NE(second, std::string::npos) << rtf;
    EXPECT_NE(rtf.rfind("\\sl-", second), std::string::npos);
}

TEST(RtfDocumentTest, FlowingBlocksArePargraphsWithTheirLeadingLineFeeds) {
    WriterPage page;
    addRecord(page, textAt(72, 100, 12, "First", 0));
    addRecord(page, textAt(144, 200, 12, "\n\n\nSecond\nline", 0));
    std::string rtf;
    ASSERT_TRUE(convertPages(page, rtf).ok);
    EXPECT_EQ(rtf.find("\\shp"), std::string::npos);
    std::size_t first = rtf.find("First\\par");
    std::size_t second = rtf.find("Second\\line line\\par");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    std::string between = rtf.substr(first, second - first);
    EXPECT_EQ(std::count(between.begin(), between.end(), '\n'), 4) << between;
    EXPECT_NEAR(values(rtf, "li").back(), 144 * 20, 20);
    ASSERT_EQ(values(rtf, "sb").size(), 1u) << "only the first block is placed by space before";
}

TEST(RtfDocumentTest, PicturesAsPngAndLinesAsDrawingObjects) {
    WriterPage page;
    page.width = 2110;
    page.height = 2731;
    addRecord(page, lineAt(72, 400, 372, 400, 2, 0x00FF0000, 1));
    addRecord(page, pictureAt(100, 200, 144, 72, 2, 2, 0x0000FF));  // keeps the two lines apart
    addRecord(page, lineAt(300, 500, 200, 600, 1, 0, 0));
    addRecord(page, lineAt(50, 50, 50, 50, 1, 0, 0));  // no length: nothing to draw
    std::string rtf;
    ConversionResult result = convertPages(page, rtf);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.warnings, "");
    // Boxes in twips, within the 10 twips that the truncation to writer units may cost. The dashed
    // line's box is padded by half its width around the line.
    expectNear(values(rtf, "shpleft"), {1440 - 17, 2000, 4000});
    expectNear(values(rtf, "shptop"), {8000 - 17, 4000, 10000});
    expectNear(values(rtf, "shpright"), {7440 + 17, 4880, 6000});
    expectNear(values(rtf, "shpbottom"), {8000 + 17, 5440, 12000});
    // The PNG follows as binary data of the stated length, and the picture's groups close after it.
    const std::string pict = "\\pngblip\\picw2\\pich2\\picwgoal2877\\pichgoal1438\\bin";
    std::size_t binary = rtf.find(pict);
    ASSERT_NE(binary, std::string::npos);
    binary += pict.size();
    std::size_t space = rtf.find(' ', binary);
    const std::size_t length = std::stoul(rtf.substr(binary, space - binary));
    EXPECT_EQ(rtf.substr(space + 1, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(rtf.substr(space + 1 + length - 8, 8), std::string("IEND\xae\x42\x60\x82", 8));
    EXPECT_EQ(rtf.substr(space + 1 + length, 6), "}}}}}\n");

    // The dashed line is a path of dashes 3 widths long with gaps of 2 widths (width 35 twips),
    // from its start point to its end point, in the line's colour and width (EMU, 12700 a point).
    const std::string head = "pVerticies}{\\sv 8;";
    std::size_t path = rtf.find(head);
    ASSERT_NE(path, std::string::npos);
    std::size_t count = path + head.size();
    EXPECT_EQ(std::stol(rtf.substr(count, 6)), 2 * 35);
    std::size_t first = rtf.find(';', count);
    EXPECT_EQ(rtf.substr(first, 27), ";(17,17);(122,17);(192,17);");
    std::size_t end = rtf.find("}}", first);
    std::size_t last = rtf.rfind(";(", end);
    EXPECT_NEAR(std::stol(rtf.substr(last + 2, 8)), 6000 + 17, 10);
    EXPECT_EQ(rtf.substr(rtf.find(',', last), 4), ",17)");
    EXPECT_NE(rtf.find("{\\sp{\\sn lineColor}{\\sv 16711680}}{\\sp{\\sn lineWidth}{\\sv 22225}}"), std::string::npos);
    std::size_t secondLine = rtf.rfind("{\\shp{");
    EXPECT_NE(rtf.find("{\\sp{\\sn fFlipH}{\\sv 1}}", secondLine), std::string::npos) << "drawn right to left";
}

// A line given in writer units, as the layout writes it (each end rounded on its own).
WriterRecord lineInUnits(std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy, std::uint32_t colour) {
    auto line = std::make_unique<WriterLine>();
    *line = WriterLine{x, y, dx, dy, 2, colour, 0};
    WriterRecord record;
    record.kind = kWriterLine;
    record.payload = std::move(line);
    return record;
}

// The values of every shape property of one name, in the order of the shapes.
std::vector<std::string> shapeProperty(const std::string& rtf, const std::string& name) {
    std::vector<std::string> found;
    const std::string key = "{\\sp{\\sn " + name + "}{\\sv ";
    for (std::size_t at = rtf.find(key); at != std::string::npos; at = rtf.find(key, at + 1)) {
        std::size_t start = at + key.size();
        found.push_back(rtf.substr(start, rtf.find('}', start) - start));
    }
    return found;
}

TEST(RtfDocumentTest, RunsOfLinesWithOnePenBecomeOneFreeformPath) {
    WriterPage page;
    addRecord(page, lineInUnits(100, 100, 100, 0, 0));    // a stroke of three segments ...
    addRecord(page, lineInUnits(200, 101, 0, 99, 0));     // ... with the layout's one-unit rounding step
    addRecord(page, lineInUnits(200, 200, -100, 0, 0));
    addRecord(page, lineInUnits(150, 150, 0, 0, 0));      // no length: drawn by nothing, ends no run
    addRecord(page, lineInUnits(300, 300, 100, 0, 0));    // same pen, elsewhere: a second stroke
    addRecord(page, textAt(72, 300, 12, "between", kTextInTextBox));
    addRecord(page, lineInUnits(100, 500, 100, 0, 0));    // after the text box: a run of its own
    std::string rtf;
    ASSERT_TRUE(convertPages(page, rtf).ok);

    EXPECT_EQ(shapeProperty(rtf, "shapeType"), (std::vector<std::string>{"0", "202", "20"}));
    EXPECT_EQ(rtf.find("shpgrp"), std::string::npos);
    EXPECT_EQ(rtf.find("\\shpz"), std::string::npos) << "shapes stack in the order they come";
    // 100 units are 580 twips; the box is padded by 10 twips around the strokes.
    EXPECT_EQ(values(rtf, "shpleft").front(), 570);
    EXPECT_EQ(values(rtf, "shptop").front(), 570);
    EXPECT_EQ(values(rtf, "shpright").front(), 2330);
    EXPECT_EQ(values(rtf, "shpbottom").front(), 1750);
    EXPECT_EQ(shapeProperty(rtf, "pVerticies"),
              (std::vector<std::string>{"8;7;(10,10);(590,10);(590,16);(590,590);(10,590);(1170,1170);(1750,1170)"}));
    EXPECT_EQ(shapeProperty(rtf, "pSegmentInfo"),
              (std::vector<std::string>{"2;6;16384;4;16384;1;43520;32768"}));
    EXPECT_LT(rtf.find("pVerticies"), rtf.find("between")) << "the path stays below the text box";
}

// A curve whose control points lie on the straight line between its ends draws that line, and is
// written as a line; any other curve stays a curve.
TEST(RtfDocumentTest, CurvesThatDrawStraightLinesAreWrittenAsLines) {
    struct Case {
        std::string name;
        ShapePoint c1, c2;  // of a curve from (0, 0) to (100, 0), in writer units
        std::string segments;
    };
    const std::string asLine = "2;5;16384;2;24577;43776;32768";
    const std::string asCurve = "2;6;16384;8193;1;24577;43776;32768";
    const std::vector<Case> cases{
        {"control points at the ends", {0, 0}, {100, 0}, asLine},
        {"control points at thirds of the line", {33, 0}, {67, 0}, asLine},
        {"a control point off the line", {33, 10}, {67, 0}, asCurve},
        {"a control point beyond the end: the curve goes past it and back", {33, 0}, {150, 0}, asCurve},
        {"a control point before the start", {-20, 0}, {67, 0}, asCurve},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriterShape shape;
        shape.flags = kShapeFilled;
        shape.verbs = {ShapeVerb::Move, ShapeVerb::Curve, ShapeVerb::Line, ShapeVerb::Close};
        shape.points = {{0, 0}, c.c1, c.c2, {100, 0}, {100, 100}};
        std::string out;
        rtf::appendFreeformProperties(shape, rtf::TwipBox{0, 0, 580, 580}, out);
        EXPECT_EQ(shapeProperty(out, "pSegmentInfo"), std::vector<std::string>{c.segments});
        const std::size_t vertices = c.segments == asLine ? 3 : 5;
        EXPECT_EQ(shapeProperty(out, "pVerticies").front().rfind("8;" + std::to_string(vertices) + ";", 0), 0u);
    }
}

// Lines that follow one another are one entry with their number; nothing else is counted so.
TEST(RtfDocumentTest, SegmentListsCountRunsOfLines) {
    using S = rtf::SegmentList;
    struct Case {
        std::string name;
        std::vector<int> codes;
        int lines;  // this many lines appended after the codes
        std::string expected;
    };
    const std::vector<Case> cases{
        {"lines between moves", {S::kMove, S::kLine, S::kLine, S::kMove, S::kLine, S::kEnd}, 0,
         "2;5;16384;2;16384;1;32768"},
        {"curves stay one entry each", {S::kMove, S::kCurve, S::kCurve, S::kLine, S::kClose}, 0,
         "2;5;16384;8193;8193;1;24577"},
        {"a line after a close starts a count", {S::kMove, S::kLine, S::kClose, S::kLine, S::kLine}, 0,
         "2;4;16384;1;24577;2"},
        {"no more lines in one entry than its 13 bits hold", {S::kMove}, 8191 + 3, "2;3;16384;8191;3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S list;
        for (int code : c.codes) list.add(code);
        for (int i = 0; i < c.lines; ++i) list.add(S::kLine);
        std::string out;
        list.appendProperty(out);
        EXPECT_EQ(out, "{\\sp{\\sn pSegmentInfo}{\\sv " + c.expected + "}}");
    }
}

TEST(RtfDocumentTest, ARunOfSeveralPensIsOneGroupPlacedInPageTwips) {
    WriterPage page;
    addRecord(page, lineInUnits(100, 100, 100, 0, 0));
    addRecord(page, lineInUnits(100, 120, 100, 0, 0xFF));  // red
    addRecord(page, lineInUnits(200, 120, 0, 100, 0));     // black again: a third path
    addRecord(page, pictureAt(10, 10, 10, 10, 1, 1, 0));   // ends the run
    addRecord(page, lineInUnits(500, 500, 10, 10, 0));
    std::string rtf;
    ASSERT_TRUE(convertPages(page, rtf).ok);

    std::size_t group = rtf.find("{\\shpgrp{\\*\\shpinst");
    ASSERT_NE(group, std::string::npos);
    EXPECT_EQ(rtf.find("shpgrp", group + 10), std::string::npos) << "one group";
    EXPECT_LT(group, rtf.find("\\pict"));
    // The group's coordinates are the page's twips: its box and its coordinate space are one.
    EXPECT_EQ(shapeProperty(rtf, "groupLeft"), (std::vector<std::string>{"570"}));
    EXPECT_EQ(shapeProperty(rtf, "groupTop"), (std::vector<std::string>{"570"}));
    EXPECT_EQ(shapeProperty(rtf, "groupRight"), (std::vector<std::string>{"1170"}));
    EXPECT_EQ(shapeProperty(rtf, "groupBottom"), (std::vector<std::string>{"1286"}));
    EXPECT_EQ(values(rtf, "shpleft").front(), 570);
    EXPECT_EQ(values(rtf, "shpbottom").front(), 1286);
    // Members are paths at their own place, with their own colour; the lone line after the
    // picture is a plain line shape.
    EXPECT_EQ(shapeProperty(rtf, "relLeft"), (std::vector<std::string>{"570", "570", "1150"}));
    EXPECT_EQ(shapeProperty(rtf, "relTop"), (std::vector<std::string>{"570", "686", "686"}));
    EXPECT_EQ(shapeProperty(rtf, "pVerticies"),
              (std::vector<std::string>{"8;2;(10,10);(590,10)", "8;2;(10,10);(590,10)", "8;2;(10,10);(10,590)"}));
    EXPECT_EQ(shapeProperty(rtf, "lineColor"), (std::vector<std::string>{"0", "255", "0", "0"}));
    EXPECT_EQ(shapeProperty(rtf, "shapeType"), (std::vector<std::string>{"0", "0", "0", "75", "20"}));
}

TEST(RtfDocumentTest, AVeryLongStrokeIsSplitIntoPathsOfBoundedSize) {
    WriterPage page;
    page.width = page.height = 6000;
    const int segments = 5000;
    for (int i = 0; i < segments; ++i) addRecord(page, lineInUnits(10 + i, 10 + (i % 2), 1, (i % 2) ? -1 : 1, 0));
    std::string rtf;
    ASSERT_TRUE(convertPages(page, rtf).ok);
    // A full path holds its start and kMostPoints - 1 segment ends.
    const std::size_t perPath = LinePath::kMostPoints - 1;
    std::vector<std::string> paths = shapeProperty(rtf, "pVerticies");
    ASSERT_EQ(paths.size(), (segments + perPath - 1) / perPath);
    std::size_t points = 0;
    for (const std::string& path : paths) {
        std::size_t count = std::stoul(path.substr(2));
        EXPECT_LE(count, LinePath::kMostPoints);
        points += count;
    }
    // Every segment's end, plus the start of each path.
    EXPECT_EQ(points, static_cast<std::size_t>(segments) + paths.size());
}

TEST(RtfDocumentTest, DamagedPictureIsSkippedWithAWarning) {
    WriterPage page;
    addRecord(page, pictureAt(0, 0, 10, 10, 2, 2, 0));
    page.records[0].picture()->data[8] = 9;  // 9 rows claimed, 2 held
    addRecord(page, textAt(10, 100, 12, "kept", kTextInTextBox));
    std::string rtf;
    ConversionResult result = convertPages(page, rtf);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(rtf.find("\\pict"), std::string::npos);
    EXPECT_NE(rtf.find("kept"), std::string::npos);
    EXPECT_EQ(result.warnings,
              "page 1, record 0: picture skipped: bitmap of 2 x 9 pixels needs 72 bytes, the picture holds 16\n");
}

// The picture data after "\binN " in the RTF, at the first match of the head before it.
std::string binaryAfter(const std::string& rtf, const std::string& head) {
    std::size_t at = rtf.find(head);
    if (at == std::string::npos) return "(no " + head + ")";
    at += head.size();
    const std::size_t space = rtf.find(' ', at);
    return rtf.substr(space + 1, std::stoul(rtf.substr(at, space - at)));
}

// An encoded picture goes out as its own bytes, its goal size the placement, its shape the visible
// part and the crop the rest (twips); in the order of the records among the other shapes.
TEST(RtfDocumentTest, EncodedPicturesGoOutAsTheirBytesCroppedToTheirVisiblePart) {
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3, '}', '\\', '{'};
    WriterPage page;
    page.width = 2110;
    page.height = 2731;
    // 144 x 72 points at (72, 144); only its left half shows, from 36 points below its top.
    addRecord(page, encodedPictureAt(72, 144, 144, 72, 72, 180, 144, 216, PictureEncoding::Jpeg, 16, 8,
                                     test::kRedBlueJpeg));
    addRecord(page, lineAt(72, 400, 372, 400, 2, 0, 0));
    addRecord(page, encodedPictureAt(300, 300, 100, 50, 300, 300, 400, 350, PictureEncoding::Png, 4, 2, png));
    std::string rtf;
    ConversionResult result = convertPages(page, rtf);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.warnings, "");

    const std::string jpegHead =
        "\\jpegblip\\picw16\\pich8\\picwgoal2880\\pichgoal1440\\piccropt720\\piccropr1440\\bin";
    EXPECT_EQ(binaryAfter(rtf, jpegHead), std::string(test::kRedBlueJpeg.begin(), test::kRedBlueJpeg.end()));
    EXPECT_EQ(binaryAfter(rtf, "\\pngblip\\picw4\\pich2\\picwgoal2000\\pichgoal1000\\bin"),
              std::string(png.begin(), png.end()))
        << "nothing cut: no crop";
    // Shapes: the JPEG's visible part, the line, the PNG.
    expectNear(values(rtf, "shpleft"), {1440, 1440, 6000});
    expectNear(values(rtf, "shptop"), {3600, 8000, 6000});
    expectNear(values(rtf, "shpright"), {2880, 7440, 8000});
    expectNear(values(rtf, "shpbottom"), {4320, 8000, 7000});
}

// Graphics share the layer of the text boxes on a page whose text is all in boxes, and lie behind
// flowing text. A run of shapes is one group, except behind flowing text in a document with
// pictures: saved as .doc, such a document puts every picture beneath its shapes, on any page.
TEST(RtfDocumentTest, ShapesGoInTheLayerOfTheTextAndAreGroupedWhereThePicturesAllow) {
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    struct Case {
        std::string name;
        bool flowing;     // the first page's text flows, else it is in a text box
        int picturePage;  // 0: none; 1 or 2: a picture beside the shapes on that page
        bool grouped;
    };
    const std::vector<Case> cases{
        {"text boxes, no picture", false, 0, true},
        {"text boxes and a picture", false, 1, true},
        {"flowing text, no picture", true, 0, true},
        {"flowing text, a picture on the next page", true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriterPage first;
        first.next = std::make_unique<WriterPage>();
        WriterPage& second = *first.next;
        for (WriterPage* page : {&first, &second}) {
            page->width = 2110;
            page->height = 2731;
        }
        addRecord(first, test::filledRectangleAt(100, 100, 200, 200, 0x0000FF));
        addRecord(first, test::filledRectangleAt(120, 120, 180, 180, 0x00FF00));
        if (c.picturePage != 0) {
            addRecord(c.picturePage == 1 ? first : second,
                      encodedPictureAt(400, 100, 100, 100, 400, 100, 500, 200, PictureEncoding::Png, 1, 1, png));
        }
        addRecord(first, textAt(100, 300, 12, "Words", c.flowing ? 0u : kTextInTextBox));
        std::string rtf;
        ASSERT_TRUE(convertPages(first, rtf).ok);
        const std::string firstPage = rtf.substr(0, rtf.find("\\sect\n"));
        EXPECT_EQ(firstPage.find("\\shpgrp") != std::string::npos, c.grouped);
        EXPECT_EQ(shapeProperty(firstPage, "fillColor"), (std::vector<std::string>{"255", "65280"}));
        // Behind flowing text every shape says so; in front of the text is a shape's default and
        // goes unsaid.
        const std::vector<std::string> behind = shapeProperty(firstPage, "fBehindDocument");
        EXPECT_EQ(behind.empty(), !c.flowing);
        EXPECT_TRUE(std::all_of(behind.begin(), behind.end(), [](const std::string& v) { return v == "1"; }));
    }
}

// Behind flowing text a fill would come in front of the words once saved as .doc: where the text
// flows only the outline of a shape is drawn; fills elsewhere and under text boxes stay.
TEST(RtfDocumentTest, FillsWhereTextFlowsAreLeftOut) {
    struct Case {
        std::string name;
        std::uint32_t textFlags;
        double fillTop;  // a 200 x 40 point fill at (80, fillTop); the words at (100, 100)
        std::vector<std::string> fills;
    };
    const std::vector<Case> cases{
        {"under flowing text", 0, 80, {}},
        {"away from flowing text", 0, 400, {"255"}},
        {"under a text box", kTextInTextBox, 80, {"255"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriterPage page;
        page.width = 2110;
        page.height = 2731;
        addRecord(page, test::filledRectangleAt(80, c.fillTop, 280, c.fillTop + 40, 0x0000FF));
        addRecord(page, textAt(100, 100, 12, "Words", c.textFlags));
        std::string rtf;
        ASSERT_TRUE(convertPages(page, rtf).ok);
        EXPECT_EQ(shapeProperty(rtf, "fillColor"), c.fills);
    }
}

TEST(RtfDocumentTest, EncodedPicturesThatCannotShowAreSkippedWithAWarning) {
    struct Case {
        const char* name;
        WriterRecord record;
        const char* warning;
    };
    Case cases[] = {
        {"no size", encodedPictureAt(10, 10, 0, 10, 10, 10, 10, 20, PictureEncoding::Png, 1, 1, {1}),
         "its size on the page is 0 x 34.4828"},
        {"no bytes", encodedPictureAt(10, 10, 10, 10, 10, 10, 20, 20, PictureEncoding::Jpeg, 1, 1, {}),
         "it holds no pixels"},
        {"unknown encoding", encodedPictureAt(10, 10, 10, 10, 10, 10, 20, 20, PictureEncoding{9}, 1, 1, {1}),
         "unknown encoding 9"},
        {"visible part beside it", encodedPictureAt(10, 10, 10, 10, 30, 10, 40, 20, PictureEncoding::Png, 1, 1, {1}),
         "nothing of it is visible"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriterPage page;
        addRecord(page, std::move(c.record));
        addRecord(page, textAt(10, 100, 12, "kept", kTextInTextBox));
        std::string rtf;
        ConversionResult result = convertPages(page, rtf);
        ASSERT_TRUE(result.ok);
        EXPECT_EQ(rtf.find("\\pict"), std::string::npos);
        EXPECT_NE(rtf.find("kept"), std::string::npos);
        EXPECT_EQ(result.warnings, std::string("page 1, record 0: encoded picture skipped: ") + c.warning + "\n");
    }
}

std::string writeRecords(const test::TempDir& dir, const std::string& name) {
    WriterPage page;
    addRecord(page, textAt(72, 100, 12, "Hello", kTextInTextBox));
    std::string path = dir.file(name);
    EXPECT_TRUE(writeRecordFile(&page, path));
    return path;
}

TEST(RtfConversionTest, BadRecordFileLeavesNoRtfAndKeepsAnExistingOne) {
    test::TempDir dir;
    std::string good = writeRecords(dir, "good.tmp");
    std::string bytes = test::readFile(good);
    std::string truncated = dir.write("truncated.tmp", bytes.substr(0, bytes.size() - 1));

    ConversionResult fresh = convertRecordFile(truncated, dir.file("fresh.rtf"));
    EXPECT_FALSE(fresh.ok);
    EXPECT_NE(fresh.error.find("claims 5 text bytes, the file holds 4 more"), std::string::npos) << fresh.error;
    EXPECT_FALSE(std::filesystem::exists(dir.file("fresh.rtf")));

    std::string existing = dir.write("existing.rtf", "earlier result");
    EXPECT_FALSE(convertRecordFile(truncated, existing).ok);
    EXPECT_EQ(test::readFile(existing), "earlier result");

    ConversionResult written = convertRecordFile(good, existing);
    ASSERT_TRUE(written.ok) << written.error;
    EXPECT_EQ(test::readFile(existing).rfind("{\\rtf1", 0), 0u);
    // Only the inputs and the two results remain: no temporary file is left behind.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 3);
}

TEST(RtfProgramTest, ExitCodesAndOneLineOfErrorText) {
    test::TempDir dir;
    std::string writer = std::string(QUILLMARK_PROGRAM_DIR) + "rtf";
    std::string good = writeRecords(dir, "good.tmp");
    std::string bytes = test::readFile(good);
    std::string unknownKind = bytes;
    unknownKind[24] = 11;
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        std::string messageStart;
    } cases[] = {
        {"good", {good, dir.file("out.rtf"), "1234"}, 0, ""},
        {"missing record file", {dir.file("none.tmp"), dir.file("x.rtf"), "0"}, 1, "rtf: cannot open the record file"},
        {"truncated", {dir.write("t.tmp", bytes.substr(0, 30)), dir.file("x.rtf"), "0"}, 1,
         "rtf: bad record file: page 1 at offset 0 claims 1 records, the file holds at most 0 more"},
        {"unknown kind", {dir.write("k.tmp", unknownKind), dir.file("x.rtf"), "0"}, 1,
         "rtf: bad record file: record 0 at offset 24 has the unknown kind 11"},
        {"folder missing", {good, dir.file("no/such/folder.rtf"), "0"}, 1, "rtf: cannot create the RTF file"},
        {"window not a number", {good, dir.file("x.rtf"), "abc"}, 2, "usage: rtf RECORDFILE RTFFILE WINDOW"},
        {"too few arguments", {good}, 2, "usage:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> command = {writer};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        std::string log = dir.file("stderr.txt");
        std::filesystem::remove(log);
        ChildProcess child;
        ASSERT_TRUE(child.start(command, ProcessOptions{{}, {}, log, false, {}, {}}));
        EXPECT_EQ(child.wait(), c.exitCode);
        std::string message = test::readFile(log);
        if (c.messageStart.empty()) {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_EQ(message.rfind(c.messageStart, 0), 0u) << message;
            EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        }
    }
    EXPECT_TRUE(std::filesystem::exists(dir.file("out.rtf")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.rtf")));
}

}  // namespace
}  // namespace quillmark::rtf
