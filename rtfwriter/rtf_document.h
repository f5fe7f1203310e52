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

#include "flow/page_structure.h"
#include "output/writer_model.h"
#include "faces/font_catalogue.h"
#include "drawing/line_path.h"
#include "drawing/picture_frame.h"
#include "drawing/shape_run.h"
#include "rtfwriter/rtf_output.h"
#include "rtfwriter/rtf_text.h"

namespace quillmark::rtf {

using drawing::LinePath;
using drawing::LinePen;
using drawing::LineRun;
using drawing::PathPoint;
using drawing::ShapeRun;
using drawing::TwipBox;

class RtfDocument {
public:
    // installedFaces: the installed faces that stand in for the PDF's and measure its lines;
    // without them the font table names the PDF's faces and lines keep the word processor's own
    // spacing.
    RtfDocument(RtfOutput& out, RtfTextEncoder& text, faces::FontCatalogue* installedFaces = nullptr)
        : out_(out), text_(text), faces_(installedFaces) {}

    // First pass: notes the text colours and faces of a page, and whether it holds pictures.
    void collectColours(const WriterPage& page);

    // Second pass: the document head comes with the first page; every page is one section with the
    // page's size and zero margins.
    void writePage(const WriterPage& page);
    // Closes the document. A document without pages gets one empty default page.
    void finish();

    // Warnings about records that could not be shown (a picture whose bitmap is damaged, ...).
    const std::string& warnings() const { return warnings_; }

private:
    void writeHead(const WriterPage& firstPage);
    void writeTextBox(const WriterTextBlock& block, std::int64_t pageWidth, std::int64_t pageHeight);
    void writeDetailedTextBox(const WriterTextDetail& detail, std::int64_t pageWidth, std::int64_t pageHeight);
    enum class LineFitting { None, NarrowerOnly, Both };
    // The character format a run goes into: a text box's paragraphs start plain, a flowing
    // paragraph in the format of its first run.
    enum class Around { Plain, AnyFormat };
    void appendLine(const WriterTextDetail& detail, const WriterTextLine& line, LineFitting fitting, Around around);
    std::string spanFormat(const WriterTextDetail& detail, const WriterTextSpan& span, Around around) const;
    int fontIndex(const WriterFace& face) const;
    std::string installedFamily(const WriterFace& face) const;
    void writeFlowingBlock(const WriterTextBlock& block, const WriterTextDetail* detail, bool firstOnPage);
    // Flowing text set as bands of columns of paragraphs (rtf_flow.cpp).
    std::string sectionHead(std::int64_t width, std::int64_t height, const flow::PageStructure* structure,
                            const flow::FlowBand* band) const;
    void writeFlowBands(const flow::PageStructure& structure, std::int64_t width, std::int64_t height,
                        std::int64_t cursor);
    std::int64_t writeFlowParagraph(const flow::FlowParagraph& paragraph, std::int64_t columnLeft,
                                    std::int64_t columnRight, std::int64_t cursor, const flow::FlowParagraph* next,
                                    bool inCell = false, bool endsCell = false);
    std::int64_t writeFlowTable(const flow::FlowTable& table, std::int64_t marginLeft, std::int64_t cursor);
    void writeFlowingLine(const WriterTextDetail& detail, const WriterTextLine& line, bool cutHyphen,
                          std::int64_t room, double share);
    void writePicture(const WriterPicture& picture, int recordIndex);
    void writeEncodedPicture(const WriterEncodedPicture& picture, int recordIndex);
    void writePictureShape(const char* blip, std::uint32_t pixelWidth, std::uint32_t pixelHeight,
                           const drawing::PictureFrame& frame, std::string_view bytes);
    void writeLine(const WriterLine& line);
    void finishLines();
    // Opens a group of drawing objects whose coordinates are page twips, and one of its members.
    void startGroup(const TwipBox& group, bool behindText);
    void startGroupMember(const TwipBox& box);
    void writeLineGroup();
    void writeStraightLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, const LinePen& pen);
    void writeFreeformBody(const LinePath& path, const TwipBox& box);
    void shapeStart(const char* keyword, std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                    bool behindText);
    void finishShapes();
    void writeShapeGroup(std::size_t first, std::size_t end);
    void flushBufferIfLarge();
    void property(const char* name, std::int64_t value);
    std::string characterFormat(const WriterTextBlock& block) const;

    RtfOutput& out_;
    RtfTextEncoder& text_;
    faces::FontCatalogue* faces_;
    std::map<std::uint32_t, int> colours_;  // colour -> index in the colour table (1-based)
    struct FontEntry {
        int index = 0;  // in the font table; 0 is the default face of text without detail
        FaceClass faceClass = FaceClass::Unknown;
    };
    std::map<std::string, FontEntry> fonts_;  // installed family -> its font table entry
    bool started_ = false;
    int pageNumber_ = 0;
    std::string warnings_;
    std::string buffer_;
    LineRun lineRun_;  // the current run of lines, drawn when another kind of record or the page ends
    bool documentHasPictures_ = false;  // from the first pass
    // The page being written has flowing text: its graphics lie behind the text, and its text
    // boxes keep their last \par.
    bool textFlowsOnPage_ = true;
    std::vector<TwipBox> flowingText_;  // where the page's flowing text lies
    bool underFlowingText(const WriterShape& shape) const;
    ShapeRun shapeRun_;  // the current run of shapes, drawn when another kind of record or the page ends
    std::int64_t flowPageHeight_ = 0;  // twips, of the page whose flowing text is being written
    bool endsParagraphWithBox(bool turned, std::int64_t indent, std::int64_t exactHeight) const;
};

}  // namespace quillmark::rtf
