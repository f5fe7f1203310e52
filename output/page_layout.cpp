#include "output/page_layout.h"

#include <type_traits>

#include "output/pictures_and_lines.h"
#include "output/run_text_encoder.h"
#include "output/text_layout.h"
#include "output/writer_units.h"
#include "platform/code_page.h"

namespace quillmark {

namespace {

// Content is a const PageContent (pictures copied) or a PageContent (pixels moved out).
template <typename Content>
void layOut(WriterPage& page, Content& content, float zoomScale, const ConvertSettings& settings,
            const std::string& codePage) {
    const TextLayoutOptions options = TextLayoutOptions::fromSettings(settings);
    const RunTextEncoder encoder(codePage);

    page.recordCount = static_cast<std::int32_t>(content.items.size());
    page.width = scaleTruncated(content.pageWidth, zoomScale);
    page.height = scaleTruncated(content.pageHeight, zoomScale);
    // Flowing text needs room below the page's own content.
    if (options.flowText) page.height = truncateToInt32(static_cast<double>(page.height) * 1.2);
    page.records.clear();
    page.records.resize(content.items.size());

    std::size_t cursor = 0;
    if (settings.delPictures == 0) {
        if constexpr (std::is_const_v<Content>) {
            cursor = addPictures(page.records, cursor, content, zoomScale);
        } else {
            cursor = movePictures(page.records, cursor, content, zoomScale);
        }
    }
    if (settings.delGraphics == 0) cursor = addLines(page.records, cursor, content, zoomScale);
    addTextBlocks(page.records, cursor, content, zoomScale, options, encoder, page.height);
    page.recordCount = static_cast<std::int32_t>(page.records.size());
}

}  // namespace

void layoutPage(WriterPage& page, const PageContent& content, float zoomScale, const ConvertSettings& settings) {
    layOut(page, content, zoomScale, settings, processCodePage());
}

void layoutPage(WriterPage& page, PageContent&& content, float zoomScale, const ConvertSettings& settings) {
    layOut(page, content, zoomScale, settings, processCodePage());
}

void layoutPage(WriterPage& page, const PageContent& content, float zoomScale, const ConvertSettings& settings,
                const std::string& codePage) {
    layOut(page, content, zoomScale, settings, codePage);
}

}  // namespace quillmark
