// Flowing text (Use Text Box off) in RTF: sections of columns, paragraphs and ruled tables as the
// page walk places them (companion/flow_walk.cpp).

#include <algorithm>

#include "faces/line_fit.h"
#include "flow/paragraph_placement.h"
#include "rtfwriter/rtf_document.h"
#include "records/word_units.h"

namespace quillmark::rtf {
namespace {

std::string number(std::int64_t value) { return std::to_string(value); }

}  // namespace

std::string RtfDocument::sectionHead(const companion::SectionLayout& section) const {
    std::string head = "\\sectd\\pgwsxn" + number(section.width) + "\\pghsxn" + number(section.height);
    head += "\\marglsxn" + number(section.marginLeft) + "\\margrsxn" + number(section.marginRight) + "\\margtsxn" +
            number(section.marginTop) + "\\margbsxn" + number(section.marginBottom) + "\\headery" +
            number(section.headerDistance) + "\\footery" + number(section.footerDistance);
    if (section.titlePage) head += "\\titlepg";
    if (section.restartNumbering >= 0) head += "\\pgnrestart\\pgnstarts" + number(section.restartNumbering);
    if (!section.columns.empty()) {
        const std::size_t count = section.columns.size();
        head += "\\cols" + number(static_cast<std::int64_t>(count));
        for (std::size_t c = 0; c < count; ++c) {
            head += "\\colno" + number(static_cast<std::int64_t>(c + 1)) + "\\colw" + number(section.columns[c].width);
            if (c + 1 < count) head += "\\colsr" + number(section.columns[c].space);
        }
    }
    return head;
}

void RtfDocument::beginColumnSection(const companion::SectionLayout& section) {
    buffer_ += "\\sect" + sectionHead(section) + "\\sbknone" + runningGroups(section) + "\n";
}

// The running text of the document, written into each section that shows it: a part's
// paragraphs are held until then.
void RtfDocument::beginRunningText(companion::RunningKind kind, companion::RunningPart part) {
    heldBuffer_ = std::move(buffer_);
    buffer_.clear();
    runningPart_ = std::pair{kind, part};
    if (part == companion::RunningPart::EvenPages) evenPagesDiffer_ = true;
}

void RtfDocument::endRunningText() {
    runningParts_[*runningPart_] = std::move(buffer_);
    runningPart_.reset();
    buffer_ = std::move(heldBuffer_);
    // Odd and even pages have running text of their own: the document's pages face each other.
    if (evenPagesDiffer_ && buffer_.find("\\facingp") == std::string::npos) buffer_ += "\\facingp\n";
}

// The header and footer groups of a section: for every page (\\header), or odd and even pages
// (\\headerr, \\headerl) where they differ, and the first page where the section says so.
std::string RtfDocument::runningGroups(const companion::SectionLayout& section) const {
    std::string groups;
    auto group = [&](const char* keyword, companion::RunningKind kind, companion::RunningPart part) {
        if (part == companion::RunningPart::None) return;
        const auto found = runningParts_.find({kind, part});
        if (found == runningParts_.end()) return;
        groups += std::string("{") + keyword + "\n" + found->second + "}";
    };
    for (const companion::RunningKind kind : {companion::RunningKind::Header, companion::RunningKind::Footer}) {
        const bool header = kind == companion::RunningKind::Header;
        const companion::RunningParts& parts = header ? section.header : section.footer;
        if (evenPagesDiffer_) {
            group(header ? "\\headerr" : "\\footerr", kind, parts.all);
            group(header ? "\\headerl" : "\\footerl", kind, parts.even);
        } else {
            group(header ? "\\header" : "\\footer", kind, parts.all);
        }
        if (section.titlePage) group(header ? "\\headerf" : "\\footerf", kind, parts.first);
    }
    return groups;
}

void RtfDocument::columnBreak() { buffer_ += "\\column "; }

void RtfDocument::spacer(std::int64_t height) {
    buffer_ += "\\pard\\plain\\sl-" + number(height) + "\\slmult0\\fs2\\par\n";
}

// A line of the PDF, fitted as the walk says.
void RtfDocument::writeFlowingLine(const WriterTextDetail& detail, const WriterTextLine& line, bool cutHyphen,
                                   const faces::FlowingLineFit& fit, const companion::TextLook& current,
                                   const companion::PageNumberField* pageNumber) {
    std::string fitting;
    if (fit.scalePercent != 100) fitting += "\\charscalex" + number(fit.scalePercent);
    if (fit.spacingTwips > 0) fitting += "\\expndtw" + number(fit.spacingTwips);
    const WriterTextLine printed = cutHyphen ? flow::withoutFinalHyphen(line) : line;
    if (anchors_) appendBookmarks(anchors_->bookmarksAt(line));
    const companion::LinkTarget* link = nullptr;
    for (std::size_t i = 0; i < printed.spans.size(); ++i) {
        const WriterTextSpan& span = printed.spans[i];
        switchLink(link, &span);
        const std::string opening = runOpening(fitting, spanFormat(detail, span, &current));
        buffer_ += opening;
        if (pageNumber && pageNumber->span == i && pageNumber->offset + pageNumber->length <= span.text.size()) {
            // The page's number as a field, its result this page's.
            text_.appendUtf8(span.text.substr(0, pageNumber->offset), buffer_);
            buffer_ += "{\\field{\\*\\fldinst ";
            for (char c : companion::pageFieldInstruction(pageNumber->style)) {
                if (c == '\\') buffer_ += '\\';
                buffer_ += c;
            }
            buffer_ += "}{\\fldrslt" + opening;
            text_.appendUtf8(span.text.substr(pageNumber->offset, pageNumber->length), buffer_);
            buffer_ += "}}}";
            text_.appendUtf8(span.text.substr(pageNumber->offset + pageNumber->length), buffer_);
        } else {
            text_.appendUtf8(span.text, buffer_);
        }
        // The word split across the line end is whole; an optional hyphen lets it break where
        // the PDF breaks it, so the lines after it keep their words.
        if (cutHyphen && i + 1 == printed.spans.size()) buffer_ += "\\-";
        buffer_ += "}";
    }
    switchLink(link, nullptr);
}

void RtfDocument::paragraph(const companion::PlacedParagraph& paragraph) {
    const flow::ParagraphPlacement& placed = *paragraph.placement;
    const char* align = placed.alignment == flow::Alignment::Justified ? "\\qj"
                        : placed.alignment == flow::Alignment::Centre  ? "\\qc"
                        : placed.alignment == flow::Alignment::Right   ? "\\qr"
                                                                       : "\\ql";
    buffer_ += paragraph.inCell ? "\\pard\\plain\\intbl\\nowidctlpar" : "\\pard\\plain\\nowidctlpar";
    if (paragraph.style != companion::ParagraphStyle::Normal) buffer_ += "\\s" + number(styleNumber(paragraph.style));
    // The outline's own level where it has one (deeper than the headings go), else the heading's.
    const int outlineLevel = paragraph.outlineLevel >= 0 ? paragraph.outlineLevel : paragraph.headingLevel - 1;
    if (outlineLevel >= 0) buffer_ += "\\outlinelevel" + number(outlineLevel);
    if (paragraph.listItem) {
        buffer_ += "\\ls" + number(static_cast<std::int64_t>(paragraph.listItem->list) + 1) + "\\ilvl" +
                   number(paragraph.listItem->level);
    }
    buffer_ += align;
    buffer_ += "\\li" + number(placed.leftIndent) + "\\ri" + number(placed.rightIndent) + "\\fi" +
               number(placed.firstIndent) + "\\sb" + number(placed.before) + "\\sa0\\sl-" + number(placed.spacing) +
               "\\slmult0";
    for (std::int64_t stop : placed.tabStops) buffer_ += "\\tx" + number(stop);
    // The paragraph's character format: its style's, as a paragraph of a style states it, then
    // where its first run differs (the paragraph mark, and the spaces and tabs between its runs).
    // Each run says how it differs from that.
    const companion::TextLook& style = *paragraph.look;
    const companion::TextLook lead = companion::runLookOf(*paragraph.leadDetail, *paragraph.leadSpan);
    buffer_ += lookFormat(style, {true, true, true, style.bold, style.italic}) +
               lookFormat(lead, companion::differenceOf(style, lead)) + " ";
    if (paragraph.listItem) {
        // The marker for readers that do not know lists; those that do leave it out.
        buffer_ += "{\\listtext ";
        text_.appendUtf8(paragraph.listMarker, buffer_);
        buffer_ += "\\tab}";
    }
    for (std::size_t i = 0; i < placed.pieces.size(); ++i) {
        const flow::PlacedPiece& piece = placed.pieces[i];
        if (piece.tabBefore) buffer_ += "\\tab ";
        writeFlowingLine(*piece.piece->detail, *piece.piece->line, piece.cutHyphen, paragraph.fits[i], lead,
                         paragraph.pageNumber && paragraph.pageNumber->piece == i ? paragraph.pageNumber : nullptr);
        if (piece.spaceAfter) buffer_ += " ";
    }
    buffer_ += paragraph.endsCell ? "\\cell\n" : "\\par\n";
    flushBufferIfLarge();
}

void RtfDocument::beginTable(const companion::TableLayout& table) {
    table_ = table;
    tablePen_ = "\\brdrs\\brdrw" + number(table.ruleWidth);
    auto colour = colours_.find(table.grid->ruleColour & 0x00FFFFFF);
    if (colour != colours_.end()) tablePen_ += "\\brdrcf" + number(colour->second);
}

// A row's definition comes before its cells: its height and every cell's borders and right edge; a
// merged cell is its first cell and the cells it covers (\clmgf, \clmrg; down the table \clvmgf,
// \clvmrg).
void RtfDocument::beginRow(std::size_t row, std::int64_t height) {
    const flow::RuledTable& grid = *table_.grid;
    const std::string padding = number(table_.cellMargin);
    buffer_ += "\\trowd\\trgaph0\\trleft" + number(unitsToTwips(grid.columnEdges.front()) - table_.marginLeft) +
               "\\trrh" + number(height) + "\\trpaddl" + padding + "\\trpaddr" + padding +
               "\\trpaddt0\\trpaddb0\\trpaddfl3\\trpaddfr3\\trpaddft3\\trpaddfb3";
    if (row < table_.headerRows) buffer_ += "\\trhdr";
    for (std::size_t c = 0; c < grid.columns(); ++c) {
        const flow::CellMerge& merge = table_.merge(row, c);
        if (merge.span > 1) buffer_ += "\\clmgf";
        if (merge.span == 0) buffer_ += "\\clmrg";
        if (merge.vertical == flow::VerticalMerge::Starts) buffer_ += "\\clvmgf";
        if (merge.vertical == flow::VerticalMerge::Continues) buffer_ += "\\clvmrg";
        const flow::TableCellBorders& borders = grid.cell(row, c);
        if (borders.top) buffer_ += "\\clbrdrt" + tablePen_;
        if (borders.left) buffer_ += "\\clbrdrl" + tablePen_;
        if (borders.bottom) buffer_ += "\\clbrdrb" + tablePen_;
        if (borders.right) buffer_ += "\\clbrdrr" + tablePen_;
        buffer_ += "\\cellx" + number(unitsToTwips(grid.columnEdges[c + 1]) - table_.marginLeft);
    }
    buffer_ += "\n";
}

void RtfDocument::beginCell(std::size_t row, std::size_t column) { coveredCells_ = table_.merge(row, column).span - 1; }

// The cells a merged cell covers in its row follow it, empty.
void RtfDocument::endCell() {
    for (; coveredCells_ > 0; --coveredCells_) buffer_ += "\\pard\\plain\\intbl\\fs2\\cell\n";
}

void RtfDocument::emptyCell() {
    buffer_ += "\\pard\\plain\\intbl\\sl-" + number(companion::kLeastLineTwips) + "\\slmult0\\fs2\\cell\n";
}

void RtfDocument::endRow() {
    buffer_ += "\\row\n";
    flushBufferIfLarge();
}

}  // namespace quillmark::rtf
