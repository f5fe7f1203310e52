#pragma once
// What a tagged PDF's structure tree says its marked content is: headings, paragraphs, list
// labels and bodies, table cells, artifacts. The tree is read once per document into a map from
// (page, content stream, marked-content id) to a small role record; the capture device gives each
// character the role of the marked content it is drawn in.
//
// The tree is walked through the core's object layer: element types are resolved through the
// role map to standard types, an element's /Pg is inherited by its children, a marked-content
// reference (/Type /MCR) may name its own page and the form XObject (/Stm) its id belongs to.
// A tree that cannot be trusted (an element reached twice, as in a cycle; a /Pg that is not a
// page of the document; more elements or depth than kMaxStructureElements / kMaxStructureDepth)
// gives no roles at all: the document converts as if it had no tree.

#include <cstdint>
#include <map>
#include <tuple>

class PDFDoc;

namespace quillmark {

inline constexpr int kMaxStructureElements = 400000;
inline constexpr int kMaxStructureDepth = 200;

enum class ContentKind : std::uint8_t {
    None = 0,        // not in the tree
    Other = 1,       // in the tree, under no type listed here (Span, Div, Figure, a custom type ...)
    Paragraph = 2,   // P
    Heading = 3,     // H, H1-H6
    ListLabel = 4,   // Lbl of a list item
    ListBody = 5,    // LBody, or a list item's content outside Lbl and LBody, or a P inside either
    TableCell = 6,   // TD or TH, or a P inside one
    Artifact = 7,    // an Artifact element, or content marked /Artifact in the content stream
};

// The role of one piece of marked content. Identities count the document's elements in the
// tree's order from 1; 0 is none.
struct ContentRole {
    ContentKind kind = ContentKind::None;
    std::uint8_t headingLevel = 0;  // 1-6 for a heading: Hn's n; H's number of enclosing Sect, at least 1
    std::uint32_t element = 0;      // the element that decided the kind: lines of one element share it
    std::uint32_t list = 0;         // the innermost list (L) the content lies in
    std::uint8_t listDepth = 0;     // how many lists enclose it: 1 for a list not inside another
    std::uint32_t table = 0;        // the innermost table the content lies in
    std::uint16_t row = 0;          // the cell's row in its table, from 0 (THead, TBody and TFoot count on)
    std::uint16_t column = 0;       // the cell's first column, from 0, after the spans of the cells before it
    bool headerCell = false;        // TH
    bool operator==(const ContentRole&) const = default;
};

// Where a piece of marked content lies: the page (from 1), the form XObject whose content stream
// holds it (its object number and generation; -1 for the page's own content) and its id.
struct MarkedContentKey {
    int page = 0;
    int streamNum = -1;
    int streamGen = -1;
    int mcid = -1;
    bool operator<(const MarkedContentKey& other) const {
        return std::tie(page, streamNum, streamGen, mcid) <
               std::tie(other.page, other.streamNum, other.streamGen, other.mcid);
    }
};

struct DocumentStructure {
    std::map<MarkedContentKey, ContentRole> roles;
    bool empty() const { return roles.empty(); }
    // The role of a piece of marked content; kind None when the tree does not hold it.
    ContentRole roleOf(const MarkedContentKey& key) const {
        const auto found = roles.find(key);
        return found == roles.end() ? ContentRole{} : found->second;
    }
};

// Reads the document's structure tree; empty without one or when it cannot be trusted.
DocumentStructure readDocumentStructure(PDFDoc& document);

// The role of marked content drawn in an /Artifact sequence of the content stream.
inline ContentRole artifactRole() {
    ContentRole role;
    role.kind = ContentKind::Artifact;
    return role;
}

}  // namespace quillmark
