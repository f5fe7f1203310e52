#include "companion/page_walk.h"

#include <algorithm>
#include <map>
#include <optional>

#include "drawing/picture_frame.h"
#include "drawing/text_box.h"
#include "records/png_encoder.h"
#include "records/word_units.h"

namespace quillmark::companion {
namespace {

// A run of more shapes than this is written as several groups.
constexpr std::size_t kMostShapesPerGroup = 1000;

bool inTextBox(const WriterTextBlock& block) { return (block.flags & kTextInTextBox) != 0; }

bool isGraphic(const WriterRecord& record) {
    return (record.kind == kWriterPicture && record.picture()) || (record.kind == kWriterLine && record.line()) ||
           (record.kind == kWriterShape && record.shape()) ||
           (record.kind == kWriterEncodedPicture && record.encodedPicture());
}

// Whether the page has text outside text boxes: its text flows.
bool hasFlowingText(const WriterPage& page) {
    return std::any_of(page.records.begin(), page.records.end(), [](const WriterRecord& record) {
        const WriterTextBlock* block = record.kind == kWriterTextBlock ? record.textBlock() : nullptr;
        return block && !block->text.empty() && !inTextBox(*block);
    });
}

// A flowing block of a page without structure: its leading line feeds, exact line height, indent
// and, for the page's first block, the space that puts its baseline where the PDF has it.
BlockPlacement placeFlowingBlock(const WriterTextBlock& block, bool firstOnPage) {
    BlockPlacement placed;
    while (placed.emptyLinesBefore < block.text.size() && block.text[placed.emptyLinesBefore] == '\n') {
        ++placed.emptyLinesBefore;
    }
    // The layout counts a leading line feed as four thirds of the block's height.
    const std::int64_t fontTwips = drawing::blockHalfPoints(block) * 10;
    placed.lineHeight = std::max<std::int64_t>(fontTwips * 4 / 3, kLeastLineTwips);
    placed.indent = std::max<std::int64_t>(0, unitsToTwips(drawing::textLeftUnits(block)));
    if (firstOnPage) {
        placed.before = std::max<std::int64_t>(unitsToTwips(drawing::baselineUnits(block)) - placed.lineHeight, 0);
    }
    return placed;
}

}  // namespace

std::int64_t pageTwips(std::int32_t units) {
    return std::clamp(unitsToTwips(units), kSmallestPageTwips, kLargestPageTwips);
}

void PageWalk::notePage(const WriterPage& page) {
    anchors_.notePage(page);
    for (const WriterRecord& record : page.records) {
        if (record.kind == kWriterPicture || record.kind == kWriterEncodedPicture) documentHasPictures_ = true;
    }
    // The structure of the flowing text as the second pass builds it, for its headings and lists.
    if (hasFlowingText(page)) {
        flow::PageStructure structure = flow::buildPageStructure(page);
        survey_.notePage(page, &structure);
    } else {
        survey_.notePage(page, nullptr);
    }
    noteRunningRows(page);
}

void PageWalk::decideDocument() {
    if (decided_) return;
    survey_.decide();
    decided_ = true;
}

const DocumentStyles& PageWalk::styles() {
    decideDocument();
    return survey_.styles();
}

const std::vector<flow::DocumentList>& PageWalk::lists() {
    decideDocument();
    return survey_.lists();
}

// Each flowing paragraph takes the part the first pass decided for it. The first pass counted the
// paragraphs of the page's whole structure; where the running text's blocks are left out of it, a
// paragraph of the structure written takes the part of the one that starts with its first line.
void PageWalk::assignRoles(const WriterPage& page, flow::PageStructure& structure, bool blocksLeftOut) {
    flow::PageStructure whole = blocksLeftOut ? flow::buildPageStructure(page) : flow::PageStructure{};
    std::map<const WriterTextLine*, DocumentSurvey::Role> byFirstLine;
    forEachFlowingParagraph(
        blocksLeftOut ? whole : structure,
        [&](flow::FlowParagraph& paragraph) {
            DocumentSurvey::Role role = survey_.roleOf(flowingParagraphs_++);
            if (blocksLeftOut) {
                byFirstLine[paragraph.lines.front().pieces.front().line] = std::move(role);
                return;
            }
            paragraph.headingLevel = role.headingLevel;
            paragraph.listItem = role.listItem;
        },
        [] {});
    if (!blocksLeftOut) return;
    forEachFlowingParagraph(
        structure,
        [&](flow::FlowParagraph& paragraph) {
            auto found = byFirstLine.find(paragraph.lines.front().pieces.front().line);
            if (found == byFirstLine.end()) return;
            paragraph.headingLevel = found->second.headingLevel;
            paragraph.listItem = found->second.listItem;
        },
        [] {});
}

void PageWalk::writePage(const WriterPage& page, PageSink& sink) {
    decideDocument();
    if (!runningWritten_) writeRunningText(sink);
    PageSurvey survey;
    survey.number = ++pageNumber_;
    survey.width = pageTwips(page.width);
    survey.height = pageTwips(page.height);
    pageAnchors_ = anchors_.pageAnchors(page, survey.number);
    survey.anchors = &pageAnchors_;

    bool anyBoxOrGraphic = false;
    bool anyText = false;
    flowingText_.clear();
    for (const WriterRecord& record : page.records) {
        const WriterTextBlock* block = record.kind == kWriterTextBlock ? record.textBlock() : nullptr;
        if (block && !block->text.empty()) {
            anyText = true;
            if (inTextBox(*block)) {
                anyBoxOrGraphic = true;
            } else {
                survey.textFlows = true;
                flowingText_.push_back({unitsToTwips(block->x), unitsToTwips(block->y),
                                        unitsToTwips(static_cast<double>(block->x) + block->width),
                                        unitsToTwips(static_cast<double>(block->y) + block->height)});
            }
        }
        if (isGraphic(record)) {
            anyBoxOrGraphic = true;
            survey.graphicOverText = survey.graphicOverText || anyText;
        }
    }
    // Pictures, lines and text boxes are anchored in one small paragraph at the top of the page and
    // placed relative to the page; a page without flowing text has that paragraph even when empty.
    survey.hasDrawings = anyBoxOrGraphic || !survey.textFlows;
    // Flowing text with its detail is set as bands of columns of paragraphs; the page's section has
    // the margins of that text. The running text the page shows is left out of it, where the body
    // leaves it room.
    PageRunning running = survey.textFlows ? runningOfPage(page) : PageRunning{};
    auto structureOf = [&page, &running, &survey]() {
        std::vector<std::size_t> leftOut = running.headBlocks;
        leftOut.insert(leftOut.end(), running.footBlocks.begin(), running.footBlocks.end());
        std::sort(leftOut.begin(), leftOut.end());
        return survey.textFlows ? flow::buildPageStructure(page, leftOut) : flow::PageStructure{};
    };
    flow::PageStructure structure = structureOf();
    if (running.header || running.footer) {
        const std::size_t blocks = running.headBlocks.size() + running.footBlocks.size();
        fitRunningToBody(running, structure, survey.width);
        if (running.headBlocks.size() + running.footBlocks.size() != blocks) structure = structureOf();
    }
    survey.structured = !structure.bands.empty();
    assignRoles(page, structure, !running.headBlocks.empty() || !running.footBlocks.empty());
    textFlows_ = survey.textFlows;
    setRunningSection(running, survey.width, survey.height);
    pageHeight_ = bodyBottom_;
    pageWidth_ = survey.width;
    sink.beginPage(survey, sectionLayout(survey.width, survey.height, survey.structured ? &structure : nullptr, nullptr));

    if (survey.hasDrawings) {
        sink.beginDrawings();
        for (std::size_t index = 0; index < page.records.size(); ++index) {
            const WriterRecord& record = page.records[index];
            // The rules a table of the flowing text draws as its borders.
            if (survey.structured &&
                std::binary_search(structure.replacedRecords.begin(), structure.replacedRecords.end(), index)) {
                continue;
            }
            // Runs of lines become paths, runs of shapes groups; any other object ends the run, so
            // the stacking order of lines, shapes, pictures and text boxes stays that of the records.
            if (record.kind == kWriterLine && record.line()) {
                finishShapes(sink);
                drawing::addWriterLine(lineRun_, *record.line());
            } else if (record.kind == kWriterShape && record.shape()) {
                finishLines(sink);
                shapeRun_.add(*record.shape(), textFlows_ && underFlowingText(*record.shape()));
            } else if (record.kind != kWriterTextDetail) {
                finishLines(sink);
                finishShapes(sink);
            }
            const WriterTextBlock* block = record.kind == kWriterTextBlock ? record.textBlock() : nullptr;
            if (!block && record.kind != kWriterTextDetail) finishTextBoxes(sink);
            if (record.kind == kWriterPicture && record.picture()) writePicture(sink, *record.picture(), index);
            if (record.kind == kWriterEncodedPicture && record.encodedPicture()) {
                writeEncodedPicture(sink, *record.encodedPicture(), index);
            }
            // Text in boxes, and text of a flowing page that keeps its place (a figure's labels):
            // blocks that continue one another are one box.
            const bool keepsItsPlace =
                survey.structured && std::binary_search(structure.boxedText.begin(), structure.boxedText.end(), index);
            if (block && (inTextBox(*block) || keepsItsPlace) && !block->text.empty()) {
                const WriterTextDetail* detail = drawing::textDetailOf(page, index);
                if (!detail || !textBoxRun_.continues(*detail)) finishTextBoxes(sink);
                if (detail && textBoxRun_.continues(*detail)) {
                    if (textBoxRun_.empty()) firstOfRun_ = detail;
                    textBoxRun_.add(*detail);
                } else if (detail) {
                    sink.detailedTextBox(*detail,
                                         drawing::placeDetailedTextBox(faces_, *detail, survey.width, survey.height));
                } else {
                    sink.textBox(*block, drawing::plainTextBox(*block, survey.width, survey.height));
                }
            }
            sink.recordWritten();
        }
        finishTextBoxes(sink);
        finishLines(sink);
        finishShapes(sink);
        sink.endDrawings();
    }
    if (survey.structured) {
        writeFlowBands(sink, structure, survey.width, survey.height,
                       runningSection_.marginTop + (survey.hasDrawings ? kLeastLineTwips : 0));
        return;
    }
    bool first = true;
    for (std::size_t index = 0; index < page.records.size(); ++index) {
        const WriterTextBlock* block =
            page.records[index].kind == kWriterTextBlock ? page.records[index].textBlock() : nullptr;
        if (!block || inTextBox(*block) || block->text.empty()) continue;
        sink.flowingBlock(*block, drawing::textDetailOf(page, index), placeFlowingBlock(*block, first));
        first = false;
        sink.recordWritten();
    }
}

// A run of text blocks is one box: a lone block as it is, several as one block of all their lines.
void PageWalk::finishTextBoxes(PageSink& sink) {
    if (textBoxRun_.empty()) return;
    const WriterTextDetail& detail = textBoxRun_.blocks() == 1 ? *firstOfRun_ : textBoxRun_.detail();
    sink.detailedTextBox(detail, drawing::placeDetailedTextBox(faces_, detail, pageWidth_, pageHeight_));
    textBoxRun_.clear();
    firstOfRun_ = nullptr;
}

// A run of lines that became one path is one shape (a lone segment a straight line); a run of
// several paths (several colours or widths, or more points than one path holds) is one group of
// shapes. The word processors lay out a group as one object, so a page with thousands of small
// strokes opens as fast as a page with one drawing.
void PageWalk::finishLines(PageSink& sink) {
    const std::vector<drawing::LinePath>& paths = lineRun_.paths();
    if (paths.size() == 1) {
        const drawing::LinePath& path = paths.front();
        const std::vector<drawing::PathPoint>& points = path.points();
        if (path.segmentCount() == 1 && points.size() == 2) {
            sink.straightLine(points[0], points[1], path.pen());
        } else {
            sink.linePath(path, drawing::strokeBox(path));
        }
    } else if (paths.size() > 1) {
        TwipBox group = drawing::strokeBox(paths.front());
        for (const drawing::LinePath& path : paths) group = drawing::unitedBoxes(group, drawing::strokeBox(path));
        sink.lineGroup(paths, group);
    }
    lineRun_.clear();
}

// A run of shapes is one object: a lone shape on its own, several as groups of at most a thousand,
// so a chart or a map of hundreds of fills opens as fast as one drawing. Saved as .doc and read
// back, the office suite stacks every picture of a document that has groups behind the text
// beneath all of its shapes, whatever came first and on whichever page the group lies: behind
// flowing text, a document with pictures gets no groups of shapes (few objects all the same, as
// neighbours that paint alike are joined already).
void PageWalk::finishShapes(PageSink& sink) {
    const std::vector<const WriterShape*>& shapes = shapeRun_.shapes();
    if (shapes.size() == 1 || (documentHasPictures_ && textFlows_)) {
        for (const WriterShape* shape : shapes) {
            sink.shape(*shape, drawing::shapeBox(*shape));
            sink.recordWritten();
        }
    } else {
        for (std::size_t first = 0; first < shapes.size(); first += kMostShapesPerGroup) {
            const std::size_t end = std::min(shapes.size(), first + kMostShapesPerGroup);
            TwipBox group = drawing::shapeBox(*shapes[first]);
            for (std::size_t i = first; i < end; ++i) group = drawing::unitedBoxes(group, drawing::shapeBox(*shapes[i]));
            sink.shapeGroup(&shapes[first], end - first, group);
        }
    }
    shapeRun_.clear();
}

// Saved as .doc and read back, a shape behind the text comes in front of it: a fill where the
// text flows would hide the words, so there only the outline of the shape is drawn.
bool PageWalk::underFlowingText(const WriterShape& shape) const {
    if (!(shape.flags & kShapeFilled)) return false;
    const TwipBox box = drawing::shapeBox(shape);
    return std::any_of(flowingText_.begin(), flowingText_.end(),
                       [&](const TwipBox& text) { return drawing::boxesOverlap(text, box); });
}

void PageWalk::writePicture(PageSink& sink, const WriterPicture& picture, std::size_t index) {
    const std::string where =
        "page " + std::to_string(pageNumber_) + ", record " + std::to_string(index) + ": picture skipped: ";
    std::string reason;
    const std::optional<drawing::PictureFrame> frame = drawing::bitmapPictureFrame(picture, reason);
    BitmapView bitmap;
    if (frame && parseBitmap(picture.data.data(), picture.data.size(), bitmap, &reason)) {
        reason = sink.picture(bitmap, *frame);
    }
    if (!reason.empty()) warnings_ += where + reason + "\n";
}

void PageWalk::writeEncodedPicture(PageSink& sink, const WriterEncodedPicture& picture, std::size_t index) {
    const std::string where =
        "page " + std::to_string(pageNumber_) + ", record " + std::to_string(index) + ": encoded picture skipped: ";
    std::string reason;
    if (const std::optional<drawing::PictureFrame> frame = drawing::encodedPictureFrame(picture, reason)) {
        reason = sink.encodedPicture(picture, *frame);
    }
    if (!reason.empty()) warnings_ += where + reason + "\n";
}

}  // namespace quillmark::companion
