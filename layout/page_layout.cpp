#include "layout/page_layout.h"

#include <algorithm>
#include <optional>
#include <type_traits>
#include <variant>

#include "extract/scanned_pages.h"
#include "layout/pictures_and_lines.h"
#include "layout/run_text_encoder.h"
#include "records/shape_geometry.h"
#include "layout/text_layout.h"
#include "layout/vector_shapes.h"
#include "records/writer_units.h"
#include "platform/code_page.h"

namespace quillmark {

namespace {

void place(std::vector<WriterRecord>& records, std::size_t& cursor, WriterRecord record) {
    if (cursor >= records.size()) records.resize(cursor + 1);
    records[cursor++] = std::move(record);
}

// Pictures and painted paths in the order the page paints them, each cut to the clip in force.
template <typename Content>
std::size_t addGraphics(std::vector<WriterRecord>& records, Content& content, float zoomScale,
                        const ConvertSettings& settings, bool dropScan) {
    std::size_t cursor = 0;
    std::optional<ClipBox> clip;
    for (auto& item : content.items) {
        if (item.kind == kPageItemClip) {
            clip = item.clip() ? regionDataBound(item.clip()->regionData) : std::nullopt;
        } else if (item.kind == kPageItemPicture) {
            auto* owner = std::get_if<std::unique_ptr<Picture>>(&item.payload);
            if (owner == nullptr || *owner == nullptr) continue;
            // A drawing rendered as a picture goes with the graphics, not the pictures.
            if ((**owner).standsForPaths ? settings.delGraphics != 0 : settings.delPictures != 0) continue;
            if (dropScan && isScanPicture(**owner, content.pageWidth, content.pageHeight)) continue;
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

using Box = OutlineBox;  // writer units

// Where a shape or picture record paints: the box of its outline or of its visible part.
std::optional<Box> paintedBox(const WriterRecord& record) {
    if (record.kind == kWriterEncodedPicture && record.encodedPicture()) {
        const WriterEncodedPicture& p = *record.encodedPicture();
        return Box{p.visibleLeft, p.visibleTop, p.visibleRight, p.visibleBottom};
    }
    if (record.kind != kWriterShape || !record.shape() || record.shape()->points.empty()) return std::nullopt;
    return outlineBounds(record.shape()->points);
}

bool whiteFill(const WriterRecord& record) {
    const WriterShape* shape = record.kind == kWriterShape ? record.shape() : nullptr;
    return shape && (shape->flags & kShapeFilled) && (shape->fillColour & 0x00FFFFFF) == 0x00FFFFFF;
}

// A white opaque fill with nothing painted beneath it shows nothing on the white page (the white
// background many documents paint first): it is left out, so it hides nothing the office suite
// lays out with the text.
void dropWhiteFillsOnTheBarePage(std::vector<WriterRecord>& records) {
    std::vector<Box> painted;
    for (WriterRecord& record : records) {
        const std::optional<Box> box = paintedBox(record);
        if (!box) continue;
        const bool onlyFill = whiteFill(record) && record.shape()->flags == kShapeFilled && record.shape()->fillOpacity >= 1;
        if (onlyFill && std::none_of(painted.begin(), painted.end(), [&](const Box& other) { return other.overlaps(*box); })) {
            record = WriterRecord{};
            continue;
        }
        painted.push_back(*box);
    }
}

// White text shows on what is painted beneath it (a dark band, a photo) and stays white there;
// elsewhere it lies on the white page, where it would vanish, and turns black.
void blackenWhiteTextOnThePage(std::vector<WriterRecord>& records) {
    // What text shows on: pictures and fills other than white or see-through.
    std::vector<Box> backdrops;
    for (const WriterRecord& record : records) {
        const WriterShape* shape = record.kind == kWriterShape ? record.shape() : nullptr;
        if (shape && (!(shape->flags & kShapeFilled) || whiteFill(record) || shape->fillOpacity < 0.5f)) continue;
        if (const std::optional<Box> box = paintedBox(record)) backdrops.push_back(*box);
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        WriterTextBlock* block = records[i].kind == kWriterTextBlock ? records[i].textBlock() : nullptr;
        if (!block) continue;
        WriterTextDetail* detail =
            i + 1 < records.size() && records[i + 1].kind == kWriterTextDetail ? records[i + 1].textDetail() : nullptr;
        const bool whiteBlock = (block->colour & 0x00FFFFFF) == 0x00FFFFFF;
        bool whiteSpan = false;
        if (detail) {
            for (const WriterTextLine& line : detail->lines)
                for (const WriterTextSpan& span : line.spans) whiteSpan = whiteSpan || (span.colour & 0x00FFFFFF) == 0x00FFFFFF;
        }
        if (!whiteBlock && !whiteSpan) continue;
        const float x = static_cast<float>(block->x) + static_cast<float>(block->width) / 2;
        const float y = static_cast<float>(block->y) + static_cast<float>(block->height) / 2;
        const bool onBackdrop = std::any_of(backdrops.begin(), backdrops.end(), [x, y](const Box& box) {
            return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
        });
        if (onBackdrop) continue;
        if (whiteBlock) block->colour = 0;
        if (detail) {
            for (WriterTextLine& line : detail->lines)
                for (WriterTextSpan& span : line.spans)
                    if ((span.colour & 0x00FFFFFF) == 0x00FFFFFF) span.colour = 0;
        }
    }
}

// The page's links, in the page's order (the text's spans count them from 1), and the entries of
// the outline that lead to the page, after everything else.
void addLinksAndOutline(std::vector<WriterRecord>& records, const PageContent& content, float zoomScale) {
    const auto units = [zoomScale](double device) { return static_cast<float>(device * zoomScale); };
    for (const DocumentLink& found : content.links) {
        auto link = std::make_unique<WriterLink>();
        link->left = units(found.left);
        link->top = units(found.top);
        link->right = units(found.right);
        link->bottom = units(found.bottom);
        link->action = found.action == DocumentLink::Action::Uri    ? LinkAction::Uri
                       : found.action == DocumentLink::Action::Page ? LinkAction::Page
                                                                    : LinkAction::None;
        link->uri = found.uri;
        if (found.action == DocumentLink::Action::Page) {
            link->sourcePage = static_cast<std::uint32_t>(std::max(content.pageNumber, 0));
            link->targetPage = static_cast<std::uint32_t>(found.targetPage);
            link->targetTop = found.targetTop < 0 ? -1.0f : units(found.targetTop);
        }
        records.push_back(WriterRecord{kWriterLink, std::move(link)});
    }
    for (const OutlineEntry& found : content.outline) {
        auto entry = std::make_unique<WriterOutlineEntry>();
        entry->title = found.title;
        entry->depth = static_cast<std::uint8_t>(std::clamp(found.depth, 1, 255));
        entry->top = found.top < 0 ? -1.0f : units(found.top);
        records.push_back(WriterRecord{kWriterOutlineEntry, std::move(entry)});
    }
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
    page.records.clear();
    page.records.resize(content.items.size());

    // A scan whose text is known: where the text sits in boxes, the scan keeps its look and lies
    // over its text (found and selected in the document, seen as the scan); flowing text, or the
    // choice of the text alone, takes the scan's place.
    const bool scanWithText = content.scanText != ScanText::None;
    const bool textBeneathScan = scanWithText && settings.useTextBox == 1 && settings.keepScans == 1;
    std::size_t cursor = addGraphics(page.records, content, zoomScale, settings, scanWithText && !textBeneathScan);
    if (settings.delGraphics == 0) cursor = addLines(page.records, cursor, content, zoomScale);
    const std::size_t firstText = cursor;
    addTextBlocks(page.records, cursor, content, zoomScale, options, encoder);
    dropWhiteFillsOnTheBarePage(page.records);
    if (textBeneathScan) {
        std::rotate(page.records.begin(), page.records.begin() + static_cast<std::ptrdiff_t>(firstText),
                    page.records.end());
    } else {
        blackenWhiteTextOnThePage(page.records);
    }
    addLinksAndOutline(page.records, content, zoomScale);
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
