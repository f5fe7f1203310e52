// Flowing text (Use Text Box off) in WordprocessingML: sections of columns, paragraphs and ruled
// tables as the page walk places them (companion/flow_walk.cpp).

#include <algorithm>
#include <cmath>

#include "docxwriter/docx_document.h"
#include "docxwriter/drawing_markup.h"
#include "docxwriter/style_parts.h"
#include "docxwriter/xml_text.h"
#include "drawing/text_box.h"
#include "flow/paragraph_placement.h"
#include "records/word_units.h"
#include "platform/code_page.h"

namespace quillmark::docx {
namespace {

std::string number(std::int64_t value) { return std::to_string(value); }

// The leading space lets calls be chained after an element name or another attribute. The value
// goes out unconverted, so its unit is the caller's: the start number of pages and border widths
// in eighths of a point pass through here too.
std::string twips(const char* name, std::int64_t value) {
    return std::string(" w:") + name + "=\"" + number(value) + "\"";
}

}  // namespace

// The header and footer parts a section refers to, for every (or odd) page, even pages and its
// first page.
std::string DocxDocument::runningReferences(const companion::SectionLayout& section) const {
    // Parts are looked up among those beginRunningText has recorded so far, so running text has to
    // be written before the properties of a section that shows it are built. A part that is not
    // found adds no reference.
    std::string references;
    auto reference = [&](bool footer, const char* type, companion::RunningPart part) {
        if (part == companion::RunningPart::None) return;
        // The first recorded part that agrees in both kind and pages is taken, and the search ends
        // there, so one call adds one reference at most.
        for (const RunningTextPart& running : runningParts_) {
            if (running.footer != footer || running.part != part) continue;
            references += std::string(footer ? "<w:footerReference" : "<w:headerReference") + " w:type=\"" + type +
                          "\" r:id=\"" + running.relationshipId + "\"/>";
            return;
        }
    };
    for (const bool footer : {false, true}) {
        const companion::RunningParts& parts = footer ? section.footer : section.header;
        reference(footer, "default", parts.all);
        reference(footer, "even", parts.even);
        // The first-page part goes with the titlePg element that sectionProperties writes under
        // the same condition; without that element Word ignores a reference of type first.
        if (section.titlePage) reference(footer, "first", parts.first);
    }
    return references;
}

std::string DocxDocument::sectionProperties(const companion::SectionLayout& section, bool continuous) const {
    // The children of w:sectPr have a fixed order in the schema: references, type, page size,
    // margins, page numbering, columns, title page. A new property has to be put in at its place
    // in that order, not at the end.
    std::string properties = "<w:sectPr>" + runningReferences(section);
    // Without a type a section starts on a new page, so nothing is written for the sections that
    // open one.
    if (continuous) properties += "<w:type w:val=\"continuous\"/>";
    properties += "<w:pgSz" + twips("w", section.width) + twips("h", section.height) +
                  (section.width > section.height ? " w:orient=\"landscape\"" : "") + "/>";
    properties += "<w:pgMar" + twips("top", section.marginTop) + twips("right", section.marginRight) +
                  twips("bottom", section.marginBottom) + twips("left", section.marginLeft) +
                  twips("header", section.headerDistance) + twips("footer", section.footerDistance) +
                  " w:gutter=\"0\"/>";
    // A negative value means that numbering runs on from the section before; 0 is a number to
    // start from like others.
    if (section.restartNumbering >= 0) properties += "<w:pgNumType" + twips("start", section.restartNumbering) + "/>";
    // No columns means no w:cols element, which leaves the section a single column. Otherwise
    // equalWidth is 0, so that each column's own width counts.
    if (!section.columns.empty()) {
        const std::size_t count = section.columns.size();
        properties += "<w:cols w:num=\"" + number(static_cast<std::int64_t>(count)) + "\" w:equalWidth=\"0\">";
        for (std::size_t c = 0; c < count; ++c) {
            properties += "<w:col" + twips("w", section.columns[c].width);
            // The space belongs to the gap after a column, so the last column has none: three
            // columns give two spaces.
            if (c + 1 < count) properties += twips("space", section.columns[c].space);
            properties += "/>";
        }
        properties += "</w:cols>";
    }
    if (section.titlePage) properties += "<w:titlePg/>";
    return properties + "</w:sectPr>";
}

// A part of the document's running text: its paragraphs are written as the body's, into a part of
// their own.
void DocxDocument::beginRunningText(companion::RunningKind kind, companion::RunningPart part) {
    // The paragraph held back still belongs to the body. It has to reach body_ before the body is
    // put aside, or it would become the first paragraph of the header or footer.
    flushParagraph(nullptr);
    heldBody_ = std::move(body_);
    // A string that was moved from may hold anything, so it is emptied before it collects the
    // part's paragraphs.
    body_.clear();
    inRunningText_ = true;
    RunningTextPart running;
    running.footer = kind == companion::RunningKind::Footer;
    running.part = part;
    // Headers and footers share one count: if the first part is a header and the second a footer,
    // they become header1.xml with rIdRunning1 and footer2.xml with rIdRunning2. Relationship ids
    // therefore stay apart between the two kinds.
    const std::string index = number(static_cast<std::int64_t>(runningParts_.size() + 1));
    running.relationshipId = "rIdRunning" + index;
    running.target = (running.footer ? "footer" : "header") + index + ".xml";
    runningParts_.push_back(std::move(running));
    // One part for even pages is enough to set this for the whole document, and it stays set.
    if (part == companion::RunningPart::EvenPages) evenPagesDiffer_ = true;
}

void DocxDocument::endRunningText() {
    // The part's last paragraph is still held back and goes into body_ first, which at this point
    // holds the part's own text. The part is the one beginRunningText added last; since heldBody_
    // has room for one body, parts cannot be nested.
    flushParagraph(nullptr);
    RunningTextPart& running = runningParts_.back();
    const char* root = running.footer ? "w:ftr" : "w:hdr";
    // A header or footer is an XML document of its own, so it has to declare the prefixes its
    // paragraphs use.
    running.xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<") + root +
                  " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                  "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
                  body_ + "</" + root + ">";
    body_ = std::move(heldBody_);
    inRunningText_ = false;
}

void DocxDocument::beginColumnSection(const companion::SectionLayout& section) {
    // The section is continuous, so the columns change at this place on the page instead of on a
    // new one.
    beginSection(sectionProperties(section, true));
}

void DocxDocument::spacer(std::int64_t height) {
    // A pending column break moves into the spacer, so that the empty space lies at the top of the
    // new column. It is then cleared, or the next paragraph would break the column a second time.
    writeSpacerParagraph(height, columnBreakPending_);
    columnBreakPending_ = false;
}

// A block without the structure of a flowing page (a record file of an older layout): a paragraph
// at its left edge, the first of the page below the space that puts it at its place.
void DocxDocument::flowingBlock(const WriterTextBlock& block, const WriterTextDetail* detail,
                                const companion::BlockPlacement& placed) {
    const std::string spacing =
        "<w:spacing w:line=\"" + number(placed.lineHeight) + "\" w:lineRule=\"exact\"/>";
    // The block's properties are used twice: for the paragraph marks, so that empty lines have the
    // block's format too, and for the run of a block without detail.
    std::string mark;
    appendBlockProperties(mark, block);
    // Each empty line at the start of the block becomes a paragraph of its own, with the same
    // exact line height as the text.
    for (std::size_t i = 0; i < placed.emptyLinesBefore; ++i) startParagraph(spacing + mark);
    std::string properties = "<w:spacing" + twips("before", placed.before) + twips("line", placed.lineHeight) +
                             " w:lineRule=\"exact\"/>";
    if (placed.indent > 0) properties += "<w:ind" + twips("left", placed.indent) + "/>";
    startParagraph(properties + mark);
    std::string& out = paragraph_.content;
    if (detail) {
        // The lines of the block, each in the faces and sizes of its runs, and no longer than in
        // the PDF, so that a face wider than the PDF's does not wrap a line the PDF did not wrap.
        for (std::size_t i = 0; i < detail->lines.size(); ++i) {
            // The lines are parted by line breaks, not paragraphs, so the space before and the
            // indent apply once to the whole block.
            if (i > 0) out += "<w:r><w:br/></w:r>";
            appendLine(out, *detail, detail->lines[i], LineFitting::NarrowerOnly);
        }
    } else {
        out += "<w:r>" + mark;
        // The empty lines were written as paragraphs above, so one character for each is dropped
        // from the front of the text. Their count must not exceed the text's length, since substr
        // throws beyond it.
        appendRunText(out, codePageToUtf8(drawing::withoutGapSpace(
                               std::string_view(block.text).substr(placed.emptyLinesBefore))));
        out += "</w:r>";
    }
}

// A line of the PDF, fitted as the walk says.
void DocxDocument::writeFlowingLine(std::string& out, const WriterTextDetail& detail, const WriterTextLine& line,
                                    bool cutHyphen, const faces::FlowingLineFit& fit, const companion::TextLook& style,
                                    const companion::PageNumberField* pageNumber) {
    // The same fitting goes into the runs of all the line's spans. Letter spacing is written only
    // where it widens, and a scale of 100 percent is left out. Spacing comes before w:w because
    // the schema orders them so.
    std::string fitting;
    if (fit.spacingTwips > 0) fitting += "<w:spacing w:val=\"" + number(fit.spacingTwips) + "\"/>";
    if (fit.scalePercent != 100) fitting += "<w:w w:val=\"" + number(fit.scalePercent) + "\"/>";
    const WriterTextLine printed = cutHyphen ? flow::withoutFinalHyphen(line) : line;
    // The bookmarks are asked for with the line as it was passed in, not with the copy that may
    // have lost its hyphen.
    if (anchors_) appendBookmarks(out, anchors_->bookmarksAt(line));
    const companion::LinkTarget* link = nullptr;
    for (std::size_t i = 0; i < printed.spans.size(); ++i) {
        const WriterTextSpan& span = printed.spans[i];
        // The link is switched before the run is opened, because a hyperlink element encloses runs
        // and cannot stand inside one.
        switchLink(out, link, &span);
        out += "<w:r>";
        appendSpanProperties(out, detail, span, style, fitting);
        // The number becomes a field only if it lies wholly inside the span; this also keeps the
        // substr calls below in range. Otherwise the span is written as plain text. In "Page 7 of
        // 9", with offset 5 and length 1, the runs hold "Page ", the field with "7" as its result,
        // and " of 9".
        if (pageNumber && pageNumber->span == i && pageNumber->offset + pageNumber->length <= span.text.size()) {
            // The page's number as a field, its result this page's.
            std::string properties;
            appendSpanProperties(properties, detail, span, style, fitting);
            std::string instruction;
            appendXmlText(instruction, " " + companion::pageFieldInstruction(pageNumber->style) + " ");
            // A field is spread over several runs, and each needs the span's properties again.
            // This string closes the current run and opens the next; its last use leaves a run
            // open for the text after the number, which the end of the loop closes.
            const std::string open = "</w:r><w:r>" + properties;
            appendRunText(out, std::string_view(span.text).substr(0, pageNumber->offset));
            out += open + "<w:fldChar w:fldCharType=\"begin\"/>" + open + "<w:instrText xml:space=\"preserve\">" +
                   instruction + "</w:instrText>" + open + "<w:fldChar w:fldCharType=\"separate\"/>" + open;
            appendRunText(out, std::string_view(span.text).substr(pageNumber->offset, pageNumber->length));
            out += open + "<w:fldChar w:fldCharType=\"end\"/>" + open;
            appendRunText(out, std::string_view(span.text).substr(pageNumber->offset + pageNumber->length));
        } else {
            appendRunText(out, span.text);
        }
        // The word split across the line end is whole; an optional hyphen lets it break where the
        // PDF breaks it, so the lines after it keep their words.
        if (cutHyphen && i + 1 == printed.spans.size()) out += "<w:softHyphen/>";
        out += "</w:r>";
    }
    // A link still open ends with the line. One that goes on in the next line is opened there
    // anew, since that call starts with no link open.
    switchLink(out, link, nullptr);
}

void DocxDocument::paragraph(const companion::PlacedParagraph& paragraph) {
    const flow::ParagraphPlacement& placed = *paragraph.placement;
    const companion::TextLook& style = *paragraph.look;
    // The properties are put together in the order the schema gives the children of w:pPr: style,
    // numbering, tabs, spacing, indents, alignment, outline level and last the format of the
    // paragraph mark.
    std::string properties;
    if (paragraph.style != companion::ParagraphStyle::Normal) {
        properties += std::string("<w:pStyle w:val=\"") + companion::styleName(paragraph.style).id + "\"/>";
    }
    if (paragraph.listItem) {
        properties += "<w:numPr><w:ilvl w:val=\"" + number(paragraph.listItem->level) + "\"/><w:numId w:val=\"" +
                      number(numberingId(paragraph.listItem->list)) + "\"/></w:numPr>";
    }
    if (!placed.tabStops.empty()) {
        properties += "<w:tabs>";
        for (std::int64_t stop : placed.tabStops) properties += "<w:tab w:val=\"left\"" + twips("pos", stop) + "/>";
        properties += "</w:tabs>";
    }
    // The space after is written as 0 so that a style cannot add its own; the distance between
    // paragraphs comes from the space before alone.
    properties += "<w:spacing" + twips("before", placed.before) + " w:after=\"0\"" + twips("line", placed.spacing) +
                  " w:lineRule=\"exact\"/>";
    // WordprocessingML has no negative first-line indent, so one is written as a hanging indent of
    // the opposite sign: -360 becomes hanging 360.
    properties += "<w:ind" + twips("left", placed.leftIndent) + twips("right", placed.rightIndent) +
                  (placed.firstIndent < 0 ? twips("hanging", -placed.firstIndent) : twips("firstLine", placed.firstIndent)) +
                  "/>";
    properties += placed.alignment == flow::Alignment::Justified ? "<w:jc w:val=\"both\"/>"
                  : placed.alignment == flow::Alignment::Centre  ? "<w:jc w:val=\"center\"/>"
                  : placed.alignment == flow::Alignment::Right   ? "<w:jc w:val=\"right\"/>"
                                                                 : "<w:jc w:val=\"left\"/>";
    // A negative level means the paragraph is not in the outline; 0 is the highest level.
    if (paragraph.outlineLevel >= 0) properties += "<w:outlineLvl w:val=\"" + number(paragraph.outlineLevel) + "\"/>";
    // The paragraph mark in the format of its first run.
    appendSpanProperties(properties, *paragraph.leadDetail, *paragraph.leadSpan, style, {});
    startParagraph(std::move(properties));
    std::string& out = paragraph_.content;
    // The break is the paragraph's first run, so that all its text stands in the new column. It
    // has to come after startParagraph, which opens the paragraph whose content this is.
    if (columnBreakPending_) out += "<w:r><w:br w:type=\"column\"/></w:r>";
    columnBreakPending_ = false;
    for (std::size_t i = 0; i < placed.pieces.size(); ++i) {
        const flow::PlacedPiece& piece = placed.pieces[i];
        if (piece.tabBefore) out += "<w:r><w:tab/></w:r>";
        // The fits run parallel to the pieces, one for each. The page number is passed on only
        // with the piece that holds it, as its span index counts within that piece.
        writeFlowingLine(out, *piece.piece->detail, *piece.piece->line, piece.cutHyphen, paragraph.fits[i], style,
                         paragraph.pageNumber && paragraph.pageNumber->piece == i ? paragraph.pageNumber : nullptr);
        // Without xml:space a reader may drop a text that is nothing but a space, and the words of
        // two pieces would run together.
        if (piece.spaceAfter) out += "<w:r><w:t xml:space=\"preserve\"> </w:t></w:r>";
    }
}

// A table with the grid's columns and fixed cell margins; a cell's text is placed inside them.
void DocxDocument::beginTable(const companion::TableLayout& table) {
    // The paragraph before the table is written out first, or it would end up inside the table's
    // markup.
    flushParagraph(nullptr);
    lastWasTable_ = true;
    table_ = table;
    const flow::RuledTable& grid = *table.grid;
    // Border widths in eighths of a point, a quarter point at least.
    borderEighths_ = std::max<std::int64_t>(std::llround(static_cast<double>(table.ruleWidth) * 0.4), 2);
    borderColour_.clear();
    appendHexColour(borderColour_, grid.ruleColour & 0x00FFFFFF);
    const std::string margin = number(table.cellMargin);
    const std::int64_t tableLeft = unitsToTwips(grid.columnEdges.front());
    // The table's indent counts from the left margin: with the table at 1800 twips and the margin
    // at 1440 it is 360. The fixed layout keeps the grid's widths, whatever the cells hold.
    body_ += "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblInd" + twips("w", tableLeft - table.marginLeft) +
             " w:type=\"dxa\"/><w:tblLayout w:type=\"fixed\"/><w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/>"
             "<w:left w:w=\"" + margin + "\" w:type=\"dxa\"/><w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"" +
             margin + "\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:tblGrid>";
    for (std::size_t c = 0; c < grid.columns(); ++c) {
        // The edges are converted first and then subtracted, so rounding does not add up across
        // the table. There must be one edge more than there are columns.
        body_ += "<w:gridCol" +
                 twips("w", unitsToTwips(grid.columnEdges[c + 1]) - unitsToTwips(grid.columnEdges[c])) + "/>";
    }
    body_ += "</w:tblGrid>";
}

void DocxDocument::beginRow(std::size_t row, std::int64_t height) {
    // The height is a minimum, so a row grows where its text needs more room instead of cutting it
    // off.
    body_ += "<w:tr><w:trPr><w:trHeight" + twips("val", height) + " w:hRule=\"atLeast\"/>";
    // Header rows are the first rows of the table; Word repeats them at the top of each page the
    // table runs on to.
    if (row < table_.headerRows) body_ += "<w:tblHeader/>";
    body_ += "</w:trPr>";
}

// A cell as wide as in the PDF, with the borders the PDF rules; a merged cell spans its columns
// (gridSpan) and its rows (vMerge).
void DocxDocument::beginCell(std::size_t row, std::size_t column) {
    const flow::RuledTable& grid = *table_.grid;
    const flow::CellMerge& merge = table_.merge(row, column);
    // A span of 0 counts as 1. A cell at column 1 with a span of 3 ends in column 3, and its right
    // side is edge 4.
    const std::size_t last = column + std::max<std::size_t>(merge.span, 1) - 1;
    auto border = [&](const char* side) {
        return std::string("<w:") + side + " w:val=\"single\"" + twips("sz", borderEighths_) +
               " w:space=\"0\" w:color=\"" + borderColour_ + "\"/>";
    };
    const std::int64_t cellLeft = unitsToTwips(grid.columnEdges[column]);
    const std::int64_t cellRight = unitsToTwips(grid.columnEdges[last + 1]);
    body_ += "<w:tc><w:tcPr><w:tcW" + twips("w", cellRight - cellLeft) + " w:type=\"dxa\"/>";
    if (merge.span > 1) body_ += "<w:gridSpan w:val=\"" + number(static_cast<std::int64_t>(merge.span)) + "\"/>";
    // The cell that starts a vertical merge says restart; one without a value continues the merge
    // above it. Continued cells are still written, because each row has to fill the grid.
    if (merge.vertical == flow::VerticalMerge::Starts) body_ += "<w:vMerge w:val=\"restart\"/>";
    if (merge.vertical == flow::VerticalMerge::Continues) body_ += "<w:vMerge/>";
    body_ += "<w:tcBorders>";
    body_ += grid.cell(row, column).top ? border("top") : "<w:top w:val=\"nil\"/>";
    body_ += grid.cell(row, column).left ? border("left") : "<w:left w:val=\"nil\"/>";
    body_ += grid.cell(row, column).bottom ? border("bottom") : "<w:bottom w:val=\"nil\"/>";
    // The right border is taken from the last column the cell spans, where its outer edge lies;
    // the other three come from its first column.
    body_ += grid.cell(row, last).right ? border("right") : "<w:right w:val=\"nil\"/>";
    body_ += "</w:tcBorders></w:tcPr>";
}

// A cell must hold at least one paragraph to be valid, so an empty one gets a paragraph of the
// least height, which does not stretch the row.
void DocxDocument::emptyCell() { writeSpacerParagraph(companion::kLeastLineTwips); }

// A cell's paragraphs end in it.
void DocxDocument::endCell() {
    flushParagraph(nullptr);
    body_ += "</w:tc>";
}

void DocxDocument::endRow() {
    body_ += "</w:tr>";
    // The body may be handed on between rows, so that a long table does not have to be held whole.
    // Text already in body_ can be gone after this and must not be changed later.
    flushBodyIfLarge();
}

void DocxDocument::endTable() {
    body_ += "</w:tbl>";
    lastWasTable_ = true;
}

}  // namespace quillmark::docx
