#pragma once
// Where the document's links lead and where its bookmarks lie, decided once for both companion
// writers. A link of the PDF to an address becomes an external link to that address, escaped so it
// is a valid URI in any package or field; a link to a place in the document becomes an internal
// link to a bookmark placed there; every entry of the PDF's outline becomes a bookmark at its
// destination, named after its title. Bookmark names are legal in both formats: at most 40
// characters, letters, digits and underscores only, starting with a letter, unique in the document.
//
// A bookmark lies at the start of a line of text: the first line within its page (the one nearest
// the top, then the leftmost) whose baseline is not above the destination's top; on a page without
// such a line, at the start of the page.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/writer_model.h"

namespace quillmark::companion {

// Where a link of the page leads, as the writers spell it.
struct LinkTarget {
    std::string uri;       // an external link: the address, escaped (escapedUri)
    std::string bookmark;  // an internal link: the name of the bookmark at its destination
};

// The links and bookmarks of the page being written.
struct PageAnchors {
    std::vector<LinkTarget> links;  // one per link record of the page, in order
    std::vector<std::pair<const WriterTextLine*, std::string>> bookmarks;  // line and name, in order
    std::vector<std::string> pageStartBookmarks;  // on a page without a line at or below them

    // The target of the link the span lies in; null when it lies in none or the link leads nowhere
    // this document can follow.
    const LinkTarget* linkOf(const WriterTextSpan& span) const;
    // The names of the bookmarks that start at the line (or at a copy of it), in order; each name
    // once.
    std::vector<std::string> bookmarksAt(const WriterTextLine& line) const;

private:
    mutable std::vector<bool> placed_;  // which bookmarks bookmarksAt has handed out
};

class DocumentAnchors {
public:
    // First pass: notes the page's outline entries and the destinations of its links.
    void notePage(const WriterPage& page);
    // Second pass: the links and bookmarks of the page, `number` counted from 1 over the record file.
    PageAnchors pageAnchors(const WriterPage& page, int number);

    // How many bookmarks the document has (after the first pass).
    std::size_t bookmarkCount();

private:
    struct Destination {
        int page = 0;
        float top = -1;
        std::string title;  // an outline entry's; empty for a link's destination
        std::string name;   // given when the first pass is over
    };
    using Place = std::pair<int, long>;  // page and top, rounded
    static Place placeOf(int page, float top);
    void nameDestinations();
    int targetPageOf(const WriterLink& link, int number) const;

    struct LinkNoted {
        int page = 0;  // the page it lies on
        WriterLink link;
    };

    int pages_ = 0;
    bool named_ = false;
    std::vector<Destination> destinations_;
    std::vector<LinkNoted> linksNoted_;              // links to places, until the destinations are named
    std::map<Place, std::size_t> linkDestinations_;  // a destination's place -> its index in destinations_
    std::multimap<int, std::size_t> byPage_;         // page -> the destinations on it, in order
};

// A title as a legal bookmark name, not yet unique: its letters and digits, spaces and other
// characters as single underscores, a letter first, at most 40 characters. "Bookmark" for a title
// without letters or digits.
std::string bookmarkName(std::string_view title);

// A link's address as a valid URI: characters a URI cannot hold (spaces, quotes, angle brackets,
// backslashes, braces, controls, and every byte beyond ASCII) percent-encoded, a percent sign that
// starts no escape as %25. An address starting "www." gets "http://". Empty when the address is
// not one a document should follow: only http, https, ftp, mailto, tel and news are.
std::string escapedUri(std::string_view uri);

}  // namespace quillmark::companion
