#pragma once
// The parts of a Word document besides its body and its pictures, and the relationships that tie
// them together. Each is a small XML text, made once the body is written (the font table names
// the faces the body used, the body's relationships its pictures).
//
//   [Content_Types].xml            the type of every part: by extension (relationships, XML,
//                                  PNG, JPEG) and by name for the main parts
//   _rels/.rels                    the package's parts: the document, its core and app properties
//   word/document.xml              the body (written page by page, not here)
//   word/_rels/document.xml.rels   the body's styles, settings, font table and pictures
//   word/styles.xml                the defaults every paragraph and run starts from
//   word/settings.xml              tab stops and the layout rules of current word processors
//   word/fontTable.xml             the faces the runs name
//   word/headerN.xml, footerN.xml  the running text: headers and footers
//   word/media/imageN.png|jpeg     the pictures (not here)
//   docProps/core.xml, app.xml     when the document was made and by what, its pages

#include <ctime>
#include <string>
#include <vector>

#include "companion/page_sink.h"
#include "faces/font_table.h"
#include "records/writer_model.h"

namespace quillmark::docx {

// Where the parts lie in the package.
constexpr const char* kDocumentPart = "word/document.xml";
constexpr const char* kDocumentRelationshipsPart = "word/_rels/document.xml.rels";

// A picture of the body: its relationship id, its part name within word/ ("media/image1.png"),
// the file that holds its bytes, and whether it is a JPEG (else a PNG).
struct MediaPart {
    std::string relationshipId;
    std::string target;
    std::string file;
    bool jpeg = false;
};

// A header or footer part: its relationship id, its part name within word/ ("header1.xml"), and
// its XML.
struct RunningTextPart {
    std::string relationshipId;
    std::string target;
    bool footer = false;
    std::string xml;
    companion::RunningPart part = companion::RunningPart::None;
};

// The face of text that names none: Arial, as in the RTF the other companion writer writes.
constexpr const char* kDefaultFamily = "Arial";

std::string contentTypesPart(const std::vector<RunningTextPart>& running = {});
std::string packageRelationshipsPart();
std::string documentRelationshipsPart(const std::vector<MediaPart>& media, const std::vector<RunningTextPart>& running = {});
std::string stylesPart();
// evenAndOddHeaders: the document's even pages have running text of their own.
std::string settingsPart(bool evenAndOddHeaders = false);
std::string fontTablePart(const std::vector<faces::FontTableEntry>& fonts);
std::string corePropertiesPart(std::time_t created);
std::string appPropertiesPart(int pages);

}  // namespace quillmark::docx
