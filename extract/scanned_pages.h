#pragma once
// Scanned pages: a page whose visible content is essentially pictures covering it, with no text
// of its own to speak of. A scanner's (or another program's) text recognition often left its words
// under the scan as invisible text; that text layer is then the page's text. Everywhere else
// invisible text stays out of the document, as the page shows it.

#include "extract/page_content.h"

namespace quillmark {

// The share of the page that pictures must cover for the page to be a scan.
constexpr double kScanCoverage = 0.75;

// Whether pictures cover most of the page (kScanCoverage of its area, parts outside it not
// counted) and the page paints at most `visibleCharacters` characters of text.
bool isScannedPage(const PageContent& page, std::size_t visibleCharacters = 0);

// Whether a picture is (part of) the scan: it alone covers a quarter of the page or more.
bool isScanPicture(const Picture& picture, std::int32_t pageWidth, std::int32_t pageHeight);

// On a scanned page, the invisible text becomes the page's text (scanText TextLayer) and true is
// returned; the few visible characters such a page may have (a stamp, a page number) stay. On any
// other page the invisible text is dropped. Either way invisibleText is empty afterwards.
bool useTextLayerOfScan(PageContent& page);

}  // namespace quillmark
