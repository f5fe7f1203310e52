#pragma once
// Small hand-built pages for the layout tests: glyphs placed like a PDF core would draw them.

#include <string>
#include <string_view>
#include <vector>

#include "settings/convert_settings.h"
#include "extract/page_content.h"
#include "layout/page_layout.h"
#include "records/writer_model.h"

namespace quillmark::test {

// One drawn character: Arial 10, advance 6, black, upright.
inline TextRun glyph(std::u16string text, int x, int y, int fontSize = 10, int advance = 6) {
    TextRun run;
    run.x = x;
    run.y = y;
    run.length = static_cast<int>(text.size());
    run.text = std::move(text);
    run.faceName = "Arial";
    run.advance = advance;
    run.fontSize = fontSize;
    return run;
}

// A word drawn one character at a time, each `advance` right of the one before.
inline std::vector<TextRun> word(std::u16string_view text, int x, int y, int fontSize = 10, int advance = 6) {
    std::vector<TextRun> runs;
    for (char16_t unit : text) {
        runs.push_back(glyph(std::u16string(1, unit), x, y, fontSize, advance));
        x += advance;
    }
    return runs;
}

inline std::vector<TextRun> join(std::initializer_list<std::vector<TextRun>> parts) {
    std::vector<TextRun> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

template <typename Change>
TextRun changed(TextRun run, Change change) {
    change(run);
    return run;
}

// A 600 x 800 page whose items start with the whole-page clip region, as every extracted page does.
inline PageContent pageOf(const std::vector<TextRun>& runs) {
    PageContent content;
    content.pageWidth = 600;
    content.pageHeight = 800;
    content.pageNumber = 1;
    content.pageCount = 1;
    content.resolution = 72;
    content.items.push_back(makeClipItem({}));
    for (const TextRun& run : runs) content.items.push_back(makeTextItem(run));
    return content;
}

inline std::vector<std::string> recordTexts(const WriterPage& page) {
    std::vector<std::string> texts;
    for (const WriterRecord& record : page.records) {
        if (record.kind == kWriterTextBlock) texts.push_back(record.textBlock()->text);
    }
    return texts;
}

}  // namespace quillmark::test
