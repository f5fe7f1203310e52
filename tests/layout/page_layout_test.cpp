#include "layout/page_layout.h"

#include <gtest/gtest.h>

#include "extract/region_data.h"
#include "layout/text_block.h"
#include "records/writer_units.h"
#include "tests/layout/layout_fixtures.h"

namespace quillmark {
namespace {

// A filled square from (from, from) to (to, to), device units.
VectorPath square(float from, float to) {
    VectorPath path;
    path.verbs = {PathVerb::Move, PathVerb::Line, PathVerb::Line, PathVerb::Line, PathVerb::Close};
    path.points = {{from, from}, {to, from}, {to, to}, {from, to}};
    path.filled = true;
    return path;
}

using test::changed;
using test::glyph;
using test::join;
using test::pageOf;
using test::recordTexts;
using test::word;

constexpr float kDefaultZoom = 100.0f / 29.0f;

// Lays a page out at zoom scale 1 (writer units = device units) in UTF-8 unless told otherwise.
std::unique_ptr<WriterPage> layout(const PageContent& content, const ConvertSettings& settings = {},
                                   float zoomScale = 1.0f, const std::string& codePage = "UTF-8") {
    auto page = std::make_unique<WriterPage>();
    layoutPage(*page, content, zoomScale, settings, codePage);
    return page;
}

ConvertSettings settingsWith(int characterSpace, int useTextBox, int autoMerge, int delLineBreaks,
                             int autoProcessSpaces) {
    ConvertSettings settings;
    settings.characterSpace = characterSpace;
    settings.useTextBox = useTextBox;
    settings.autoMerge = autoMerge;
    settings.delLineBreaks = delLineBreaks;
    settings.autoProcessSpaces = autoProcessSpaces;
    return settings;
}

const ConvertSettings kDefaults = settingsWith(100, 1, 1, 0, 1);

TextRun rotated(TextRun run) {
    run.orientation = 900;
    return run;
}

std::vector<TextRun> inFace(std::vector<TextRun> runs, const char* face) {
    for (TextRun& run : runs) run.faceName = face;
    return runs;
}

std::vector<TextRun> withBold(std::vector<TextRun> runs, int bold) {
    for (TextRun& run : runs) run.bold = bold;
    return runs;
}

struct TextCase {
    const char* name;
    ConvertSettings settings;
    std::vector<TextRun> runs;
    std::vector<std::string> expected;  // texts of the text records, in record order
};

TEST(PageLayout, JoinsCharactersIntoBlocks) {
    const auto hello = word(u"Hello", 100, 200);  // H at 100 ... o at 124, baseline 200, size 10
    const TextCase cases[] = {
        {"one word on one line", kDefaults, hello, {"Hello"}},
        {"next line at the block's x joins with a line feed", kDefaults, join({hello, word(u"World", 100, 212)}),
         {"Hello\nWorld"}},
        {"delete line breaks joins lines with a space", settingsWith(100, 1, 1, 1, 1),
         join({hello, word(u"World", 100, 212)}), {"Hello World"}},
        {"without merging the next line is a block and line breaks stay", settingsWith(100, 1, 0, 1, 1),
         join({hello, word(u"World", 100, 212)}), {"Hello", "World"}},
        {"less than two font sizes lower joins", kDefaults, join({hello, word(u"World", 100, 219)}),
         {"Hello\nWorld"}},
        {"two font sizes lower starts a new block", kDefaults, join({hello, word(u"World", 100, 220)}),
         {"Hello", "World"}},
        {"an indented second line starts a new block", kDefaults, join({hello, word(u"World", 120, 212)}),
         {"Hello", "World"}},
        {"the next line needs the same face", kDefaults, join({hello, inFace(word(u"World", 100, 212), "Times")}),
         {"Hello", "World"}},
        {"the next line needs the same bold value, not just boldness", kDefaults,
         join({withBold(hello, 1), withBold(word(u"World", 100, 212), 262144)}), {"Hello", "World"}},
        {"the next-line rule has no lower bound: a line above at the block's x joins", kDefaults,
         join({word(u"World", 100, 212), hello}), {"World\nHello"}},
        {"blocks come out top to bottom", kDefaults, join({word(u"World", 100, 300), word(u"Hello", 50, 200)}),
         {"Hello", "World"}},
        {"another style on the same line continues the block", kDefaults,
         join({word(u"Hel", 100, 200), inFace(withBold(word(u"lo", 118, 200, 12), 1), "Times")}), {"Hello"}},
        {"a wide gap inserts a space", kDefaults, join({word(u"ab", 100, 200), word(u"cd", 120, 200)}),
         {"ab cd"}},
        {"no space without space processing", settingsWith(100, 1, 1, 0, 0),
         join({word(u"ab", 100, 200), word(u"cd", 120, 200)}), {"abcd"}},
        {"a gap of 0.15 font sizes is not wide", kDefaults,
         join({word(u"ab", 100, 200, 20), word(u"cd", 115, 200, 20)}), {"abcd"}},
        {"a gap just above 0.15 font sizes is wide", kDefaults,
         join({word(u"ab", 100, 200, 20), word(u"cd", 116, 200, 20)}), {"ab cd"}},
        {"a step beyond the character space starts a block with the gap space", settingsWith(10, 1, 1, 0, 1),
         join({word(u"ab", 100, 200), word(u"cd", 120, 200)}), {"ab", " cd"}},
        {"character space 0 makes every character a block", settingsWith(0, 1, 1, 0, 1), hello,
         {"H", "e", "l", "l", "o"}},
        {"a rotated run is a block of its own and ends the block before it", kDefaults,
         join({word(u"He", 100, 200), {rotated(glyph(u"X", 112, 200))}, word(u"llo", 112, 200)}), {"He", "X", "llo"}},
        {"a character drawn twice at one place counts once", kDefaults,
         join({word(u"Hi", 100, 200), {glyph(u"i", 106, 200)}}), {"Hi"}},
        {"a word drawn four times a tenth of an em apart for a bold effect comes out once", kDefaults,
         join({{glyph(u"T", 100, 200, 20, 12), glyph(u"T", 101, 200, 20, 12), glyph(u"T", 100, 201, 20, 12),
                glyph(u"T", 101, 201, 20, 12)},
               {glyph(u"o", 112, 200, 20, 12), glyph(u"o", 113, 200, 20, 12), glyph(u"o", 112, 201, 20, 12),
                glyph(u"o", 113, 201, 20, 12)}}),
         {"To"}},
        {"doubled glyphs as blocks of their own come out once", settingsWith(0, 1, 1, 0, 1),
         join({{glyph(u"H", 100, 200), glyph(u"H", 100, 200)}, {glyph(u"i", 106, 200), glyph(u"i", 106, 200)}}),
         {"H", "i"}},
        {"a ligature run contributes all its characters", kDefaults,
         join({{glyph(u"ffi", 100, 200, 10, 15)}, word(u"x", 115, 200)}), {"ffix"}},
    };
    for (const TextCase& c : cases) {
        const auto page = layout(pageOf(c.runs), c.settings);
        EXPECT_EQ(recordTexts(*page), c.expected) << c.name;
        // One record per item at least; every text block is followed by its detail.
        EXPECT_EQ(page->recordCount, static_cast<int>(page->records.size())) << c.name;
        EXPECT_GE(page->recordCount, static_cast<int>(c.runs.size()) + 1) << c.name;
        for (std::size_t i = 0; i < page->records.size(); ++i) {
            if (page->records[i].kind != kWriterTextBlock) continue;
            ASSERT_LT(i + 1, page->records.size()) << c.name;
            EXPECT_EQ(page->records[i + 1].kind, kWriterTextDetail) << c.name;
        }
    }
}

// A character without text (a glyph that maps to nothing) may begin a line of the detail; a wide
// gap after it still gives the line its space.
// The characters within a link's area form spans of their own that name the link; the page's links
// and the outline's entries follow its other records, in writer units.
TEST(PageLayout, LinkedCharactersFormSpansThatNameTheirLink) {
    // "Visit site now": characters 6 apart from x 100, baseline 200, size 10.
    PageContent content = pageOf(word(u"Visit site now", 100, 200));
    DocumentLink nowhere;  // a link that leads nowhere names no characters
    nowhere.left = 0;
    nowhere.right = 600;
    nowhere.top = 0;
    nowhere.bottom = 800;
    DocumentLink site;
    site.left = 135;  // from within the space before "site" to within the space after it
    site.right = 159;
    site.top = 188;
    site.bottom = 202;
    site.action = DocumentLink::Action::Uri;
    site.uri = "https://example.org/";
    DocumentLink back;
    back.action = DocumentLink::Action::Page;
    back.targetPage = 3;
    back.targetTop = 50;
    content.links = {nowhere, site, back};
    content.pageNumber = 2;
    content.outline = {OutlineEntry{"Heading", 2, 2, 40}};
    for (const int useTextBox : {1, 0}) {
        SCOPED_TRACE(useTextBox);
        const auto page = layout(content, settingsWith(100, useTextBox, 1, 0, 1), 2.0f);
        const WriterTextDetail* detail = nullptr;
        std::vector<const WriterLink*> links;
        std::vector<const WriterOutlineEntry*> entries;
        for (const WriterRecord& record : page->records) {
            if (record.kind == kWriterTextDetail) detail = record.textDetail();
            if (record.kind == kWriterLink) links.push_back(record.link());
            if (record.kind == kWriterOutlineEntry) entries.push_back(record.outlineEntry());
        }
        ASSERT_NE(detail, nullptr);
        ASSERT_EQ(detail->lines.size(), 1u);
        const std::vector<WriterTextSpan>& spans = detail->lines[0].spans;
        ASSERT_EQ(spans.size(), 3u);
        EXPECT_EQ(spans[0].text, "Visit ");
        EXPECT_EQ(spans[0].link, 0);
        EXPECT_EQ(spans[1].text, "site");
        EXPECT_EQ(spans[1].link, 2);
        EXPECT_EQ(spans[2].text, " now");
        EXPECT_EQ(spans[2].link, 0);
        ASSERT_EQ(links.size(), 3u);
        EXPECT_EQ(links[0]->action, LinkAction::None);
        EXPECT_EQ(links[1]->action, LinkAction::Uri);
        EXPECT_EQ(links[1]->uri, "https://example.org/");
        EXPECT_EQ(links[1]->left, 270.0f);
        EXPECT_EQ(links[1]->bottom, 404.0f);
        EXPECT_EQ(links[2]->action, LinkAction::Page);
        EXPECT_EQ(links[2]->sourcePage, 2u);
        EXPECT_EQ(links[2]->targetPage, 3u);
        EXPECT_EQ(links[2]->targetTop, 100.0f);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0]->title, "Heading");
        EXPECT_EQ(entries[0]->depth, 2);
        EXPECT_EQ(entries[0]->top, 80.0f);
        EXPECT_EQ(page->records.back().kind, kWriterOutlineEntry);
    }
}

TEST(PageLayout, AWideGapAfterACharacterWithoutTextIsASpace) {
    const TextRun first = glyph(u"A", 100, 200);
    TextBlockBuilder builder(first);
    builder.appendCharacter(first, "A", false);
    builder.breakLine('\n');
    builder.appendCharacter(glyph(u"", 100, 212), "", false);
    builder.appendCharacter(glyph(u"B", 130, 212), "B", true);
    std::optional<TextBlock> block = builder.finish(1.0f);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->text, "A\n B");
    ASSERT_EQ(block->detail.lines.size(), 2u);
    std::string second;
    for (const WriterTextSpan& span : block->detail.lines[1].spans) second += span.text;
    EXPECT_EQ(second, " B");
}

TEST(PageLayout, BlockGeometryAndRecordFields) {
    // "Hello": first x 100, baseline 200, height 10, advances 5 x 6.
    struct GeometryCase {
        float zoomScale;
        int pageWidth, pageHeight, x, y, width, height;
    };
    const GeometryCase cases[] = {
        {1.0f, 600, 800, 103, 185, 40, 10},           // x 100 + 10/3, y 200 - 15, width 30 + 10
        {kDefaultZoom, 2068, 2758, 355, 637, 137, 34},
        {zoomScaleFromPageZoom(100), 2068, 2758, 355, 637, 137, 34},
    };
    for (const GeometryCase& c : cases) {
        const auto page = layout(pageOf(word(u"Hello", 100, 200)), kDefaults, c.zoomScale);
        EXPECT_EQ(page->width, c.pageWidth);
        EXPECT_EQ(page->height, c.pageHeight);
        EXPECT_EQ(page->dpi, 300);
        ASSERT_EQ(page->recordCount, 6);
        ASSERT_EQ(page->records.size(), 6u);
        const WriterTextBlock* block = page->records[0].textBlock();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(page->records[0].kind, kWriterTextBlock);
        EXPECT_EQ(block->x, c.x);
        EXPECT_EQ(block->y, c.y);
        EXPECT_EQ(block->width, c.width);
        EXPECT_EQ(block->height, c.height);
        EXPECT_EQ(block->fontSize, c.height);
        EXPECT_EQ(block->flags, kTextInTextBox);
        EXPECT_EQ(block->reserved24, 0);
        EXPECT_EQ(block->reserved32, 0x00080008u);
        EXPECT_EQ(block->reserved36, 0);
        EXPECT_EQ(block->reserved40, 1);
        EXPECT_EQ(block->textLength, 5);
        // The detail: the first origin and the line's length exactly, the run's size and text.
        ASSERT_EQ(page->records[1].kind, kWriterTextDetail);
        const WriterTextDetail* detail = page->records[1].textDetail();
        ASSERT_NE(detail, nullptr);
        ASSERT_EQ(detail->lines.size(), 1u);
        EXPECT_FLOAT_EQ(detail->lines[0].x, 100 * c.zoomScale);
        EXPECT_FLOAT_EQ(detail->lines[0].baseline, 200 * c.zoomScale);
        EXPECT_FLOAT_EQ(detail->lines[0].width, 30 * c.zoomScale);
        ASSERT_EQ(detail->lines[0].spans.size(), 1u);
        EXPECT_EQ(detail->lines[0].spans[0].text, "Hello");
        EXPECT_FLOAT_EQ(detail->lines[0].spans[0].size, 10 * c.zoomScale);
        EXPECT_EQ(detail->angle, 0.0f);
        for (std::size_t i = 2; i < page->records.size(); ++i) {
            EXPECT_EQ(page->records[i].kind, kWriterEmpty);
            EXPECT_TRUE(std::holds_alternative<std::monostate>(page->records[i].payload));
        }
    }
}

TEST(PageLayout, HeightAveragesFontSizesOfItsCharacters) {
    // Sizes 10, 20, 11 on one line: H = 10, then (10 + 20) / 2 = 15, then (15 + 11) / 2 = 13.
    const auto line = join({{glyph(u"a", 100, 200, 10)}, {glyph(u"b", 106, 200, 20)}, {glyph(u"c", 112, 200, 11)}});
    auto page = layout(pageOf(line));
    const WriterTextBlock* block = page->records[0].textBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->height, 13);
    EXPECT_EQ(block->x, 104);           // 100 + 13 / 3
    EXPECT_EQ(block->y, 180);           // 200 - 19.5, truncated toward zero
    EXPECT_EQ(block->width, 28);        // advances 18 + 10

    // A block of two lines of size 12 is set at size 12: a line break adds nothing to the size.
    page = layout(pageOf(join({word(u"ab", 100, 200, 12), word(u"cd", 100, 214, 12)})));
    block = page->records[0].textBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->text, "ab\ncd");
    EXPECT_EQ(block->height, 12);
    EXPECT_EQ(block->fontSize, 12);
}

TEST(PageLayout, TurnedTextKeepsItsBoxWhenTheTextFlows) {
    // A flowing page with a turned word on the same line as a level one: the turned word is not
    // joined to the line and stays in a box at its place; the level text flows as before.
    const ConvertSettings flowing = settingsWith(100, 0, 1, 1, 1);
    // "Up" reading upward: its second character 6 units above the first.
    const std::vector<TextRun> turnedWord = {rotated(glyph(u"U", 300, 100, 20)), rotated(glyph(u"p", 300, 94, 20))};
    const auto page = layout(pageOf(join({word(u"ab", 100, 100, 20), turnedWord})), flowing);
    std::vector<std::pair<std::string, std::uint32_t>> blocks;
    for (const WriterRecord& record : page->records) {
        if (record.kind == kWriterTextBlock) blocks.emplace_back(record.textBlock()->text, record.textBlock()->flags);
    }
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], (std::pair<std::string, std::uint32_t>{"ab", 0u}));
    EXPECT_EQ(blocks[1], (std::pair<std::string, std::uint32_t>{"Up", kTextInTextBox}));
}

TEST(PageLayout, StyleFlagsAndColourComeFromTheFirstRun) {
    struct StyleCase {
        int bold, italic;
        std::uint32_t colour;
        std::uint32_t flags, expectedColour;
    };
    const StyleCase cases[] = {
        {0, 0, 0x000000FF, kTextInTextBox, 0x000000FF},
        {1, 0, 0, kTextBold | kTextInTextBox, 0},
        {262144, 64, 0, kTextBold | kTextItalic | kTextInTextBox, 0},
        {0, 1, 0x00FFFFFF, kTextItalic | kTextInTextBox, 0},  // white text comes out black
        {0, 0, 0x00FFFFFE, kTextInTextBox, 0x00FFFFFE},
    };
    for (const StyleCase& c : cases) {
        auto runs = word(u"Hi", 100, 200);
        for (TextRun& run : runs) {
            run.bold = c.bold;
            run.italic = c.italic;
            run.colour = c.colour;
        }
        // A plain character of another colour on the same line continues the block.
        runs.push_back(glyph(u"!", 112, 200));
        const auto page = layout(pageOf(runs));
        const WriterTextBlock* block = page->records[0].textBlock();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->text, "Hi!");
        EXPECT_EQ(block->flags, c.flags) << c.bold << "/" << c.italic;
        EXPECT_EQ(block->colour, c.expectedColour);
    }
}

// A white fill on the bare page (the background many documents paint first) is left out; over
// something painted before it, it hides that and stays.
TEST(PageLayout, WhiteFillsStayOnlyOverWhatIsPaintedBeneathThem) {
    const auto fill = [](float from, float to, std::uint32_t colour) {
        VectorPath path = square(from, to);
        path.fillColour = colour;
        return makePathItem(std::move(path));
    };
    PageContent content = pageOf(word(u"Hi", 100, 200));
    std::vector<PageItem> fills;
    fills.push_back(fill(0, 500, 0x00FFFFFF));
    fills.push_back(fill(10, 20, 0x000000FF));
    fills.push_back(fill(15, 30, 0x00FFFFFF));
    fills.push_back(fill(40, 50, 0x00FFFFFF));
    content.items.insert(content.items.begin(), std::make_move_iterator(fills.begin()),
                         std::make_move_iterator(fills.end()));
    const auto page = layout(content);
    std::vector<std::uint32_t> kept;
    for (const WriterRecord& record : page->records) {
        if (record.kind == kWriterShape) kept.push_back(record.shape()->fillColour);
    }
    // The page-sized background and the white square on the bare page go; the red square and the
    // white square over part of it stay.
    EXPECT_EQ(kept, (std::vector<std::uint32_t>{0x000000FF, 0x00FFFFFF}));
}

// White text stays white where the page paints something beneath it and turns black on the
// bare page, in the block and in its runs alike.
TEST(PageLayout, WhiteTextStaysWhiteOnlyOverWhatIsPaintedBeneathIt) {
    struct Case {
        std::string name;
        std::uint32_t fill;  // 0x00BBGGRR of a square under the word; none when 1
        bool stayWhite;
    };
    const std::vector<Case> cases{
        {"a dark band beneath", 0x00402000, true},
        {"a white fill beneath", 0x00FFFFFF, false},
        {"nothing beneath", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TextRun> runs = word(u"Hi", 100, 200);
        for (TextRun& run : runs) run.colour = 0x00FFFFFF;
        PageContent content = pageOf(runs);
        if (c.fill != 1) {
            VectorPath band = square(50, 300);
            band.fillColour = c.fill;
            content.items.insert(content.items.begin(), makePathItem(std::move(band)));
        }
        const auto page = layout(content);
        const WriterTextBlock* block = nullptr;
        const WriterTextDetail* detail = nullptr;
        for (std::size_t i = 0; i < page->records.size(); ++i) {
            if (page->records[i].kind != kWriterTextBlock) continue;
            block = page->records[i].textBlock();
            detail = page->records[i + 1].textDetail();
        }
        ASSERT_NE(block, nullptr);
        ASSERT_NE(detail, nullptr);
        const std::uint32_t expected = c.stayWhite ? 0x00FFFFFF : 0;
        EXPECT_EQ(block->colour, expected);
        for (const WriterTextLine& line : detail->lines)
            for (const WriterTextSpan& span : line.spans) EXPECT_EQ(span.colour, expected);
    }
}

TEST(PageLayout, FlowingTextKeepsThePageSizeAndItsPiecesApart) {
    // Use Text Box off: merging is off even though Auto Merge says on, so the line below is a block
    // of its own; a gap as wide as a column's ends a block as in text boxes, and nothing is
    // joined or led by line feeds: the writer sets paragraphs from the blocks' detail.
    const ConvertSettings flowing = settingsWith(100, 0, 1, 1, 1);
    const auto runs = join({word(u"cd", 400, 100, 20), word(u"ab", 100, 100, 20), {glyph(u"e", 100, 200, 20)}});
    const auto page = layout(pageOf(runs), flowing);
    EXPECT_EQ(page->width, 600);
    EXPECT_EQ(page->height, 800);
    EXPECT_EQ(recordTexts(*page), (std::vector<std::string>{"cd", "ab", "e"}));
    for (const WriterRecord& record : page->records) {
        if (const WriterTextBlock* block = record.kind == kWriterTextBlock ? record.textBlock() : nullptr) {
            EXPECT_EQ(block->flags & kTextInTextBox, 0u);
        }
    }
    const auto boxed = layout(pageOf(runs), settingsWith(100, 1, 0, 0, 1));
    EXPECT_EQ(recordTexts(*boxed), (std::vector<std::string>{"cd", "ab", "e"}));
    EXPECT_EQ(boxed->height, 800);
}

TEST(PageLayout, CodePageConversion) {
    const auto runs = join({word(u"a\u4e2d?", 100, 200), {glyph(u"\u201c", 118, 200)}, {glyph(u"\u2019", 124, 200)}});
    struct CodePageCase {
        const char* codePage;
        std::string expected;
    };
    const CodePageCase cases[] = {
        {"UTF-8", "a\xe4\xb8\xad?\xe2\x80\x9c\xe2\x80\x99"},
        {"CP1252", "a ?\x93\x92"},        // the ideograph cannot be shown: a space; "?" stays
        {"CP936", "a\xd6\xd0?\"'"},       // curly quotation marks become plain ones
    };
    for (const CodePageCase& c : cases) {
        const auto page = layout(pageOf(runs), kDefaults, 1.0f, c.codePage);
        EXPECT_EQ(recordTexts(*page), std::vector<std::string>{c.expected}) << c.codePage;
        EXPECT_EQ(page->records[0].textBlock()->textLength, static_cast<int>(c.expected.size()));
    }
}

TEST(PageLayout, RecordOrderIsGraphicsAsPaintedLinksTextThenEmpty) {
    auto picture = [](int x) {
        auto p = std::make_unique<Picture>();
        p->info.header.biWidth = 1;
        p->info.header.biHeight = 1;
        p->pixels.assign(4, 0);
        p->x = x;
        return makePictureItem(std::move(p));
    };
    auto line = [](int x) { return makeLineItem(LineSegment{x, 10, x + 5, 10, 1, 0, 0}); };
    const auto hello = word(u"Hello", 100, 200);
    PageContent content = pageOf({});
    content.items.push_back(makeTextItem(hello[0]));
    content.items.push_back(line(1));
    content.items.push_back(picture(1));
    content.items.push_back(makeTextItem(hello[1]));
    content.items.push_back(makeTextItem(hello[2]));
    content.items.push_back(line(2));
    content.items.push_back(makePathItem(square(0, 5)));
    content.items.push_back(picture(2));
    content.items.push_back(makeTextItem(hello[3]));
    content.items.push_back(line(3));
    content.items.push_back(makeTextItem(hello[4]));
    ASSERT_EQ(content.items.size(), 12u);

    const auto page = layout(content);
    ASSERT_EQ(page->recordCount, 12);
    // The filled square lies between the two pictures, as the page paints it.
    const std::int32_t kinds[] = {7, 6, 7, 4, 4, 4, 1, 5, 0, 0, 0, 0};
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(page->records[i].kind, kinds[i]) << i;
    EXPECT_EQ(page->records[0].encodedPicture()->x, 1.0f);
    EXPECT_EQ(page->records[2].encodedPicture()->x, 2.0f);
    EXPECT_EQ(page->records[3].line()->x, 1);
    EXPECT_EQ(page->records[5].line()->x, 3);
    EXPECT_EQ(page->records[6].textBlock()->text, "Hello");

    struct DropCase {
        int delPictures, delGraphics;
        std::vector<std::int32_t> kinds;
    };
    const DropCase drops[] = {
        {1, 0, {6, 4, 4, 4, 1, 5, 0, 0, 0, 0, 0, 0}},
        {0, 1, {7, 7, 1, 5, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1, 1, {1, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const DropCase& d : drops) {
        ConvertSettings settings;
        settings.delPictures = d.delPictures;
        settings.delGraphics = d.delGraphics;
        const auto dropped = layout(content, settings);
        std::vector<std::int32_t> kinds;
        for (const WriterRecord& record : dropped->records) kinds.push_back(record.kind);
        EXPECT_EQ(kinds, d.kinds) << d.delPictures << d.delGraphics;
    }
}

TEST(PageLayout, ShapesAreCutToTheClipInForce) {
    PageContent content = pageOf({});
    content.items.push_back(makeClipItem(encodeRegionData({{0, 0, 10, 10}})));
    content.items.push_back(makePathItem(square(5, 20)));    // half inside: cut
    content.items.push_back(makePathItem(square(30, 40)));   // outside: dropped
    content.items.push_back(makeMissingClipItem());          // an unknown clip cuts nothing
    content.items.push_back(makePathItem(square(30, 40)));
    const auto page = layout(content, kDefaults, 1.0f);
    std::vector<std::vector<ShapePoint>> outlines;
    for (const WriterRecord& record : page->records)
        if (record.shape()) outlines.push_back(record.shape()->points);
    EXPECT_EQ(outlines, (std::vector<std::vector<ShapePoint>>{{{5, 10}, {5, 5}, {10, 5}, {10, 10}},
                                                              {{30, 30}, {40, 30}, {40, 40}, {30, 40}}}));
}

TEST(PageLayout, ItemsWithoutOutputLeaveEmptyRecords) {
    PageContent content = pageOf({});
    VectorPath unpainted = square(1, 9);
    unpainted.filled = false;
    content.items.push_back(makePathItem(unpainted));
    content.items.push_back(makeMissingClipItem());
    auto page = layout(content, kDefaults, kDefaultZoom);
    EXPECT_EQ(page->recordCount, 3);
    ASSERT_EQ(page->records.size(), 3u);
    for (const WriterRecord& record : page->records) {
        EXPECT_EQ(record.kind, kWriterEmpty);
        EXPECT_TRUE(std::holds_alternative<std::monostate>(record.payload));
    }
    EXPECT_EQ(page->width, 2068);

    // A page that is laid out again is rebuilt from scratch; an empty page has no records.
    layoutPage(*page, pageOf(word(u"Hi", 10, 20)), 1.0f, kDefaults, "UTF-8");
    EXPECT_EQ(recordTexts(*page), std::vector<std::string>{"Hi"});
    EXPECT_EQ(page->recordCount, 3);
    PageContent empty;
    layoutPage(*page, empty, 1.0f, kDefaults, "UTF-8");
    EXPECT_EQ(page->recordCount, 0);
    EXPECT_TRUE(page->records.empty());
}

}  // namespace
}  // namespace quillmark
