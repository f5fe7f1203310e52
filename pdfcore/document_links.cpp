/*
 * Links and outline entries are turned into plain records by one shared path: resolveGoTo takes an
 * action to its destination, directly or by name, and resolveDestination takes that to a page
 * number and a height. Heights and link rectangles go through a PageFrame, the matrix built by
 * frameOf; a destination uses the frame of its target page, not of the page holding the link. Page
 * 0 and top -1 stand for "no page" and "no place" throughout, so a failed lookup still yields a
 * record.
 */
#include "pdfcore/document_links.h"

#include <algorithm>
#include <memory>
#include <tuple>

#include <Annot.h>
#include <GfxState.h>
#include <Link.h>
#include <Outline.h>
#include <PDFDoc.h>
#include <Page.h>

#include "platform/code_page.h"

namespace quillmark {
namespace {

// The page's default matrix as the page is displayed: its crop box at the resolution, turned as
// the page says, y down.
struct PageFrame {
    // Coefficients in PDF order: x' = m0*x + m2*y + m4 and y' = m1*x + m3*y + m5. An unturned 612
    // by 792 page with its origin at 0,0 has {2, 0, 0, -2, 0, 1584} at resolution 144, which takes
    // (100, 700) to (200, 184).
    double matrix[6] = {1, 0, 0, 1, 0, 0};
    double x(double ux, double uy) const { return matrix[0] * ux + matrix[2] * uy + matrix[4]; }
    double y(double ux, double uy) const { return matrix[1] * ux + matrix[3] * uy + matrix[5]; }
};

PageFrame frameOf(Page& page, double resolution) {
    // The remainder of a negative angle is negative in C++, so 360 is added before the second one:
    // -90 becomes 270, and 450 becomes 90.
    const int rotation = ((page.getRotate() % 360) + 360) % 360;
    const GfxState state(resolution, resolution, page.getCropBox(), rotation, true);
    PageFrame frame;
    std::copy(state.getCTM(), state.getCTM() + 6, frame.matrix);
    return frame;
}

// Where a destination leads: its page and the top of the place it names there, or page 0.
std::pair<int, double> resolveDestination(PDFDoc& document, const LinkDest* dest, double resolution) {
    if (!dest || !dest->isOk()) return {0, -1};
    const int page = dest->isPageRef() ? document.findPage(dest->getPageRef()) : dest->getPageNum();
    // Covers a page reference that was not found as well as a number outside the document, so
    // getPage below is asked only for pages in range.
    if (page < 1 || page > document.getNumPages()) return {0, -1};
    // A destination of these kinds may still leave its top unset, hence getChangeTop. Other kinds
    // lead to the page alone.
    const bool namesTop = dest->getChangeTop() && (dest->getKind() == destXYZ || dest->getKind() == destFitH ||
                                                   dest->getKind() == destFitBH || dest->getKind() == destFitR);
    if (!namesTop) return {page, -1};
    Page* target = document.getPage(page);
    if (!target) return {page, -1};
    const PageFrame frame = frameOf(*target, resolution);
    const PDFRectangle* box = target->getCropBox();
    // The top of a turned page is not a height on it: only an upright page's place is kept.
    if (frame.matrix[1] != 0 || frame.matrix[2] != 0) return {page, -1};
    const double top = frame.y(box->x1, dest->getTop());
    // A top above the crop box comes out negative, which callers would read as "no place"; on a
    // 792 point page at resolution 72, a top of 800 gives -8 and is raised to 0.
    return {page, std::max(top, 0.0)};
}

std::pair<int, double> resolveGoTo(PDFDoc& document, const LinkAction* action, double resolution) {
    if (!action || action->getKind() != actionGoTo) return {0, -1};
    const auto* goTo = static_cast<const LinkGoTo*>(action);
    if (goTo->getDest()) return resolveDestination(document, goTo->getDest(), resolution);
    if (goTo->getNamedDest()) {
        // The looked-up destination is owned here and lives until the result is computed; a name
        // that is not found arrives as null and resolves to page 0.
        const std::unique_ptr<LinkDest> named = document.findDest(goTo->getNamedDest());
        return resolveDestination(document, named.get(), resolution);
    }
    return {0, -1};
}

std::string titleText(const OutlineItem& item) {
    std::string title;
    const Unicode* text = item.getTitle();
    for (int i = 0; text && i < item.getTitleLength(); ++i) {
        const char32_t c = text[i];
        // Control characters would break a one-line title, and surrogates or values above 0x10FFFF
        // have no UTF-8 form; each becomes one space.
        if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            title += ' ';
        } else {
            appendCodePointAsUtf8(title, c);
        }
    }
    return title;
}

void addItems(PDFDoc& document, const std::vector<OutlineItem*>* items, int depth, double resolution,
              std::vector<OutlineEntry>& entries) {
    if (!items || depth > kDeepestOutline) return;
    for (OutlineItem* item : *items) {
        // The vector is shared by the whole recursion, so the limit counts entries over all levels
        // together.
        if (!item || static_cast<int>(entries.size()) >= kMostOutlineEntries) return;
        OutlineEntry entry;
        entry.title = titleText(*item);
        entry.depth = depth;
        std::tie(entry.page, entry.top) = resolveGoTo(document, item->getAction(), resolution);
        // Stored before its children are visited, which gives the reading order.
        entries.push_back(std::move(entry));
        if (item->hasKids()) {
            // Opening the item reads its children, so it has to precede getKids.
            item->open();
            addItems(document, item->getKids(), depth + 1, resolution, entries);
        }
    }
}

}  // namespace

std::vector<DocumentLink> pageLinks(PDFDoc& document, int pageNumber, double resolution) {
    std::vector<DocumentLink> links;
    if (pageNumber < 1 || pageNumber > document.getNumPages()) return links;
    Page* page = document.getPage(pageNumber);
    if (!page) return links;
    const std::unique_ptr<Links> pageLinks = page->getLinks();
    if (!pageLinks) return links;
    const PageFrame frame = frameOf(*page, resolution);
    for (AnnotLink* annotation : pageLinks->getLinks()) {
        if (!annotation) continue;
        DocumentLink link;
        double x1, y1, x2, y2;
        annotation->getRect(&x1, &y1, &x2, &y2);
        // All four corners are mapped because a turned page swaps the axes and y runs down; the
        // smallest and largest values then give an upright rectangle with left <= right and top <=
        // bottom.
        const double xs[4] = {frame.x(x1, y1), frame.x(x2, y1), frame.x(x2, y2), frame.x(x1, y2)};
        const double ys[4] = {frame.y(x1, y1), frame.y(x2, y1), frame.y(x2, y2), frame.y(x1, y2)};
        link.left = *std::min_element(xs, xs + 4);
        link.right = *std::max_element(xs, xs + 4);
        link.top = *std::min_element(ys, ys + 4);
        link.bottom = *std::max_element(ys, ys + 4);
        const LinkAction* action = annotation->getAction();
        if (action && action->isOk() && action->getKind() == actionURI) {
            link.action = DocumentLink::Action::Uri;
            link.uri = static_cast<const LinkURI*>(action)->getURI();
        } else if (action && action->isOk() && action->getKind() == actionGoTo) {
            std::tie(link.targetPage, link.targetTop) = resolveGoTo(document, action, resolution);
            // A jump that resolves to no page keeps Action::None, but the link is still listed
            // with its rectangle.
            if (link.targetPage > 0) link.action = DocumentLink::Action::Page;
        }
        links.push_back(std::move(link));
    }
    return links;
}

std::vector<OutlineEntry> documentOutline(PDFDoc& document, double resolution) {
    std::vector<OutlineEntry> entries;
    Outline* outline = document.getOutline();
    if (!outline) return entries;
    addItems(document, outline->getItems(), 1, resolution, entries);
    return entries;
}

}  // namespace quillmark
