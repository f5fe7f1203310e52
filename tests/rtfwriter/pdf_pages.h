#pragma once
// A generated PDF extracted and laid out page by page, as a conversion does, into the chain of
// writer pages the companion writer takes.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "extract/engine.h"
#include "layout/page_layout.h"
#include "records/writer_units.h"
#include "settings/convert_settings.h"

namespace quillmark::test {

inline std::unique_ptr<WriterPage> layOutPdf(const std::string& pdfPath, const ConvertSettings& settings) {
    EngineDocument* document = engineOpenDocument(pdfPath.c_str(), "", "", 72);
    EXPECT_NE(document, nullptr);
    if (!document) return nullptr;
    std::unique_ptr<WriterPage> first;
    WriterPage* last = nullptr;
    for (int number = 1; number <= engineGetPageCount(document); ++number) {
        auto page = std::make_unique<WriterPage>();
        PageContent* content = engineExtractPage(document, number);
        EXPECT_NE(content, nullptr);
        if (content) {
            layoutPage(*page, *content, zoomScaleFromPageZoom(settings.pageZoom), settings);
            engineFreePage(content);
        }
        WriterPage* added = page.get();
        if (last) last->next = std::move(page);
        else first = std::move(page);
        last = added;
    }
    engineCloseDocument(document);
    return first;
}

}  // namespace quillmark::test
