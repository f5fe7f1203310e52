/*
 * Turns the captured content of a page into the record array of a WriterPage. The layoutPage
 * overloads differ in where the code page comes from and in whether pictures are copied or moved,
 * and all end in layOut. There one cursor runs through the array: addGraphics starts it at 0,
 * addLines carries it on, and addTextBlocks receives it last, so graphics stand before lines and
 * lines before text.
 */
#include "output/page_layout.h"

#include <optional>
#include <type_traits>
#include <variant>

#include "output/pictures_and_lines.h"
#include "output/run_text_encoder.h"
#include "output/text_layout.h"
#include "output/vector_shapes.h"
#include "output/writer_units.h"
#include "platform/code_page.h"

namespace quillmark {

namespace {

// The cursor may stand one past the end, in which case the array grows by one empty record first.
// Growth is needed because one path item can give several shapes, while the array starts with one
// slot per item.
void place(std::vector<WriterRecord>& records, std::size_t& cursor, WriterRecord record) {
    if (cursor >= records.size()) records.resize(cursor + 1);
    records[cursor++] = std::move(record);
}

// Pictures and painted paths in the order the page paints them, each cut to the clip in force.
template <typename Content>
std::size_t addGraphics(std::vector<WriterRecord>& records, Content& content, float zoomScale,
                        const ConvertSettings& settings) {
    std::size_t cursor = 0;
    std::optional<ClipBox> clip;
    for (auto& item : content.items) {
        if (item.kind == kPageItemClip) {
            // A clip item replaces the clip before it rather than narrowing it, and one without
            // clip data lifts the clip for the paths that follow.
            clip = item.clip() ? regionDataBound(item.clip()->regionData) : std::nullopt;
        } else if (item.kind == kPageItemPicture && settings.delPictures == 0) {
            auto* owner = std::get_if<std::unique_ptr<Picture>>(&item.payload);
            if (owner == nullptr || *owner == nullptr) continue;
            WriterRecord picture;
            if constexpr (std::is_const_v<Content>) {
                picture = encodedPictureRecord(static_cast<const Picture&>(**owner), zoomScale);
            } else {
                picture = encodedPictureRecord(std::move(**owner), zoomScale);
            }
            if (picture.kind != kWriterEmpty) place(records, cursor, std::move(picture));
        } else if (item.kind == kPageItemPath && settings.delGraphics == 0 && item.path()) {
            for (auto& shape : shapesOfPath(*item.path(), clip, zoomScale))
                place(records, cursor, WriterRecord{kWriterShape, std::move(shape)});
        }
    }
    return cursor;
}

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

    std::size_t cursor = addGraphics(page.records, content, zoomScale, settings);
    if (settings.delGraphics == 0) cursor = addLines(page.records, cursor, content, zoomScale);
    addTextBlocks(page.records, cursor, content, zoomScale, options, encoder, page.height);
    // Replaces the provisional item count, since the builders may have changed the array's size.
    page.recordCount = static_cast<std::int32_t>(page.records.size());
}

}  // namespace

void layoutPage(WriterPage& page, const PageContent& content, float zoomScale, const ConvertSettings& settings) {
    layOut(page, content, zoomScale, settings, processCodePage());
}

void layoutPage(WriterPage& page, PageContent&& content, float zoomScale, const ConvertSettings& settings) {
    // The named parameter is an lvalue of non-const type, so Content becomes PageContent and the
    // moving branch is compiled.
    layOut(page, content, zoomScale, settings, processCodePage());
}

void layoutPage(WriterPage& page, const PageContent& content, float zoomScale, const ConvertSettings& settings,
                const std::string& codePage) {
    layOut(page, content, zoomScale, settings, codePage);
}

}  // namespace quillmark
