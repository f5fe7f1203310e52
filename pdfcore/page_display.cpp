#include "pdfcore/page_display.h"

#include <cstring>

#include <Annot.h>
#include <OutputDev.h>
#include <Page.h>

namespace quillmark {

namespace {

constexpr const char* kDrawnSubtypes[] = {"Widget",    "Ink",       "Line",     "Square", "Circle",
                                          "Highlight", "StrikeOut", "Underline", "FreeText", "Text",
                                          "Sound",     "Stamp",     "FileAttachment"};

// Links are reported once per page, after the content and before the first annotation
// appearance. The core asks about annotations only after the content, so the first question is
// the moment to report them.
struct DisplayContext {
    Page* page = nullptr;
    OutputDev* device = nullptr;
    bool linksDone = false;
};

bool decideAnnotation(Annot* annot, void* data) {
    auto* context = static_cast<DisplayContext*>(data);
    if (!context->linksDone) {
        context->linksDone = true;
        context->page->processLinks(context->device);
    }
    return annotationAppearanceIsDrawn(annot);
}

}  // namespace

bool cropBoxLimitApplies(Page* page) {
    if (!page || !page->isCropped()) return false;
    const PDFRectangle* media = page->getMediaBox();
    const PDFRectangle* crop = page->getCropBox();
    double cropWidth = crop->x2 - crop->x1;
    double cropHeight = crop->y2 - crop->y1;
    double horizontalMargins = (media->x2 - media->x1) - cropWidth;
    double verticalMargins = (media->y2 - media->y1) - cropHeight;
    return horizontalMargins > cropWidth / 4 || verticalMargins > cropHeight / 4;
}

PDFRectangle drawingBox(Page* page) {
    if (!page) return PDFRectangle(0, 0, 612, 792);
    return cropBoxLimitApplies(page) ? *page->getCropBox() : *page->getMediaBox();
}

bool annotationAppearanceIsDrawn(Annot* annot) {
    if (!annot) return false;
    const Object& dict = annot->getAnnotObj();
    if (!dict.isDict()) return false;
    const Object& subtype = dict.dictLookupNF("Subtype");
    if (!subtype.isName()) return false;
    bool listed = false;
    for (const char* name : kDrawnSubtypes) listed = listed || std::strcmp(subtype.getName(), name) == 0;
    if (!listed) return false;

    Object appearance = dict.dictLookup("AP");
    if (!appearance.isDict()) return false;
    const Object& state = dict.dictLookupNF("AS");
    if (state.isName()) {
        Object normal = appearance.dictLookup("N");
        return normal.isDict() && normal.dictLookupNF(state.getName()).isRef();
    }
    return appearance.dictLookupNF("N").isRef();
}

void displayPageForCapture(PDFDoc& document, int pageNumber, OutputDev& device, double resolution) {
    Page* page = document.getPage(pageNumber);
    if (!page) return;
    DisplayContext context{page, &device, false};
    bool useMediaBox = !cropBoxLimitApplies(page);
    page->displaySlice(&device, resolution, resolution, 0, useMediaBox, page->isCropped(), -1, -1, -1, -1,
                       false, nullptr, nullptr, decideAnnotation, &context);
    // A page without annotations never asks; its links (none) still count as reported.
}

}  // namespace quillmark
