/*
 * Renders a page once, without its text, and cuts from that bitmap the pixels of each picture that
 * waits for them. The areas are first summed to choose a scale; then each one is cut out, masked
 * by its clip where it has one, and put in place of the waiting picture. Items whose area gives no
 * pixels are emptied during the walk and erased after it.
 */
#include "extract/rendered_areas.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <variant>

#include <SplashOutputDev.h>
#include <splash/SplashBitmap.h>

#include "extract/image_conversion.h"
#include "pdfcore/page_display.h"

namespace quillmark {
namespace {

// A picture waits when it is marked rendered and has no pixels; for everything else the result is
// null.
Picture* pendingPicture(PageItem& item) {
    auto* owner = std::get_if<std::unique_ptr<Picture>>(&item.payload);
    if (!owner || !*owner) return nullptr;
    Picture* picture = owner->get();
    return picture->rendered && picture->pixels.empty() ? picture : nullptr;
}

// The pixels of one area cut from the rendering, in the picture layout (B, G, R, 0, bottom row
// first); empty when the area lies outside the rendering.
std::vector<std::uint8_t> cutArea(SplashBitmap& bitmap, double scale, const Picture& area, int& width, int& height) {
    // Edges round outwards so that partly covered pixels are kept: x 10 and width 5 at scale 1.5
    // run from 15 to 22.5 and take pixels 15 to 22, a width of 8.
    const int left = std::clamp(static_cast<int>(std::floor(area.x * scale)), 0, bitmap.getWidth());
    const int top = std::clamp(static_cast<int>(std::floor(area.y * scale)), 0, bitmap.getHeight());
    const int right = std::clamp(static_cast<int>(std::ceil((area.x + area.width) * scale)), 0, bitmap.getWidth());
    const int bottom = std::clamp(static_cast<int>(std::ceil((area.y + area.height) * scale)), 0, bitmap.getHeight());
    width = right - left;
    height = bottom - top;
    if (width <= 0 || height <= 0) return {};
    std::vector<std::uint8_t> pixels = newPixelBuffer(std::size_t(width) * std::size_t(height) * 4);
    const SplashColorPtr data = bitmap.getDataPtr();
    const int rowSize = bitmap.getRowSize();
    for (int row = 0; row < height; ++row) {
        const unsigned char* in = data + std::ptrdiff_t(top + row) * rowSize + std::ptrdiff_t(left) * 3;
        std::uint8_t* out = pixels.data() + std::size_t(height - 1 - row) * std::size_t(width) * 4;
        for (int x = 0; x < width; ++x, in += 3, out += 4)
            putImagePixel(out, in[0] / 255.0, in[1] / 255.0, in[2] / 255.0);
    }
    return pixels;
}

// Makes the pixels of an area that its clip leaves out transparent (each pixel takes the device
// unit under its centre). False when the area has no such units.
bool cutToOpenUnits(std::vector<std::uint8_t>& pixels, int width, int height, const Picture& area) {
    const std::vector<std::uint8_t>& open = area.renderedOpen;
    // Without one flag per device unit the pixels stay as they are, and the caller then leaves
    // alpha off.
    if (open.size() != std::size_t(area.width) * std::size_t(area.height) || open.empty()) return false;
    for (int row = 0; row < height; ++row) {
        // Rows are stored bottom first; the units from the top.
        const int fromTop = height - 1 - row;
        // The pixel's centre picks the unit: with 8 rows over 5 units, row 3 from the top gives
        // 3.5 * 5 / 8 = 2.19, so unit 2.
        const int unitRow = std::min(area.height - 1, static_cast<int>((fromTop + 0.5) * area.height / height));
        const std::uint8_t* units = open.data() + std::size_t(unitRow) * std::size_t(area.width);
        std::uint8_t* out = pixels.data() + std::size_t(row) * std::size_t(width) * 4;
        for (int x = 0; x < width; ++x, out += 4) {
            const int unit = std::min(area.width - 1, static_cast<int>((x + 0.5) * area.width / width));
            out[3] = units[unit] ? 255 : 0;
        }
    }
    return true;
}

}  // namespace

void renderPendingAreas(PDFDoc& document, int pageNumber, double resolution, PageContent& content) {
    double area = 0;
    for (PageItem& item : content.items)
        if (const Picture* picture = pendingPicture(item)) area += double(picture->width) * picture->height;
    // With nothing waiting, the page is not rendered at all.
    if (area <= 0 || resolution <= 0) return;

    // Device units are 1/resolution inch: the budget decides how many pixels a unit gets.
    const double wanted = kRenderedAreaResolution / resolution;
    // The pixel count grows with the square of the scale, hence the root. At 600 units per inch
    // the wanted scale is 0.25; areas of 100,000,000 square units allow only 0.2, which is 120
    // dots per inch.
    const double scale = std::min(wanted, std::sqrt(kRenderedAreaPixelBudget / area));
    SplashColor paper;
    paper[0] = paper[1] = paper[2] = 0xFF;
    SplashOutputDev renderer(splashModeRGB8, 4, false, paper);
    renderer.setSkipText(true, true);
    renderer.setVectorAntialias(true);
    renderer.startDoc(&document);
    displayPageForRendering(document, pageNumber, renderer, resolution * scale);
    SplashBitmap* bitmap = renderer.getBitmap();

    auto& items = content.items;
    for (PageItem& item : items) {
        Picture* picture = pendingPicture(item);
        if (!picture) continue;
        int width = 0, height = 0;
        std::vector<std::uint8_t> pixels;
        if (bitmap) {
            try {
                pixels = cutArea(*bitmap, scale, *picture, width, height);
            } catch (const std::bad_alloc&) {
                // Too little memory for one area is handled like an area outside the rendering:
                // only this picture is dropped.
                pixels.clear();
            }
        }
        if (pixels.empty()) {
            item.payload = std::monostate{};  // marked for removal below
            continue;
        }
        const PageRectangle rectangle{picture->x, picture->y, picture->width, picture->height};
        const bool cut = cutToOpenUnits(pixels, width, height, *picture);
        auto filled = makePicture(std::move(pixels), width, height, 0, rectangle);
        // The flags are copied before the payload is replaced, since that destroys the picture
        // they are read from.
        filled->rendered = true;
        filled->standsForPaths = picture->standsForPaths;
        // The fourth byte carries opacity only after the cut; otherwise it is still 0 from cutArea
        // and must not be read as alpha.
        filled->alpha = cut;
        item.payload = std::move(filled);
    }
    items.erase(std::remove_if(items.begin(), items.end(),
                               [](const PageItem& i) { return i.kind == kPageItemPicture && !i.picture(); }),
                items.end());
}

}  // namespace quillmark
