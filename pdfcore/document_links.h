#pragma once
// Where a document leads its reader: the link annotations of a page and the document's outline
// (its bookmarks), with every destination resolved to a page and a place on it. Positions are in
// device units at the given resolution, y down, in the frame the page is displayed in (its crop
// box, turned as the page says), so they meet what the capture device records.

#include <string>
#include <vector>

class PDFDoc;

namespace quillmark {

struct DocumentLink {
    enum class Action { None, Uri, Page };
    double left = 0, top = 0, right = 0, bottom = 0;  // on its own page
    Action action = Action::None;
    std::string uri;      // Uri: as the PDF gives it (bytes, usually ASCII)
    int targetPage = 0;   // Page: 1-based
    double targetTop = -1;  // Page: on the target page; negative where the destination names no place
};

struct OutlineEntry {
    std::string title;  // UTF-8
    int depth = 1;      // 1 for a top-level entry
    int page = 0;       // 1-based; 0 where it leads to no page of this document
    double top = -1;    // on that page; negative where the destination names no place
};

// The link annotations of a page (1-based), in the page's order; none for a page that does not exist.
std::vector<DocumentLink> pageLinks(PDFDoc& document, int pageNumber, double resolution);

// The document's outline in reading order (an entry before its children), at most kMostOutlineEntries
// entries and kDeepestOutline levels deep.
constexpr int kMostOutlineEntries = 10000;
constexpr int kDeepestOutline = 9;
std::vector<OutlineEntry> documentOutline(PDFDoc& document, double resolution);

}  // namespace quillmark
