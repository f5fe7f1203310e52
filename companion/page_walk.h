#pragma once
// The one walk over a page that both companion writers follow. It decides everything about where
// the page's content goes and in what form, and hands each piece to the writer's PageSink
// (companion/page_sink.h), which only spells it in RTF or WordprocessingML:
//   - the page's survey: its size, whether text flows, whether it anchors drawing objects, the
//     structure of its flowing text (flow/page_structure.h);
//   - the drawing objects in record order: runs of lines gathered into paths (drawing/line_path.h),
//     runs of shapes joined (drawing/shape_run.h) and grouped, pictures framed, text blocks that
//     continue one another joined into one box (drawing/text_box_run.h) and placed;
//     the rules a table of flowing text replaces left out, fills under flowing text drawn as their
//     outline only;
//   - the flowing text: bands and their sections of columns, paragraphs placed and fitted line by
//     line, ruled tables (companion/flow_walk.cpp).
//   - the running text: the headers and footers decided for the whole document, written once
//     before the first page, and left out of each page that shows them (companion/running_walk.cpp).
// The record file is read twice: the first pass notes what the whole document decides (whether it
// holds pictures, its running text), the second writes the pages.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "companion/document_styles.h"
#include "companion/page_sink.h"
#include "drawing/line_path.h"
#include "drawing/shape_run.h"
#include "drawing/text_box_run.h"
#include "faces/font_catalogue.h"
#include "flow/page_structure.h"
#include "flow/paragraph_placement.h"
#include "flow/running_text.h"
#include "records/writer_model.h"

namespace quillmark::companion {

class PageWalk {
public:
    // installedFaces: the faces that stand in for the PDF's and measure its lines (may be null).
    explicit PageWalk(faces::FontCatalogue* installedFaces) : faces_(installedFaces) {}

    // First pass.
    void notePage(const WriterPage& page);

    // Second pass: one page after the other.
    void writePage(const WriterPage& page, PageSink& sink);

    // What the first pass decided of the whole document: its styles and lists. Asked for after the
    // first pass.
    const DocumentStyles& styles();
    const std::vector<flow::DocumentList>& lists();

    int pages() const { return pageNumber_; }
    // The bookmarks of the document (the outline's entries and the destinations of its links).
    std::size_t bookmarks() { return anchors_.bookmarkCount(); }
    // Records that could not be shown (a picture whose bitmap is damaged, ...), a line each.
    const std::string& warnings() const { return warnings_; }

private:
    // Drawing objects.
    void finishLines(PageSink& sink);
    void finishShapes(PageSink& sink);
    void finishTextBoxes(PageSink& sink);
    void writePicture(PageSink& sink, const WriterPicture& picture, std::size_t index);
    void writeEncodedPicture(PageSink& sink, const WriterEncodedPicture& picture, std::size_t index);
    bool underFlowingText(const WriterShape& shape) const;

    // Flowing text (flow_walk.cpp). A paragraph of running text is in the header's or footer's
    // style, and may hold the page's number.
    struct RunningParagraph {
        ParagraphStyle style = ParagraphStyle::Header;
        const PageNumberField* pageNumber = nullptr;
    };
    SectionLayout sectionLayout(std::int64_t width, std::int64_t height, const flow::PageStructure* structure,
                                const flow::FlowBand* band) const;
    void writeFlowBands(PageSink& sink, const flow::PageStructure& structure, std::int64_t width,
                        std::int64_t height, std::int64_t cursor);
    std::int64_t writeFlowParagraph(PageSink& sink, const flow::FlowParagraph& paragraph, std::int64_t columnLeft,
                                    std::int64_t columnRight, std::int64_t cursor, const flow::FlowParagraph* next,
                                    bool inCell, bool endsCell, const RunningParagraph* running = nullptr);
    bool withoutListMarker(const flow::FlowParagraph& paragraph, flow::FlowParagraph& item, WriterTextLine& firstLine,
                           std::string& printed);
    void decideDocument();
    void assignRoles(const WriterPage& page, flow::PageStructure& structure, bool blocksLeftOut);
    std::int64_t writeFlowTable(PageSink& sink, const flow::FlowTable& table, std::int64_t marginLeft,
                                std::int64_t cursor);
    flow::FlowMargins pageMargins(const flow::PageStructure& structure, std::int64_t width) const;

    // Running text (running_walk.cpp).
    void noteRunningRows(const WriterPage& page);
    void writeRunningText(PageSink& sink);
    std::int64_t writeRunningPart(PageSink& sink, RunningKind kind, RunningPart part, const flow::RunningText& text,
                                  std::int64_t cursor);
    // The page's running text: which text blocks it leaves out of the body, and its section's parts.
    struct PageRunning {
        std::vector<std::size_t> headBlocks, footBlocks;  // ascending
        bool header = false, footer = false;
        std::optional<long> number;       // the page's number, where its running text shows it
        std::vector<flow::RunningRow> rows;  // its rows that are the running text
    };
    PageRunning runningOfPage(const WriterPage& page) const;
    // Whether the page's body leaves room for what it shows (above its first line, below its
    // last) and lies within the running text's margins, else shows less.
    void fitRunningToBody(PageRunning& running, const flow::PageStructure& structure, std::int64_t width) const;
    void setRunningSection(const PageRunning& running, std::int64_t width, std::int64_t height);

    faces::FontCatalogue* faces_;
    bool documentHasPictures_ = false;  // from the first pass
    DocumentAnchors anchors_;           // the document's links and bookmarks, noted in the first pass
    PageAnchors pageAnchors_;           // those of the page being written
    DocumentSurvey survey_;             // notes of the first pass, and what they decide
    bool decided_ = false;
    std::size_t flowingParagraphs_ = 0;  // of the pages written so far (forEachFlowingParagraph's count)
    int pageNumber_ = 0;
    std::string warnings_;

    // The page being written.
    bool textFlows_ = false;
    std::vector<TwipBox> flowingText_;  // where its flowing text lies
    std::int64_t pageHeight_ = 0;       // twips
    std::int64_t pageWidth_ = 0;
    drawing::LineRun lineRun_;          // the current run of lines, drawn when another kind of record or the page ends
    drawing::ShapeRun shapeRun_;        // the current run of shapes, likewise
    drawing::TextBoxRun textBoxRun_;    // the current run of text blocks, likewise
    const WriterTextDetail* firstOfRun_ = nullptr;

    // Running text: the rows of the first pass, the document's plan and where its parts lie.
    std::vector<flow::RunningRow> runningRows_;
    int notedPages_ = 0;
    float rowsLeft_ = 0, rowsRight_ = 0;  // the extent of all pages' text
    bool extentNoted_ = false;
    bool runningWritten_ = false;
    flow::RunningTextPlan running_;
    struct RunningPlacement {
        std::int64_t top = 0, bottom = 0;  // twips from the top of the model's page
    };
    RunningPlacement head_, evenHead_, foot_, evenFoot_;
    flow::FlowMargins runningMargins_;    // the margins the running text is set in
    std::int64_t runningWidth_ = 0;       // of the pages they are for
    long countedPage_ = 0;                // the number the word processor gives the page being written
    SectionLayout runningSection_;        // the page's section as its running text has it
    std::optional<flow::FlowMargins> marginsOverride_;  // the page's margins, where its running text sets them
    std::int64_t bodyBottom_ = 0;         // the foot of the page's body, twips
};


// The page's size in twips, within what the word processors accept.
std::int64_t pageTwips(std::int32_t units);

}  // namespace quillmark::companion
