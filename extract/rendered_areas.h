#pragma once
// Areas of a page that become pictures of its rendering: what the capture cannot keep as shapes
// (shadings, tiling patterns) is drawn by the PDF core's own raster output, without the page's
// text (the text stays text, laid over the picture), and cut out at the place it covers.

#include <PDFDoc.h>

#include "extract/page_content.h"

namespace quillmark {

// The most pixels the rendered areas of one page take together; beyond it the resolution drops.
constexpr double kRenderedAreaPixelBudget = 4.0e6;
// The resolution rendered areas get when the budget allows it, in dots per inch.
constexpr double kRenderedAreaResolution = 150.0;

// Fills the pixels of every picture of the page that waits for them (Picture::rendered without
// pixels) from one rendering of the page. A picture that cannot be rendered is removed from the
// page. `resolution` is the page's own (device units per inch).
void renderPendingAreas(PDFDoc& document, int pageNumber, double resolution, PageContent& content);

}  // namespace quillmark
