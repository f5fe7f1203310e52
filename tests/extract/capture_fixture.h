#pragma once
// Extracting one page of a generated PDF through the engine, and picking its items by kind.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "extract/engine.h"
#include "extract/page_content.h"
#include "tests/support/temp_dir.h"

namespace quillmark::test {

// An open document and one extracted page; the page is freed before the document is closed.
class ExtractedPage {
public:
    ExtractedPage(const std::string& pdfBytes, int pageNumber = 1) {
        const std::string path = directory_.write("fixture.pdf", pdfBytes);
        document_ = engineOpenDocument(path.c_str(), nullptr, nullptr, 72);
        if (document_) page_ = engineExtractPage(document_, pageNumber);
    }
    ~ExtractedPage() {
        engineFreePage(page_);
        engineCloseDocument(document_);
    }
    ExtractedPage(const ExtractedPage&) = delete;
    ExtractedPage& operator=(const ExtractedPage&) = delete;

    bool ok() const { return page_ != nullptr; }
    const PageContent& page() const { return *page_; }

    std::vector<const TextRun*> texts() const { return collect<TextRun>(&PageItem::text); }
    std::vector<const Picture*> pictures() const { return collect<Picture>(&PageItem::picture); }
    std::vector<const LineSegment*> lines() const { return collect<LineSegment>(&PageItem::line); }
    std::vector<const VectorPath*> paths() const { return collect<VectorPath>(&PageItem::path); }
    std::vector<const ClipRegion*> clips() const { return collect<ClipRegion>(&PageItem::clip); }

    // The text of all runs, UTF-16 units narrowed (ASCII fixtures only).
    std::string joinedText() const {
        std::string out;
        for (const TextRun* run : texts())
            for (char16_t unit : run->text) out += static_cast<char>(unit);
        return out;
    }

private:
    template <typename T>
    std::vector<const T*> collect(const T* (PageItem::*get)() const) const {
        std::vector<const T*> out;
        if (!page_) return out;
        for (const PageItem& item : page_->items)
            if (const T* payload = (item.*get)()) out.push_back(payload);
        return out;
    }

    TempDir directory_;
    EngineDocument* document_ = nullptr;
    PageContent* page_ = nullptr;
};

// The rectangles of a ClipRegion's bytes as (left, top, right, bottom) quadruples, bound first.
inline std::vector<std::vector<std::int32_t>> clipRectangles(const ClipRegion& clip) {
    auto word = [&](std::size_t at) {
        const auto& d = clip.regionData;
        return std::int32_t(std::uint32_t(d[at]) | std::uint32_t(d[at + 1]) << 8 | std::uint32_t(d[at + 2]) << 16 |
                            std::uint32_t(d[at + 3]) << 24);
    };
    std::vector<std::vector<std::int32_t>> out;
    if (clip.regionData.size() < 32) return out;
    out.push_back({word(16), word(20), word(24), word(28)});
    const std::int32_t count = word(8);
    for (std::int32_t i = 0; i < count && 32 + 16 * std::size_t(i) + 16 <= clip.regionData.size(); ++i) {
        const std::size_t at = 32 + 16 * std::size_t(i);
        out.push_back({word(at), word(at + 4), word(at + 8), word(at + 12)});
    }
    return out;
}

}  // namespace quillmark::test
