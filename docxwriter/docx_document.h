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

#include "docxwriter/media_store.h"
#include "docxwriter/package_parts.h"
#include "docxwriter/part_output.h"
#include "drawing/line_path.h"
#include "drawing/picture_frame.h"
#include "drawing/text_box.h"
#include "drawing/shape_run.h"
#include "drawing/twip_box.h"
#include "faces/font_catalogue.h"
#include "flow/page_structure.h"
#include "output/writer_model.h"

namespace quillmark::docx {

class DocxDocument {
public:
    // installedFaces: the installed faces that stand in for the PDF's and measure its lines; without
    // them runs name the PDF's faces and lines keep the word processor's own spacing.
    DocxDocument(PartOutput& out, MediaStore& media, faces::FontCatalogue* installedFaces = nullptr)
        : out_(out), media_(media), faces_(installedFaces) {}

    // First pass: notes the faces of a page, and whether it holds pictures.
    void collect(const WriterPage& page);

    // Second pass: the body's start comes with the first page.
    void writePage(const WriterPage& page);
    // Closes the body. A document without pages gets one empty default page.
    void finish();

    // The faces the runs name, for the font table.
    std::vector<FontEntry> fonts() const;
    int pages() const { return pageNumber_; }
    // Warnings about records that could not be shown (a picture whose bitmap is damaged, ...).
    const std::string& warnings() const { return warnings_; }

private:
    using TwipBox = drawing::TwipBox;

    // Paragraphs and sections.
    void startParagraph(std::string properties);
    void flushParagraph(const std::string* sectionProperties);
    void beginSection(std::string sectionProperties);
    void startTable();
    void flushBodyIfLarge();

    // Drawing objects (exact placement), in the page's anchor paragraph.
    std::uint32_t nextId() { return ++lastId_; }
    std::uint32_t nextStacking() { return ++lastStacking_; }
    std::string frameProperties(const TwipBox& box);
    void openTextBoxShape(const TwipBox& box, const std::string& rotation);
    void closeTextBoxShape(const char* direction, const std::int64_t insets[4]);
    std::string textBoxParagraphs(const WriterTextDetail& detail, const drawing::DetailedTextBox& placed,
                                  const std::string& frame, std::int64_t indent);
    void writeTextBox(const WriterTextBlock& block, std::int64_t pageWidth, std::int64_t pageHeight);
    void writeDetailedTextBox(const WriterTextDetail& detail, std::int64_t pageWidth, std::int64_t pageHeight);
    enum class LineFitting { None, NarrowerOnly, Both };
    void appendLine(std::string& out, const WriterTextDetail& detail, const WriterTextLine& line, LineFitting fitting);
    void appendSpanProperties(std::string& out, const WriterTextDetail& detail, const WriterTextSpan& span,
                              const std::string& fitting) const;
    void appendBlockProperties(std::string& out, const WriterTextBlock& block) const;
    std::string installedFamily(const WriterFace& face) const;
    void writePicture(const WriterPicture& picture, int recordIndex);
    void writeEncodedPicture(const WriterEncodedPicture& picture, int recordIndex);
    void writePictureShape(const std::string& relationshipId, const drawing::PictureFrame& frame);
    void finishLines();
    void finishShapes();
    void writeShapeGroup(std::size_t first, std::size_t end);
    bool underFlowingText(const WriterShape& shape) const;

    // Flowing text (docx_flow.cpp).
    std::string sectionProperties(std::int64_t width, std::int64_t height, const flow::PageStructure* structure,
                                  const flow::FlowBand* band, bool continuous) const;
    void writeFlowingBlock(const WriterTextBlock& block, const WriterTextDetail* detail, bool firstOnPage);
    void writeFlowBands(const flow::PageStructure& structure, std::int64_t width, std::int64_t height,
                        std::int64_t cursor);
    std::int64_t writeFlowParagraph(const flow::FlowParagraph& paragraph, std::int64_t columnLeft,
                                    std::int64_t columnRight, std::int64_t cursor, const flow::FlowParagraph* next,
                                    bool inCell = false, bool columnBreak = false);
    std::int64_t writeFlowTable(const flow::FlowTable& table, std::int64_t marginLeft, std::int64_t cursor);
    void writeFlowingLine(std::string& out, const WriterTextDetail& detail, const WriterTextLine& line,
                          bool cutHyphen, std::int64_t room, double share);
    void writeSpacerParagraph(std::int64_t height, bool columnBreak = false);

    PartOutput& out_;
    MediaStore& media_;
    faces::FontCatalogue* faces_;
    std::map<std::string, FaceClass> fonts_;  // installed family -> its kind
    bool documentHasPictures_ = false;        // from the first pass
    bool started_ = false;
    int pageNumber_ = 0;
    std::uint32_t lastId_ = 0;
    std::uint32_t lastStacking_ = 0;
    std::string warnings_;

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
    std::vector<TwipBox> flowingText_;  // where the page's flowing text lies
    drawing::LineRun lineRun_;          // the current run of lines, drawn when another kind of record or the page ends
    drawing::ShapeRun shapeRun_;        // the current run of shapes, likewise
    std::int64_t flowPageHeight_ = 0;   // twips, of the page whose flowing text is being written
};

}  // namespace quillmark::docx
