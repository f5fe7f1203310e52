#include "companion/document_anchors.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace quillmark::companion {
namespace {

constexpr std::size_t kLongestBookmarkName = 40;

bool asciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool asciiDigit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The line a destination on the page starts at: the upright line of text on the page nearest its
// top that is not above the destination.
const WriterTextLine* lineAtOrBelow(const WriterPage& page, float top) {
    const WriterTextLine* best = nullptr;
    for (const WriterRecord& record : page.records) {
        const WriterTextDetail* detail = record.kind == kWriterTextDetail ? record.textDetail() : nullptr;
        if (!detail || detail->angle != 0) continue;
        for (const WriterTextLine& line : detail->lines) {
            // Text beyond the page's edges (a printer's slug outside the crop box) is not written
            // where the text flows.
            if (line.spans.empty() || line.baseline < 0 || line.baseline > static_cast<float>(page.height) ||
                line.x < 0 || line.x > static_cast<float>(page.width)) {
                continue;
            }
            // A destination names the top of what it shows; the line's baseline lies below it, or a
            // little above where the destination points at the baseline itself.
            const float slack = line.spans.front().size * 0.2f;
            if (top >= 0 && line.baseline + slack < top) continue;
            if (!best || line.baseline < best->baseline || (line.baseline == best->baseline && line.x < best->x)) {
                best = &line;
            }
        }
    }
    return best;
}

}  // namespace

const LinkTarget* PageAnchors::linkOf(const WriterTextSpan& span) const {
    if (span.link == 0 || span.link > links.size()) return nullptr;
    const LinkTarget& target = links[span.link - 1];
    return target.uri.empty() && target.bookmark.empty() ? nullptr : &target;
}

std::vector<std::string> PageAnchors::bookmarksAt(const WriterTextLine& line) const {
    // The line may be a copy (text blocks joined into one box copy their lines): it is the same
    // line where it lies at the same place with the same length. Each bookmark is handed out once.
    std::vector<std::string> names;
    placed_.resize(bookmarks.size(), false);
    for (std::size_t i = 0; i < bookmarks.size(); ++i) {
        const WriterTextLine* at = bookmarks[i].first;
        if (placed_[i] || at == nullptr) continue;
        if (at == &line || (at->x == line.x && at->baseline == line.baseline && at->width == line.width)) {
            names.push_back(bookmarks[i].second);
            placed_[i] = true;
        }
    }
    return names;
}

DocumentAnchors::Place DocumentAnchors::placeOf(int page, float top) {
    return {page, top < 0 ? -1L : std::lround(top)};
}

// A link names its target by the PDF's page numbers; the record file holds the pages of the range
// in order, one for each, so the target lies as many pages away as in the PDF.
int DocumentAnchors::targetPageOf(const WriterLink& link, int number) const {
    if (link.action != LinkAction::Page || link.sourcePage == 0 || link.targetPage == 0) return 0;
    const long long target =
        static_cast<long long>(number) + static_cast<long long>(link.targetPage) - static_cast<long long>(link.sourcePage);
    return target >= 1 && target <= pages_ ? static_cast<int>(target) : 0;
}

void DocumentAnchors::notePage(const WriterPage& page) {
    ++pages_;
    for (const WriterRecord& record : page.records) {
        if (const WriterOutlineEntry* entry = record.kind == kWriterOutlineEntry ? record.outlineEntry() : nullptr) {
            destinations_.push_back(Destination{pages_, entry->top, entry->title, {}});
        }
        if (const WriterLink* link = record.kind == kWriterLink ? record.link() : nullptr) {
            if (link->action == LinkAction::Page) linksNoted_.push_back(LinkNoted{pages_, *link});
        }
    }
}

// Outline entries are named after their titles, in the outline's order; a link's destination takes
// the name of the outline entry at the same place, or one after its page.
void DocumentAnchors::nameDestinations() {
    named_ = true;
    std::set<std::string> taken;
    std::map<std::string, int> nextSuffix;  // a base name -> the suffix to try next
    auto unique = [&taken, &nextSuffix](const std::string& base) {
        std::string name = base;
        int& n = nextSuffix.try_emplace(base, 2).first->second;
        while (taken.contains(name)) {
            const std::string suffix = "_" + std::to_string(n++);
            name = base.substr(0, kLongestBookmarkName - suffix.size()) + suffix;
        }
        taken.insert(name);
        return name;
    };
    for (std::size_t i = 0; i < destinations_.size(); ++i) {
        destinations_[i].name = unique(bookmarkName(destinations_[i].title));
        linkDestinations_.emplace(placeOf(destinations_[i].page, destinations_[i].top), i);
    }
    for (const LinkNoted& noted : linksNoted_) {
        const int target = targetPageOf(noted.link, noted.page);
        if (target == 0) continue;
        const Place place = placeOf(target, noted.link.targetTop);
        if (linkDestinations_.contains(place)) continue;
        Destination destination{target, noted.link.targetTop, {}, unique("Page" + std::to_string(target))};
        destinations_.push_back(std::move(destination));
        linkDestinations_.emplace(place, destinations_.size() - 1);
    }
    linksNoted_.clear();
    for (std::size_t i = 0; i < destinations_.size(); ++i) byPage_.emplace(destinations_[i].page, i);
}

PageAnchors DocumentAnchors::pageAnchors(const WriterPage& page, int number) {
    if (!named_) nameDestinations();
    PageAnchors anchors;
    for (const WriterRecord& record : page.records) {
        const WriterLink* link = record.kind == kWriterLink ? record.link() : nullptr;
        if (!link) continue;
        LinkTarget& target = anchors.links.emplace_back();
        if (link->action == LinkAction::Uri) target.uri = escapedUri(link->uri);
        if (const int page = targetPageOf(*link, number); page != 0) {
            const auto found = linkDestinations_.find(placeOf(page, link->targetTop));
            if (found != linkDestinations_.end()) target.bookmark = destinations_[found->second].name;
        }
    }
    const auto [from, to] = byPage_.equal_range(number);
    for (auto at = from; at != to; ++at) {
        const Destination& destination = destinations_[at->second];
        if (const WriterTextLine* line = lineAtOrBelow(page, destination.top)) {
            anchors.bookmarks.emplace_back(line, destination.name);
        } else {
            anchors.pageStartBookmarks.push_back(destination.name);
        }
    }
    return anchors;
}

std::size_t DocumentAnchors::bookmarkCount() {
    if (!named_) nameDestinations();
    return destinations_.size();
}

std::string bookmarkName(std::string_view title) {
    std::string name;
    bool gap = false;
    for (char c : title) {
        if (asciiLetter(c) || asciiDigit(c)) {
            if (gap && !name.empty()) name += '_';
            gap = false;
            if (name.empty() && !asciiLetter(c)) name += "B_";
            name += c;
        } else {
            gap = true;
        }
        if (name.size() >= kLongestBookmarkName) break;
    }
    name.resize(std::min(name.size(), kLongestBookmarkName));
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name.empty() ? "Bookmark" : name;
}

std::string escapedUri(std::string_view uri) {
    // Leading and trailing blanks are no part of an address.
    while (!uri.empty() && static_cast<unsigned char>(uri.front()) <= ' ') uri.remove_prefix(1);
    while (!uri.empty() && static_cast<unsigned char>(uri.back()) <= ' ') uri.remove_suffix(1);
    std::string address(uri);
    std::string scheme;
    const std::size_t colon = address.find(':');
    if (colon != std::string::npos && colon > 0 && asciiLetter(address[0])) {
        scheme = address.substr(0, colon);
        const bool schemeCharacters = std::all_of(scheme.begin(), scheme.end(), [](char c) {
            return asciiLetter(c) || asciiDigit(c) || c == '+' || c == '-' || c == '.';
        });
        if (!schemeCharacters) scheme.clear();
    }
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), lower);
    if (scheme.empty()) {
        std::string start = address.substr(0, 4);
        std::transform(start.begin(), start.end(), start.begin(), lower);
        if (start != "www.") return {};
        address = "http://" + address;
        scheme = "http";
    }
    static const std::set<std::string> followed = {"http", "https", "ftp", "mailto", "tel", "news"};
    if (!followed.contains(scheme)) return {};
    auto hex = [](char c) {
        return asciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    static const char* const digits = "0123456789ABCDEF";
    std::string escaped;
    bool fragment = false;
    for (std::size_t i = 0; i < address.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(address[i]);
        // Only the first # starts the fragment; brackets belong to a host this system never writes.
        const bool kept = (asciiLetter(static_cast<char>(c)) || asciiDigit(static_cast<char>(c))) ||
                          std::string_view("-._~:/?@!$&'()*+,;=").find(static_cast<char>(c)) != std::string_view::npos ||
                          (c == '#' && !fragment);
        fragment = fragment || c == '#';
        const bool escape = c == '%' && i + 2 < address.size() && hex(address[i + 1]) && hex(address[i + 2]);
        if (kept || escape) {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            escaped += digits[c >> 4];
            escaped += digits[c & 0xF];
        }
    }
    return escaped;
}

}  // namespace quillmark::companion
