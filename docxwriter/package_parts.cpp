/*
 * Builds the small XML parts of the package as strings, each from its arguments alone, with no
 * state kept between calls. What ties them together is agreement: the numbering flag and the list
 * of headers and footers given to the content types must be the ones given to the body's
 * relationships, and the relationship ids written here must be those the body refers to. The
 * relationship helper writes the entries of both relationship parts.
 */
#include "docxwriter/package_parts.h"

#include "docxwriter/xml_text.h"

namespace quillmark::docx {
namespace {

constexpr const char* kRelationshipTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The id and target go through appendXmlText, but the type is added as it stands, so it must hold
// no characters special to XML. The result ends in "/>", which the hyperlink loop of
// documentRelationshipsPart counts on.
std::string relationship(const std::string& id, const std::string& type, const std::string& target) {
    std::string xml = "<Relationship Id=\"";
    appendXmlText(xml, id);
    xml += "\" Type=\"" + type + "\" Target=\"";
    appendXmlText(xml, target);
    return xml + "\"/>";
}

}  // namespace

// Pictures need no entry of their own: the png and jpeg defaults cover them by extension, so the
// extensions MediaStore gives its targets must stay the same as these. The other parts share the
// extension xml, whose default is too general for Word, and so are named one by one.
std::string contentTypesPart(bool numbering, const std::vector<RunningTextPart>& running) {
    const std::string main = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    std::string parts;
    // A target is relative to word/, while an override wants the full name from the package root:
    // header1.xml becomes /word/header1.xml with the type ending in header+xml.
    for (const RunningTextPart& part : running) {
        parts += "<Override PartName=\"/word/" + part.target + "\" ContentType=\"" + main +
                 (part.footer ? "footer+xml" : "header+xml") + "\"/>";
    }
    return std::string(kXmlHead) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Default Extension=\"png\" ContentType=\"image/png\"/>"
           "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
           "<Override PartName=\"/word/document.xml\" ContentType=\"" + main + "document.main+xml\"/>"
           "<Override PartName=\"/word/styles.xml\" ContentType=\"" + main + "styles+xml\"/>" +
           (numbering ? "<Override PartName=\"/word/numbering.xml\" ContentType=\"" + main + "numbering+xml\"/>"
                      : std::string()) +
           "<Override PartName=\"/word/settings.xml\" ContentType=\"" + main + "settings+xml\"/>"
           "<Override PartName=\"/word/fontTable.xml\" ContentType=\"" + main + "fontTable+xml\"/>" + parts +
           "<Override PartName=\"/docProps/core.xml\" "
           "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
           "<Override PartName=\"/docProps/app.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
           "</Types>";
}

// These targets start at the package root, hence the word/ prefix that the body's relationships
// leave out. The ids need to be unique only within this part.
std::string packageRelationshipsPart() {
    return std::string(kXmlHead) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           relationship("rId1", std::string(kRelationshipTypes) + "officeDocument", "word/document.xml") +
           relationship("rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                        "docProps/core.xml") +
           relationship("rId3", std::string(kRelationshipTypes) + "extended-properties", "docProps/app.xml") +
           "</Relationships>";
}

std::string documentRelationshipsPart(const std::vector<MediaPart>& media, bool numbering,
                                      const std::vector<RunningTextPart>& running,
                                      const std::vector<std::pair<std::string, std::string>>& hyperlinks) {
    // The targets here are relative to word/, where the body lies. The fixed ids share one set
    // with those of the pictures, running text and links passed in, so none of those may repeat
    // one of them or each other.
    std::string xml = std::string(kXmlHead) +
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                      relationship("rIdStyles", std::string(kRelationshipTypes) + "styles", "styles.xml") +
                      (numbering ? relationship("rIdNumbering", std::string(kRelationshipTypes) + "numbering",
                                                "numbering.xml")
                                 : std::string()) +
                      relationship("rIdSettings", std::string(kRelationshipTypes) + "settings", "settings.xml") +
                      relationship("rIdFonts", std::string(kRelationshipTypes) + "fontTable", "fontTable.xml");
    for (const MediaPart& part : media) {
        xml += relationship(part.relationshipId, std::string(kRelationshipTypes) + "image", part.target);
    }
    for (const RunningTextPart& part : running) {
        xml += relationship(part.relationshipId, std::string(kRelationshipTypes) + (part.footer ? "footer" : "header"),
                            part.target);
    }
    for (const auto& [id, address] : hyperlinks) {
        std::string link = relationship(id, std::string(kRelationshipTypes) + "hyperlink", address);
        // Inserts the attribute just before the closing "/>", the last two characters, so that
        // Target="x"/> becomes Target="x" TargetMode="External"/>. Without it the address would be
        // taken for a part inside the package.
        link.insert(link.size() - 2, " TargetMode=\"External\"");
        xml += link;
    }
    return xml + "</Relationships>";
}

// Tab stops every half inch, as in RTF; the layout rules of current word processors.
std::string settingsPart(bool evenAndOddHeaders) {
    // The schema fixes the order of these elements, so a new setting must go in at its own place.
    // Without evenAndOddHeaders Word ignores headers and footers meant for even pages, and without
    // the compatibilityMode setting it opens the document in compatibility mode.
    return std::string(kXmlHead) + "<w:settings xmlns:w=\"" + kWordNamespace + "\">" +
           "<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"720\"/>" +
           (evenAndOddHeaders ? "<w:evenAndOddHeaders/>" : "") +
           "<w:characterSpacingControl w:val=\"doNotCompress\"/>"
           "<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" "
           "w:val=\"15\"/></w:compat>"
           "</w:settings>";
}

std::string fontTablePart(const std::vector<faces::FontTableEntry>& fonts) {
    std::string xml = std::string(kXmlHead) + "<w:fonts xmlns:w=\"" + kWordNamespace + "\">";
    // Writes one font, its children in the order the schema wants: altName, panose1, charset,
    // family, pitch. An empty alternative name or panose leaves its element out. The panose is not
    // escaped, unlike the two names.
    auto entry = [&xml](const faces::FontTableEntry& font) {
        xml += "<w:font w:name=\"";
        appendXmlText(xml, font.family);
        xml += "\">";
        if (!font.altName.empty()) {
            xml += "<w:altName w:val=\"";
            appendXmlText(xml, font.altName);
            xml += "\"/>";
        }
        if (!font.panose.empty()) xml += "<w:panose1 w:val=\"" + font.panose + "\"/>";
        xml += "<w:charset w:val=\"00\"/><w:family w:val=\"";
        // Any class not named here, sans serif among them, becomes swiss.
        xml += font.faceClass == FaceClass::Serif       ? "roman"
               : font.faceClass == FaceClass::Monospace ? "modern"
               : font.faceClass == FaceClass::Symbol    ? "auto"
                                                        : "swiss";
        xml += "\"/><w:pitch w:val=\"";
        xml += font.fixedPitch ? "fixed" : "variable";
        xml += "\"/></w:font>";
    };
    // The default face is added at the end unless the list already has it, so even an empty list
    // gives one font. The comparison is exact: a family spelled "arial" would not count, and Arial
    // would still be added.
    bool defaultListed = false;
    for (const faces::FontTableEntry& font : fonts) {
        entry(font);
        defaultListed = defaultListed || font.family == kDefaultFamily;
    }
    if (!defaultListed) entry(faces::FontTableEntry{kDefaultFamily, {}, FaceClass::Sans, false, {}});
    return xml + "</w:fonts>";
}

std::string corePropertiesPart(std::time_t created) {
    // The epoch stands in when gmtime_r cannot represent the time. A time of 86400 gives
    // 1970-01-02T00:00:00Z, twenty characters and the terminator, so the buffer has room even for
    // a much longer year.
    char stamp[32] = "1970-01-01T00:00:00Z";
    std::tm utc{};
    if (gmtime_r(&created, &utc)) std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    // The document is new, so the same moment serves as both its creation and its last change.
    const std::string when = stamp;
    return std::string(kXmlHead) +
           "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" + when + "</dcterms:created>"
           "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + when + "</dcterms:modified>"
           "</cp:coreProperties>";
}

// The page count is written as given, so the caller must know the final number by then: 12 pages
// give <Pages>12</Pages>.
std::string appPropertiesPart(int pages) {
    return std::string(kXmlHead) +
           "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
           "<Application>Quillmark docx</Application><Pages>" + std::to_string(pages) + "</Pages></Properties>";
}

}  // namespace quillmark::docx
