// Running text (flow/running_text.h) as the headers and footers of the document's sections. It is
// decided once, from the first pass over the record file, and written before the first page: each
// part a paragraph placed where the PDF has the line, its page number a field. A page that shows a
// header has its body below it: the section's top margin lies at the header's foot, its header
// distance at the header's top; a footer likewise at the page's foot, and the body's last lines
// keep above it. A page of a document with running text that shows none has the empty part, of the
// least height, within a small margin. The running text is set in one pair of margins, the extent of every page's text,
// which the sections of the pages that show it take on: the walk places the body's paragraphs and
// tables from the margins, so they stay where they are.

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "companion/page_walk.h"
#include "records/word_units.h"

namespace quillmark::companion {
namespace {

// The margin of a page that shows the document's empty header or footer: the office suite gives
// an empty one a little more than its line, and with this margin the body starts (and ends) at the
// same place in either word processor.
constexpr std::int64_t kEmptyPartMarginTwips = 80;

}  // namespace

std::string pageFieldInstruction(flow::NumberStyle style) {
    switch (style) {
    case flow::NumberStyle::LowerRoman: return "PAGE \\* roman";
    case flow::NumberStyle::UpperRoman: return "PAGE \\* ROMAN";
    case flow::NumberStyle::Arabic: break;
    }
    return "PAGE";
}

// The page's rows that may be running text, whether its body leaves them room, and the extent of
// its text (its body's, where it has rows that may be running text), which the running text's
// margins hold.
void PageWalk::noteRunningRows(const WriterPage& page) {
    ++notedPages_;
    const std::vector<flow::FlowLine> rows = flow::textRows(page);
    float left = rows.empty() ? 0 : rows.front().left, right = 0;
    for (const flow::FlowLine& row : rows) {
        left = std::min(left, row.left);
        right = std::max(right, row.right);
    }
    std::vector<flow::RunningRow> found = flow::runningRowsOf(page, rows, notedPages_);
    if (!found.empty()) {
        std::vector<std::size_t> blocks;
        for (const flow::RunningRow& row : found) blocks.insert(blocks.end(), row.blocks.begin(), row.blocks.end());
        std::sort(blocks.begin(), blocks.end());
        const flow::PageStructure structure = flow::buildPageStructure(page, blocks);
        for (flow::RunningRow& row : found) row.fits = flow::bodyLeavesRoom(row, structure);
        if (!structure.bands.empty()) {
            left = std::min(left, structure.textLeft);
            right = std::max(right, structure.textRight);
        }
    }
    if (!rows.empty()) {
        rowsLeft_ = extentNoted_ ? std::min(rowsLeft_, left) : left;
        rowsRight_ = extentNoted_ ? std::max(rowsRight_, right) : right;
        extentNoted_ = true;
    }
    for (flow::RunningRow& row : found) runningRows_.push_back(std::move(row));
}

// The document's parts: for each kind it has, the part of every (or odd) page, of even pages where
// they differ, and the empty one.
void PageWalk::writeRunningText(PageSink& sink) {
    runningWritten_ = true;
    running_ = flow::decideRunningText(runningRows_, notedPages_);
    runningRows_.clear();
    runningRows_.shrink_to_fit();
    if (!running_.any() && !running_.evenPagesDiffer()) return;
    const flow::RunningText& some = running_.head ? *running_.head : running_.foot ? *running_.foot
                                  : running_.evenHead                  ? *running_.evenHead
                                                                       : *running_.evenFoot;
    runningWidth_ = pageTwips(static_cast<std::int32_t>(some.model.pageWidth));
    flow::PageStructure extent;
    extent.textLeft = rowsLeft_;
    extent.textRight = rowsRight_;
    runningMargins_ = flow::flowMargins(extent, runningWidth_);
    auto place = [&](RunningKind kind, RunningPart part, const flow::RunningText& text) {
        const flow::RunningRow& model = text.model;
        const std::int64_t top = std::max<std::int64_t>(unitsToTwips(model.baseline - flow::kRunningTextAbove * model.size), 0);
        return RunningPlacement{top, writeRunningPart(sink, kind, part, text, top)};
    };
    if (running_.head) head_ = place(RunningKind::Header, RunningPart::AllPages, *running_.head);
    if (running_.evenHead) evenHead_ = place(RunningKind::Header, RunningPart::EvenPages, *running_.evenHead);
    if (running_.foot) foot_ = place(RunningKind::Footer, RunningPart::AllPages, *running_.foot);
    if (running_.evenFoot) evenFoot_ = place(RunningKind::Footer, RunningPart::EvenPages, *running_.evenFoot);
    for (RunningKind kind : {RunningKind::Header, RunningKind::Footer}) {
        const bool has = kind == RunningKind::Header ? running_.head || running_.evenHead : running_.foot || running_.evenFoot;
        if (!has) continue;
        sink.beginRunningText(kind, RunningPart::Empty);
        sink.spacer(kLeastLineTwips);
        sink.endRunningText();
    }
}

// One part: its line as a paragraph of the margins the running text is set in, below `cursor`;
// returns where it ends.
std::int64_t PageWalk::writeRunningPart(PageSink& sink, RunningKind kind, RunningPart part,
                                        const flow::RunningText& text, std::int64_t cursor) {
    const std::int64_t left = runningMargins_.left;
    const std::int64_t right = runningWidth_ - runningMargins_.right;
    const std::vector<flow::FlowLine> lines{text.model.line()};
    const std::vector<flow::FlowParagraph> paragraphs =
        flow::paragraphsOf(lines, static_cast<float>(static_cast<double>(left) / kTwipsPerUnit),
                           static_cast<float>(static_cast<double>(right) / kTwipsPerUnit));
    std::optional<PageNumberField> field;
    if (text.pageNumber) {
        const flow::RowNumber& number = text.model.numbers[*text.pageNumber];
        field = PageNumberField{number.piece, number.span, number.offset, number.length, number.style};
    }
    const RunningParagraph running{kind == RunningKind::Header ? ParagraphStyle::Header : ParagraphStyle::Footer,
                                   field ? &*field : nullptr};
    sink.beginRunningText(kind, part);
    const std::int64_t pageHeight = pageHeight_;
    pageHeight_ = 0;  // the part is as high as its line
    std::int64_t end = cursor;
    for (std::size_t p = 0; p < paragraphs.size(); ++p) {
        end = writeFlowParagraph(sink, paragraphs[p], left, right, end, p + 1 < paragraphs.size() ? &paragraphs[p + 1] : nullptr,
                                 false, false, &running);
    }
    pageHeight_ = pageHeight;
    sink.endRunningText();
    return end;
}

PageWalk::PageRunning PageWalk::runningOfPage(const WriterPage& page) const {
    PageRunning out;
    if (!running_.any() && !running_.evenPagesDiffer()) return out;
    const bool even = pageNumber_ % 2 == 0;
    const flow::RunningText* head = even && running_.evenHead ? &*running_.evenHead : running_.head ? &*running_.head : nullptr;
    const flow::RunningText* foot = even && running_.evenFoot ? &*running_.evenFoot : running_.foot ? &*running_.foot : nullptr;
    for (flow::RunningRow& row : flow::runningRowsOf(page, flow::textRows(page), pageNumber_)) {
        const flow::RunningText* text = row.place == flow::RunningPlace::Head ? head : foot;
        if (!text || !flow::matchesRunningText(*text, row)) continue;
        (row.place == flow::RunningPlace::Head ? out.header : out.footer) = true;
        (row.place == flow::RunningPlace::Head ? out.headBlocks : out.footBlocks) = row.blocks;
        if (!out.number) out.number = flow::pageNumberOf(*text, row);
        out.rows.push_back(std::move(row));
    }
    return out;
}

void PageWalk::fitRunningToBody(PageRunning& running, const flow::PageStructure& structure, std::int64_t width) const {
    // The running text's paragraphs are set in its margins, which must hold the page's text.
    const flow::FlowMargins own = flow::flowMargins(structure, width);
    if (std::llabs(width - runningWidth_) > width / 100 || own.left < runningMargins_.left ||
        own.right < runningMargins_.right) {
        running = PageRunning{};
        return;
    }
    for (const flow::RunningRow& row : running.rows) {
        if (flow::bodyLeavesRoom(row, structure)) continue;
        (row.place == flow::RunningPlace::Head ? running.header : running.footer) = false;
    }
    if (!running.header) running.headBlocks.clear();
    if (!running.footer) running.footBlocks.clear();
    if (!running.header && !running.footer) running = PageRunning{};
}

void PageWalk::setRunningSection(const PageRunning& running, std::int64_t width, std::int64_t height) {
    runningSection_ = SectionLayout{};
    marginsOverride_.reset();
    bodyBottom_ = height;
    ++countedPage_;
    const bool hasHead = running_.head || running_.evenHead;
    const bool hasFoot = running_.foot || running_.evenFoot;
    if (!hasHead && !hasFoot) return;
    const bool even = pageNumber_ % 2 == 0;
    const bool evenPages = running_.evenPagesDiffer();
    const bool titlePage = pageNumber_ == 1 && ((hasHead && !running.header) || (hasFoot && !running.footer));
    auto partsOf = [&](bool has, bool hasEven, bool shows) {
        RunningParts parts;
        if (!has) return parts;
        parts.all = shows ? RunningPart::AllPages : RunningPart::Empty;
        if (evenPages) parts.even = !shows ? RunningPart::Empty : hasEven ? RunningPart::EvenPages : RunningPart::AllPages;
        if (titlePage) parts.first = parts.all;
        return parts;
    };
    runningSection_.header = partsOf(hasHead, running_.evenHead.has_value(), running.header);
    runningSection_.footer = partsOf(hasFoot, running_.evenFoot.has_value(), running.footer);
    runningSection_.titlePage = titlePage;
    if (hasHead) {
        const RunningPlacement& head = even && running_.evenHead ? evenHead_ : head_;
        runningSection_.marginTop = running.header ? head.bottom : kEmptyPartMarginTwips;
        runningSection_.headerDistance = running.header ? head.top : 0;
    }
    if (hasFoot) {
        const RunningPlacement& foot = even && running_.evenFoot ? evenFoot_ : foot_;
        runningSection_.marginBottom = running.footer ? std::max<std::int64_t>(height - foot.top, 0) : kEmptyPartMarginTwips;
        runningSection_.footerDistance = running.footer ? std::max<std::int64_t>(height - foot.bottom, 0) : 0;
        bodyBottom_ = height - runningSection_.marginBottom;
    }
    if (running.number && *running.number >= 0 && *running.number != countedPage_) {
        runningSection_.restartNumbering = *running.number;
        countedPage_ = *running.number;
    }
    if (running.header || running.footer) {
        marginsOverride_ = runningMargins_;
    }
}

}  // namespace quillmark::companion
