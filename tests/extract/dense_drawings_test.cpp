// Dense drawings: hundreds of small fills in many colours become one rendered picture; drawings of
// few colours or few pieces stay shapes, and the text over them stays text.
#include "extract/dense_drawings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "extract/engine.h"
#include "layout/page_layout.h"
#include "records/writer_model.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

// A band from x 100 to 500 at y 600..620 (PDF units) painted as `pieces` touching strips, their
// grey stepping through `colours` levels, under a word of text.
std::string bandPdf(const test::TempDir& dir, const std::string& name, int pieces, int colours) {
    std::string content;
    // Divided as doubles, so piece counts that do not divide 400 still fill the whole band: 200
    // pieces are 2 units wide each.
    const double width = 400.0 / pieces;
    for (int i = 0; i < pieces; ++i) {
        char strip[128];
        // The level runs from 0.2 up to just below 0.8. With 100 colours the steps are 0.006
        // apart, still distinct in the four printed decimals; with 2 colours the strips alternate
        // between 0.2 and 0.5.
        const double grey = 0.2 + 0.6 * (i % colours) / colours;
        std::snprintf(strip, sizeof strip, "%.4f %.4f %.4f rg %.3f 600 %.3f 20 re f\n", grey, 0.5, 1 - grey,
                      100 + i * width, width);
        content += strip;
    }
    // Black is set again because the text would otherwise take the last strip's fill colour. The
    // seven letters of the word are what the first test counts as text items.
    content += "0 0 0 rg BT /F1 12 Tf 100 580 Td (Caption) Tj ET";
    return dir.write(name, test::singlePagePdf(content));
}

// Members are destroyed in reverse order, so the page is released before the document it came
// from. Keep the document first.
struct Extracted {
    OpenedDocument document;
    ExtractedPage page;
};

Extracted extract(const std::string& path) {
    // If the file does not open, the page stays null as well, so callers need to assert only the
    // page.
    Extracted result{OpenedDocument{engineOpenDocument(path.c_str(), nullptr, nullptr, 72)}, nullptr};
    if (result.document) result.page.reset(engineExtractPage(result.document.get(), 1));
    return result;
}

// The picture pointer is borrowed from the counted page and is valid only while that page and its
// items live. With several pictures it points to the last one.
struct Counts {
    int paths = 0;
    int pictures = 0;
    int texts = 0;
    const Picture* picture = nullptr;
};

Counts countItems(const PageContent& page) {
    Counts counts;
    for (const PageItem& item : page.items) {
        // Each comparison adds 0 or 1. A picture item counts only if it also carries a picture, so
        // a nonzero picture count means the pointer is set.
        counts.paths += item.kind == kPageItemPath;
        counts.texts += item.kind == kPageItemText;
        if (item.kind == kPageItemPicture && item.picture()) {
            ++counts.pictures;
            counts.picture = item.picture();
        }
    }
    return counts;
}

TEST(DenseDrawings, ManySmallFillsInManyColoursBecomeOneRenderedPicture) {
    test::TempDir dir;
    Extracted extracted = extract(bandPdf(dir, "gradient.pdf", 200, 100));
    ASSERT_TRUE(extracted.page);
    const Counts counts = countItems(*extracted.page);
    EXPECT_EQ(counts.paths, 0);
    // This has to stop the test on failure, since the picture pointer is dereferenced below.
    ASSERT_EQ(counts.pictures, 1);
    EXPECT_EQ(counts.texts, 7) << "the text stays text";
    const Picture& picture = *counts.picture;
    EXPECT_TRUE(picture.standsForPaths);
    EXPECT_FALSE(picture.pixels.empty()) << "the rendering filled it";
    // The band's place: x 100..500, top 792 - 620 = 172, 20 high (device units at 72 dpi).
    EXPECT_NEAR(picture.x, 100, 1);
    EXPECT_NEAR(picture.y, 172, 1);
    EXPECT_NEAR(picture.width, 400, 2);
    EXPECT_NEAR(picture.height, 20, 2);
    // Coloured pixels, not white: B, G, R of the middle of the bottom row.
    const std::size_t middle = 4 * static_cast<std::size_t>(picture.info.header.biWidth / 2);
    // Red and blue of a strip add up to 1 and green is 0.5, so a strip's three bytes sum to about
    // 382. White would give 765, well above the limit of 690.
    EXPECT_LT(picture.pixels[middle] + picture.pixels[middle + 1] + picture.pixels[middle + 2], 3 * 230);
}

TEST(DenseDrawings, FewColoursOrFewPiecesStayShapes) {
    struct Case {
        const char* name;
        int pieces;
        int colours;
    };
    // Each case misses one condition only: the first has as many pieces as the gradient that
    // becomes a picture but two colours, the second has many colours but stays 8 pieces below the
    // threshold constant, so it follows changes of that constant.
    const Case cases[] = {
        {"striped table of two colours", 200, 2},
        {"a few pieces in many colours", static_cast<int>(kDenseDrawingFills) - 8, 40},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Extracted extracted = extract(bandPdf(dir, std::string(c.name) + ".pdf", c.pieces, c.colours));
        ASSERT_TRUE(extracted.page);
        const Counts counts = countItems(*extracted.page);
        // Equality with the piece count also shows that touching strips are not merged into fewer
        // paths.
        EXPECT_EQ(counts.paths, c.pieces);
        EXPECT_EQ(counts.pictures, 0);
    }
}

TEST(DenseDrawings, TheRenderedDrawingGoesWithTheGraphicsSetting) {
    test::TempDir dir;
    const std::string path = bandPdf(dir, "gradient.pdf", 200, 100);
    struct Case {
        int delGraphics;
        int delPictures;
        bool kept;
    };
    // The middle case shows that the picture setting leaves a rendered drawing alone, although it
    // is stored as a picture; the last shows that the graphics setting removes it.
    for (const Case& c : {Case{0, 0, true}, Case{0, 1, true}, Case{1, 0, false}}) {
        // Extracted anew for every case, because the layout call below takes the page's content by
        // move.
        Extracted extracted = extract(path);
        ASSERT_TRUE(extracted.page);
        ConvertSettings settings;
        settings.delGraphics = c.delGraphics;
        settings.delPictures = c.delPictures;
        WriterPage page;
        layoutPage(page, std::move(*extracted.page), 1.0f, settings);
        int pictures = 0;
        for (const WriterRecord& record : page.records) pictures += record.kind == kWriterEncodedPicture;
        EXPECT_EQ(pictures, c.kept ? 1 : 0) << "delGraphics " << c.delGraphics << ", delPictures " << c.delPictures;
    }
}

}  // namespace
}  // namespace quillmark
