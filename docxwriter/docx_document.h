#pragma once
// The body of a Word document written page by page from writer pages, placing everything where the
// RTF of the other companion writer places it (the geometry of drawing/ and flow/, the line fit of
// faces/), in WordprocessingML and DrawingML.
//
// Every page opens a section of its size. Pictures, shapes, lines and text boxes are anchored in one
// small paragraph at the top of the page, placed relative to the page and stacked in the order of
// their records; on a page whose text is all in boxes, the boxes are frames of text that come
// before that paragraph, and the graphics lie behind them. Flowing text (Use Text Box off) follows
// as paragraphs, in sections of their columns. A section's properties end it: they go with its last paragraph, which the document
// holds back until it knows whether the next paragraph opens a new section; the last section's
// go at the end of the body.
//
// The document's pictures go to the media store as their pages are written; its faces are noted
// in a first pass over the record file, for the font table.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "companion/page_sink.h"
#include "companion/page_walk.h"
#include "docxwriter/media_store.h"
#include "docxwriter/package_parts.h"
#include "companion/byte_output.h"
#include "drawing/line_path.h"
#include "drawing/picture_frame.h"
#include "drawing/text_box.h"
#include "drawing/shape_run.h"
#include "drawing/twip_box.h"
#include "faces/font_catalogue.h"
#include "flow/page_structure.h"
#include "records/writer_model.h"

namespace quillmark::docx {

// The pages are walked by companion::PageWalk, which decides what goes where; the document spells
// it in WordprocessingML and DrawingML.
class DocxDocument : private companion::PageSink {
public:
    // installedFaces: the installed faces that stand in for the PDF's and measure its lines; without
    // them runs name the PDF's faces and lines keep the word processor's own spacing.
    DocxDocument(companion::ByteOutput& out, MediaStore& media, faces::FontCatalogue* installedFaces = nullptr)
        : out_(out), media_(media), faces_(installedFaces), walk_(installedFaces) {}

    // First pass: notes the faces of a page, and whether it holds pictures.
    void collect(const WriterPage& page);

    // Second pass: the body's start comes with the first page.
    void writePage(const WriterPage& page);
    // Closes the body. A document without pages gets one empty default page.
    void finish();

    // The faces the runs name, for the font table.
    std::vector<faces::FontTableEntry> fonts() const;
    // The external links' relationships: id and escaped address, in the order of their ids.
    const std::vector<std::pair<std::string, std::string>>& hyperlinks() const { return hyperlinks_; }
    // The document's styles and lists, as the first pass decided them.
    const companion::DocumentStyles& styles() { return walk_.styles(); }
    const std::vector<flow::DocumentList>& lists() { return walk_.lists(); }
    // The header and footer parts of the document's running text.
    const std::vector<RunningTextPart>& runningParts() const { return runningParts_; }
    bool evenPagesDiffer() const { return evenPagesDiffer_; }
    int pages() const { return walk_.pages(); }
    // Warnings about records that could not be shown (a picture whose bitmap is damaged, ...).
    const std::string& warnings() const { return walk_.warnings(); }

private:
    using TwipBox = drawing::TwipBox;

    // The page sink.
    void beginRunningText(companion::RunningKind kind, companion::RunningPart part) override;
    void endRunningText() override;
    void beginPage(const companion::PageSurvey& page, const companion::SectionLayout& section) override;
    void beginDrawings() override;
    void straightLine(const drawing::PathPoint& from, const drawing::PathPoint& to,
                      const drawing::LinePen& pen) override;
    void linePath(const drawing::LinePath& path, const TwipBox& box) override;
    void lineGroup(const std::vector<drawing::LinePath>& paths, const TwipBox& group) override;
    void shape(const WriterShape& shape, const TwipBox& box) override;
    void shapeGroup(const WriterShape* const* shapes, std::size_t count, const TwipBox& group) override;
    std::string picture(const BitmapView& bitmap, const drawing::PictureFrame& frame) override;
    std::string encodedPicture(const WriterEncodedPicture& picture, const drawing::PictureFrame& frame) override;
    void textBox(const WriterTextBlock& block, const TwipBox& box) override;
    void detailedTextBox(const WriterTextDetail& detail, const drawing::DetailedTextBox& placed) override;
    void endDrawings() override {}
    void flowingBlock(const WriterTextBlock& block, const WriterTextDetail* detail,
                      const companion::BlockPlacement& placed) override;
    void beginColumnSection(const companion::SectionLayout& section) override;
    void columnBreak() override { columnBreakPending_ = true; }
    void spacer(std::int64_t height) override;
    void paragraph(const companion::PlacedParagraph& paragraph) override;
    void beginTable(const companion::TableLayout& table) override;
    void beginRow(std::size_t row, std::int64_t height) override;
    void beginCell(std::size_t row, std::size_t column) override;
    void emptyCell() override;
    void endCell() override;
    void endRow() override;
    void endTable() override;

    // Paragraphs and sections.
    void startParagraph(std::string properties);
    void flushParagraph(const std::string* sectionProperties);
    void beginSection(std::string sectionProperties);
    void flushBodyIfLarge();
    std::string sectionProperties(const companion::SectionLayout& section, bool continuous) const;
    // A paragraph of the least text, `height` high, which may carry a column break.
    void writeSpacerParagraph(std::int64_t height, bool columnBreak = false);

    // Drawing objects (exact placement), in the page's anchor paragraph.
    std::uint32_t nextId() { return ++lastId_; }
    std::uint32_t nextStacking() { return ++lastStacking_; }
    std::string frameProperties(const TwipBox& box);
    void openTextBoxShape(const TwipBox& box, const std::string& rotation);
    void closeTextBoxShape(const char* direction, const std::int64_t insets[4]);
    std::string textBoxParagraphs(const WriterTextDetail& detail, const drawing::DetailedTextBox& placed,
                                  const std::string& frame, std::int64_t indent);
    enum class LineFitting { None, NarrowerOnly, Both };
    void appendLine(std::string& out, const WriterTextDetail& detail, const WriterTextLine& line, LineFitting fitting);
    // The look of Normal, which the text of boxes is in.
    const companion::TextLook& normalLook() { return walk_.styles().normal; }
    // A run's properties where they differ from the look of its paragraph's style, and its fitting;
    // nothing where there is nothing to say.
    void appendSpanProperties(std::string& out, const WriterTextDetail& detail, const WriterTextSpan& span,
                              const companion::TextLook& style, const std::string& fitting) const;
    void appendBlockProperties(std::string& out, const WriterTextBlock& block) const;
    void writePictureShape(const std::string& relationshipId, const drawing::PictureFrame& frame);
    void writeFlowingLine(std::string& out, const WriterTextDetail& detail, const WriterTextLine& line,
                          bool cutHyphen, const faces::FlowingLineFit& fit, const companion::TextLook& style,
                          const companion::PageNumberField* pageNumber);
    std::string runningReferences(const companion::SectionLayout& section) const;
    // Links and bookmarks: the bookmarks that start at a line, and the hyperlink a span lies in
    // (`open` the one open before it; a null span closes it).
    void appendBookmarks(std::string& out, const std::vector<std::string>& names);
    void switchLink(std::string& out, const companion::LinkTarget*& open, const WriterTextSpan* span);

    companion::ByteOutput& out_;
    MediaStore& media_;
    faces::FontCatalogue* faces_;
    std::map<std::string, faces::FontTableEntry> fonts_;  // the family the runs give -> its font table entry
    companion::PageWalk walk_;
    bool started_ = false;
    std::uint32_t lastId_ = 0;
    std::uint32_t lastStacking_ = 0;
    const companion::PageAnchors* anchors_ = nullptr;  // of the page being written
    std::uint32_t lastBookmark_ = 0;
    std::string pageStartBookmarks_;  // go into the page's first paragraph
    std::map<std::string, std::string> hyperlinkIds_;  // escaped address -> relationship id
    std::vector<std::pair<std::string, std::string>> hyperlinks_;

    std::string body_;  // written body, not yet handed to out_
    struct Paragraph {
        bool open = false;
        std::string properties;    // the inside of its w:pPr, the section's properties aside
        std::string content;       // its runs
        std::string framesBefore;  // paragraphs in frames that come before it: a page's text boxes
    } paragraph_;
    std::string section_;        // the properties of the section being written
    bool lastWasTable_ = false;  // the body's last element is a table (a section cannot end there)

    bool graphicsBehindText_ = true;  // for the page being written: it has flowing text
    bool textInFrames_ = false;       // for the page being written: its text boxes are frames
    bool graphicsBehind() const { return graphicsBehindText_ || textInFrames_; }
    TwipBox lastFrame_;
    bool columnBreakPending_ = false;  // the next paragraph of flowing text opens a column

    // The document's running text: its parts, and the body held while one of them is written.
    std::vector<RunningTextPart> runningParts_;
    bool inRunningText_ = false;
    std::string heldBody_;
    bool evenPagesDiffer_ = false;

    // The table being written and its borders.
    companion::TableLayout table_;
    std::string borderColour_;
    std::int64_t borderEighths_ = 0;
};

}  // namespace quillmark::docx
