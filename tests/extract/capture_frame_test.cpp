// The capture device's frame: page size rounding and the page clip that starts every page.
#include <gtest/gtest.h>

#include <memory>

#include "extract/content_json.h"
#include "extract/engine.h"
#include "extract/region_data.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

using test::PdfBuilder;
using test::PdfPage;

// Plain copies of what the cases check, so that the engine's page and document can be released
// before the assertions run. firstClip stays empty if there are no items, the first is not a clip,
// or its bytes do not decode.
struct Extracted {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string json;
    std::vector<std::int32_t> kinds;
    std::optional<DecodedRegion> firstClip;
};

// A failure to open or extract leaves zero sizes and no kinds, which the callers' comparisons then
// report. The page is freed before its document is closed.
Extracted extractOnlyPage(const std::string& path) {
    Extracted result;
    EngineDocument* document = engineOpenDocument(path.c_str(), nullptr, nullptr, 72);
    if (!document) return result;
    if (PageContent* content = engineExtractPage(document, 1)) {
        result.width = content->pageWidth;
        result.height = content->pageHeight;
        result.json = pageContentJsonLines(*content);
        for (const PageItem& item : content->items) result.kinds.push_back(item.kind);
        if (!content->items.empty() && content->items[0].clip()) {
            result.firstClip = decodeRegionData(content->items[0].clip()->regionData);
        }
        engineFreePage(content);
    }
    engineCloseDocument(document);
    return result;
}

TEST(CaptureFrame, EmptyPageYieldsExactlyThePageClip) {
    test::TempDir dir;
    struct Case {
        test::PdfRect mediaBox;
        int rotate;
        std::int32_t width;
        std::int32_t height;
    } cases[] = {
        {{0, 0, 612, 792}, 0, 612, 792},
        {{0, 0, 595.3, 841.9}, 0, 595, 842},
        {{0, 0, 595.3, 841.9}, 90, 842, 595},
        {{10, 20, 210.4, 120.6}, 0, 200, 101},
    };
    for (const Case& c : cases) {
        PdfBuilder pdf;
        PdfPage page;
        page.mediaBox = c.mediaBox;
        page.rotate = c.rotate;
        pdf.addPage(page);
        // The same path is written again for each case; extractOnlyPage has closed the document by
        // then.
        pdf.write(dir.file("empty.pdf"));

        Extracted page1 = extractOnlyPage(dir.file("empty.pdf"));
        EXPECT_EQ(page1.width, c.width);
        EXPECT_EQ(page1.height, c.height);
        ASSERT_EQ(page1.kinds, std::vector<std::int32_t>{kPageItemClip}) << page1.json;
        ASSERT_TRUE(page1.firstClip);
        DeviceRect whole{0, 0, c.width, c.height};
        EXPECT_EQ(page1.firstClip->bound, whole);
        EXPECT_EQ(page1.firstClip->rects, std::vector<DeviceRect>{whole});
    }
}

TEST(CaptureFrame, StateChangesWithoutDrawingRecordNothing) {
    test::TempDir dir;
    {
        PdfBuilder pdf;
        PdfPage page;
        // Sets line width, colours, matrix, dash and text state but paints nothing.
        page.content = "5 w 1 0 0 rg 0 0 1 RG 2 0 0 2 10 10 cm [3 3] 0 d BT 1 0 0 1 50 50 Tm 5 Tc ET";
        pdf.addPage(page);
        pdf.write(dir.file("state.pdf"));
    }
    Extracted page1 = extractOnlyPage(dir.file("state.pdf"));
    EXPECT_EQ(page1.kinds, std::vector<std::int32_t>{kPageItemClip}) << page1.json;
}

// A 32-byte header is followed by 16 bytes per rectangle. The checks read the lowest byte of each
// header field, which comes first; nRgnSize is 2 * 16 = 32 and only happens to equal the header
// size.
TEST(RegionData, EncodesTheRectangleLayout) {
    std::vector<DeviceRect> rects{{0, 0, 10, 5}, {2, 5, 8, 9}};
    std::vector<std::uint8_t> data = encodeRegionData(rects);
    ASSERT_EQ(data.size(), 32u + 2 * 16u);
    EXPECT_EQ(data[0], 32);   // dwSize
    EXPECT_EQ(data[4], 1);    // iType
    EXPECT_EQ(data[8], 2);    // nCount
    EXPECT_EQ(data[12], 32);  // nRgnSize
    auto decoded = decodeRegionData(data);
    ASSERT_TRUE(decoded);
    // The bound is the union: right is the larger of 10 and 8, bottom the larger of 5 and 9.
    EXPECT_EQ(decoded->bound, (DeviceRect{0, 0, 10, 9}));
    EXPECT_EQ(decoded->rects, rects);
    // 63 bytes cannot hold the two rectangles that the header announces.
    data.pop_back();
    EXPECT_FALSE(decodeRegionData(data));
}

}  // namespace
}  // namespace quillmark
