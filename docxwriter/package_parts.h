#pragma once
// The parts of a Word document besides its body and its pictures, and the relationships that tie
// them together. Each is a small XML text, made once the body is written (the font table names
// the faces the body used, the body's relationships its pictures).
//
//   [Content_Types].xml            the type of every part: by extension (relationships, XML,
//                                  PNG, JPEG) and by name for the main parts
//   _rels/.rels                    the package's parts: the document, its core and app properties
//   word/document.xml              the body (written page by page, not here)
//   word/_rels/document.xml.rels   the body's styles, numbering, settings, font table, pictures,
//                                  headers and footers, and external links
//   word/styles.xml                the defaults every paragraph and run starts from, and the
//                                  document's styles (docxwriter/style_parts.h)
//   word/numbering.xml             the document's lists, where it has any (docxwriter/style_parts.h)
//   word/settings.xml              tab stops and the layout rules of current word processors
//   word/fontTable.xml             the faces the runs name
//   word/headerN.xml, footerN.xml  the running text: headers and footers
//   word/media/imageN.png|jpeg     the pictures (not here)
//   docProps/core.xml, app.xml     when the document was made and by what, its pages

#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "companion/page_sink.h"
#include "faces/font_table.h"
#include "records/writer_model.h"

namespace quillmark::docx {

// What opens every part, and the namespace of WordprocessingML.
constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kWordNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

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

// numbering: the document has lists, and so a numbering part; running: its header and footer parts.
std::string contentTypesPart(bool numbering, const std::vector<RunningTextPart>& running = {});
std::string packageRelationshipsPart();
// hyperlinks: the external links' relationship ids and escaped addresses.
std::string documentRelationshipsPart(const std::vector<MediaPart>& media, bool numbering,
                                      const std::vector<RunningTextPart>& running = {},
                                      const std::vector<std::pair<std::string, std::string>>& hyperlinks = {});
// evenAndOddHeaders: the document's even pages have running text of their own.
std::string settingsPart(bool evenAndOddHeaders = false);
std::string fontTablePart(const std::vector<faces::FontTableEntry>& fonts);
std::string corePropertiesPart(std::time_t created);
std::string appPropertiesPart(int pages);

}  // namespace quillmark::docx
