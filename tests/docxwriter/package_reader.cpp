/*
 * Turns a zip package into named byte strings, and XML text into a tree that can be searched.
 * PackageReader's constructor does all the archive work and closes the archive before it returns,
 * so later calls just look things up in memory. parseXml hands a ParseState to three expat
 * callbacks, which fill the element vector and track the open elements. The queries rely on the
 * order this leaves behind: a parent comes before its descendants, and these follow it without a
 * gap.
 */
#include "tests/docxwriter/package_reader.h"

#include <expat.h>
#include <zip.h>

namespace quillmark::test {
namespace {

struct ParseState {
    XmlDocument* document;
    // Indices of the elements not yet closed, innermost last. An index stays valid when the vector
    // grows and moves its elements; a pointer would not.
    std::vector<int> open;
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* state = static_cast<ParseState*>(data);
    XmlElement element;
    element.name = name;
    for (int i = 0; attributes[i]; i += 2) element.attributes[attributes[i]] = attributes[i + 1];
    element.parent = state->open.empty() ? -1 : state->open.back();
    state->document->elements.push_back(std::move(element));
    state->open.push_back(static_cast<int>(state->document->elements.size()) - 1);
}

void XMLCALL onEnd(void* data, const XML_Char*) { static_cast<ParseState*>(data)->open.pop_back(); }

// Expat may deliver one stretch of text in several calls, so the pieces are appended.
void XMLCALL onText(void* data, const XML_Char* text, int length) {
    auto* state = static_cast<ParseState*>(data);
    if (!state->open.empty()) state->document->elements[state->open.back()].text.append(text, length);
}

}  // namespace

XmlDocument parseXml(const std::string& text) {
    XmlDocument document;
    ParseState state{&document, {}};
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onText);
    if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_ERROR) {
        // After an error the elements read so far stay in the document, so a caller tells failure
        // by this string, not by an empty list.
        document.error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                         std::to_string(XML_GetCurrentLineNumber(parser)) + ", column " +
                         std::to_string(XML_GetCurrentColumnNumber(parser));
    }
    XML_ParserFree(parser);
    return document;
}

bool XmlDocument::within(int element, int ancestor) const {
    // The walk starts at the parent, so an element is not within itself.
    for (int at = elements[element].parent; at >= 0; at = elements[at].parent) {
        if (at == ancestor) return true;
    }
    return false;
}

std::vector<int> XmlDocument::all(const std::string& name, int ancestor) const {
    std::vector<int> found;
    for (int i = 0; i < static_cast<int>(elements.size()); ++i) {
        if (elements[i].name == name && (ancestor < 0 || within(i, ancestor))) found.push_back(i);
    }
    return found;
}

std::string XmlDocument::runText(int element) const {
    std::string text;
    for (int i = element + 1; i < static_cast<int>(elements.size()) && within(i, element); ++i) {
        if (elements[i].name == "w:t") text += elements[i].text;
        // Tab stop settings of a paragraph are also named w:tab; one directly inside a run is a
        // typed tab.
        if (elements[i].name == "w:tab" && elements[elements[i].parent].name == "w:r") text += '\t';
        if (elements[i].name == "w:br" && attribute(i, "w:type").empty()) text += '\n';
        if (elements[i].name == "w:softHyphen") text += "\xC2\xAD";
    }
    return text;
}

std::string XmlDocument::attribute(int element, const std::string& name) const {
    auto found = elements[element].attributes.find(name);
    return found == elements[element].attributes.end() ? std::string() : found->second;
}

PackageReader::PackageReader(const std::string& path) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        error_ = "cannot open the package " + path + " (libzip error " + std::to_string(code) + ")";
        return;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0) continue;
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        std::string bytes(static_cast<std::size_t>(stat.size), '\0');
        // A short read counts as a failure too. The null test has to come first, as zip_fread
        // needs an open file.
        if (!file || zip_fread(file, bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) {
            error_ = std::string("cannot read the part ") + stat.name;
        }
        if (file) zip_fclose(file);
        // The name belongs to the archive, so it is copied before zip_close. A repeated name is
        // listed twice here, while parts_ keeps the bytes of the last one.
        names_.push_back(stat.name);
        parts_[stat.name] = std::move(bytes);
    }
    zip_close(archive);
}

std::optional<std::string> PackageReader::part(const std::string& name) const {
    auto found = parts_.find(name);
    if (found == parts_.end()) return std::nullopt;
    return found->second;
}

}  // namespace quillmark::test
