/*
 * Decides from areas and character counts whether a page is a scan, and if so turns its invisible
 * text into ordinary items. Areas are measured after cutting each picture to its visible part and
 * to the page. The decision has to be made before the hidden items are added, because they would
 * then count as visible text.
 */
#include "extract/scanned_pages.h"

#include <algorithm>

namespace quillmark {
namespace {

// The part of a picture's rectangle (its visible part where the clip cuts it) within the page.
double areaOnPage(const Picture& picture, std::int32_t pageWidth, std::int32_t pageHeight) {
    double left = picture.x;
    double top = picture.y;
    // The conversion comes before the addition, so x plus width cannot overflow 32 bits.
    double right = static_cast<double>(picture.x) + picture.width;
    double bottom = static_cast<double>(picture.y) + picture.height;
    if (picture.visible) {
        left = std::max(left, static_cast<double>(picture.visible->left));
        top = std::max(top, static_cast<double>(picture.visible->top));
        right = std::min(right, static_cast<double>(picture.visible->right));
        bottom = std::min(bottom, static_cast<double>(picture.visible->bottom));
    }
    left = std::max(left, 0.0);
    top = std::max(top, 0.0);
    right = std::min(right, static_cast<double>(pageWidth));
    bottom = std::min(bottom, static_cast<double>(pageHeight));
    return right > left && bottom > top ? (right - left) * (bottom - top) : 0.0;
}

std::size_t charactersOf(const std::vector<PageItem>& items) {
    std::size_t count = 0;
    for (const PageItem& item : items) {
        if (item.kind == kPageItemText && item.text()) count += item.text()->text.size();
    }
    return count;
}

}  // namespace

bool isScanPicture(const Picture& picture, std::int32_t pageWidth, std::int32_t pageHeight) {
    const double page = static_cast<double>(pageWidth) * pageHeight;
    // Without the first test a page of no area would pass, as 0 >= 0.
    return page > 0 && areaOnPage(picture, pageWidth, pageHeight) >= 0.25 * page;
}

bool isScannedPage(const PageContent& page, std::size_t visibleCharacters) {
    const double pageArea = static_cast<double>(page.pageWidth) * page.pageHeight;
    if (pageArea <= 0 || charactersOf(page.items) > visibleCharacters) return false;
    // Shares are added up, so a scan cut into four strips of 20 percent each reaches 0.8 and
    // passes; where pictures overlap, the common part counts twice.
    double covered = 0;
    for (const PageItem& item : page.items) {
        // A drawing rendered as a picture is no scan.
        if (item.kind == kPageItemPicture && item.picture() && !item.picture()->standsForPaths) {
            covered += areaOnPage(*item.picture(), page.pageWidth, page.pageHeight);
        }
    }
    return covered >= kScanCoverage * pageArea;
}

bool useTextLayerOfScan(PageContent& page) {
    std::vector<PageItem> hidden = std::move(page.invisibleText);
    // A moved-from vector has no specified content, so it is emptied explicitly, ahead of both
    // return paths.
    page.invisibleText.clear();
    // For 2000 hidden characters up to 100 visible ones are allowed, for 40 still 3.
    const std::size_t hiddenCharacters = charactersOf(hidden);
    // A scan may show a few characters of its own (a stamp, a page number) over its text layer.
    if (hiddenCharacters == 0 || !isScannedPage(page, std::max<std::size_t>(3, hiddenCharacters / 20))) return false;
    for (PageItem& item : hidden) page.items.push_back(std::move(item));
    page.scanText = ScanText::TextLayer;
    return true;
}

}  // namespace quillmark
