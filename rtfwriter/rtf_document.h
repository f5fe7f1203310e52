#pragma once
// One RTF document written page by page from writer pages. The document's colour table must come
// before the first page, so the caller first collects the text colours of every page (a first
// pass over the record file) and then writes the pages in a second pass.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "companion/page_sink.h"
#include "companion/page_walk.h"
#include "flow/page_structure.h"
#include "records/writer_model.h"
#include "faces/font_catalogue.h"
#include "faces/font_table.h"
#include "drawing/line_path.h"
#include "drawing/picture_frame.h"
#include "drawing/shape_run.h"
#include "companion/byte_output.h"
#include "rtfwriter/rtf_text.h"

namespace quillmark::rtf {

using drawing::LinePath;
using drawing::LinePen;
using drawing::LineRun;
using drawing::PathPoint;
using drawing::ShapeRun;
using drawing::TwipBox;

// The number of a paragraph style in the style sheet, and that of the table style.
int styleNumber(companion::ParagraphStyle style);
constexpr int kTableGridStyleNumber = 10;

// The pages are walked by companion::PageWalk, which decides what goes where; the document spells
// it in RTF.
class RtfDocument : private companion::PageSink {
public:
    // installedFaces: the installed faces that stand in for the PDF's and measure its lines;
    // without them the font table names the PDF's faces and lines keep the word processor's own
    // spacing.
    RtfDocument(companion::ByteOutput& out, RtfTextEncoder& text, faces::FontCatalogue* installedFaces = nullptr)
        : out_(out), text_(text), faces_(installedFaces), walk_(installedFaces) {}

    // First pass: notes the text colours and faces of a page, and whether it holds pictures.
    void collectColours(const WriterPage& page);

    // Second pass: the document head comes with the first page; every page is one section with the
    // page's size and zero margins.
    void writePage(const WriterPage& page);
    // Closes the document. A document without pages gets one empty default page.
    void finish();

    // Warnings about records that could not be shown (a picture whose bitmap is damaged, ...).
    const std::string& warnings() const { return walk_.warnings(); }

private:
    // The page sink.
    void beginRunningText(companion::RunningKind kind, companion::RunningPart part) override;
    void endRunningText() override;
    void beginPage(const companion::PageSurvey& page, const companion::SectionLayout& section) override;
    void beginDrawings() override;
    void straightLine(const drawing::PathPoint& from, const drawing::PathPoint& to, const LinePen& pen) override;
    void linePath(const LinePath& path, const TwipBox& box) override;
    void lineGroup(const std::vector<LinePath>& paths, const TwipBox& group) override;
    void shape(const WriterShape& shape, const TwipBox& box) override;
    void shapeGroup(const WriterShape* const* shapes, std::size_t count, const TwipBox& group) override;
    std::string picture(const BitmapView& bitmap, const drawing::PictureFrame& frame) override;
    std::string encodedPicture(const WriterEncodedPicture& picture, const drawing::PictureFrame& frame) override;
    void textBox(const WriterTextBlock& block, const TwipBox& box) override;
    void detailedTextBox(const WriterTextDetail& detail, const drawing::DetailedTextBox& placed) override;
    void endDrawings() override;
    void recordWritten() override { flushBufferIfLarge(); }
    void flowingBlock(const WriterTextBlock& block, const WriterTextDetail* detail,
                      const companion::BlockPlacement& placed) override;
    void beginColumnSection(const companion::SectionLayout& section) override;
    void columnBreak() override;
    void spacer(std::int64_t height) override;
    void paragraph(const companion::PlacedParagraph& paragraph) override;
    void beginTable(const companion::TableLayout& table) override;
    void beginRow(std::size_t row, std::int64_t height) override;
    void beginCell(std::size_t row, std::size_t column) override;
    void emptyCell() override;
    void endCell() override;
    void endRow() override;
    void endTable() override {}

    void writeHead(const WriterPage& firstPage);
    enum class LineFitting { None, NarrowerOnly, Both };
    // The runs of a line, each in a group that says how it differs from `current`, the character
    // format around it (everything where that is not known).
    void appendLine(const WriterTextDetail& detail, const WriterTextLine& line, LineFitting fitting,
                    const companion::TextLook* current);
    // The control words that set what `say` names of a look, and those of a run that differ from
    // `current` (all where it is null).
    std::string lookFormat(const companion::TextLook& look, const companion::LookDifference& say) const;
    std::string spanFormat(const WriterTextDetail& detail, const WriterTextSpan& span,
                           const companion::TextLook* current) const;
    // The opening of a run's group: its fitting and format, with the space that ends them.
    static std::string runOpening(const std::string& fitting, const std::string& format);
    int fontIndex(const std::string& family) const;
    // The head's style sheet and list tables.
    std::string styleSheet();
    std::string listTables();
    std::string sectionHead(const companion::SectionLayout& section) const;
    void writeFlowingLine(const WriterTextDetail& detail, const WriterTextLine& line, bool cutHyphen,
                          const faces::FlowingLineFit& fit, const companion::TextLook& current,
                          const companion::PageNumberField* pageNumber);
    std::string runningGroups(const companion::SectionLayout& section) const;
    // Links and bookmarks: the bookmarks that start at a line, and the hyperlink field a span lies
    // in (`open` the one open before it; a null span closes it).
    void appendBookmarks(const std::vector<std::string>& names);
    void switchLink(const companion::LinkTarget*& open, const WriterTextSpan* span);
    void writePictureShape(const char* blip, std::uint32_t pixelWidth, std::uint32_t pixelHeight,
                           const drawing::PictureFrame& frame, std::string_view bytes);
    // Opens a group of drawing objects whose coordinates are page twips, and one of its members.
    void startGroup(const TwipBox& group, bool behindText);
    void startGroupMember(const TwipBox& box);
    void writeStraightLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, const LinePen& pen);
    void writeFreeformBody(const LinePath& path, const TwipBox& box);
    void shapeStart(const char* keyword, std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                    bool behindText);
    void flushBufferIfLarge();
    void property(const char* name, std::int64_t value);
    std::string characterFormat(const WriterTextBlock& block) const;
    bool endsParagraphWithBox(bool turned, std::int64_t indent, std::int64_t exactHeight) const;

    companion::ByteOutput& out_;
    RtfTextEncoder& text_;
    faces::FontCatalogue* faces_;
    std::map<std::uint32_t, int> colours_;  // colour -> index in the colour table (1-based)
    struct FontEntry {
        int index = 0;  // in the font table; 0 is the default face of text without detail
        faces::FontTableEntry table;
    };
    std::map<std::string, FontEntry> fonts_;  // the family the runs give -> its font table entry
    companion::PageWalk walk_;
    bool started_ = false;
    std::string buffer_;
    // The page being written has flowing text: its graphics lie behind the text, and its text
    // boxes keep their last \par.
    bool textFlowsOnPage_ = true;
    const companion::PageAnchors* anchors_ = nullptr;  // of the page being written
    companion::TableLayout table_;  // the table being written
    std::string tablePen_;          // its borders
    std::size_t coveredCells_ = 0;  // the cells of the row the open cell covers beside its own

    // The document's running text: the paragraphs of each part, and the part being written (its
    // paragraphs go there, not to the output).
    std::map<std::pair<companion::RunningKind, companion::RunningPart>, std::string> runningParts_;
    std::optional<std::pair<companion::RunningKind, companion::RunningPart>> runningPart_;
    std::string heldBuffer_;  // the buffer while a part is written
    bool evenPagesDiffer_ = false;
};

}  // namespace quillmark::rtf
