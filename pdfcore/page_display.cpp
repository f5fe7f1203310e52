#include "pdfcore/page_display.h"

#include <cstring>
#include <memory>

#include <Annot.h>
#include <Catalog.h>
#include <Form.h>
#include <Gfx.h>
#include <OutputDev.h>
#include <Page.h>

#include "pdfcore/marked_content.h"
#include "pdfcore/marked_content_scan.h"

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

PDFRectangle drawingBox(Page* page) {
    if (!page) return PDFRectangle(0, 0, 612, 792);
    // The core's crop box is the media box where none is given, and never reaches outside it.
    return *page->getCropBox();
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
    // A form that still asks for appearances (built before keepStoredFieldAppearances) would have
    // the core make a field's appearance instead of drawing the stored one: no field is drawn then.
    if (annot->getType() == Annot::typeWidget && annot->getDoc()) {
        Catalog* catalog = annot->getDoc()->getCatalog();
        Form* form = catalog && catalog->isOk() ? catalog->getForm() : nullptr;
        if (form && form->getNeedAppearances()) return false;
    }

    Object appearance = dict.dictLookup("AP");
    if (!appearance.isDict()) return false;
    const Object& state = dict.dictLookupNF("AS");
    if (state.isName()) {
        Object normal = appearance.dictLookup("N");
        return normal.isDict() && normal.dictLookupNF(state.getName()).isRef();
    }
    return appearance.dictLookupNF("N").isRef();
}

namespace {
void drawPage(PDFDoc& document, Page* page, OutputDev& device, double resolution);
}

void keepStoredFieldAppearances(PDFDoc& document) {
    Catalog* catalog = document.getCatalog();
    if (!catalog || !catalog->isOk()) return;
    Object* form = catalog->getAcroForm();
    if (!form || !form->isDict()) return;
    Object asked = form->dictLookup("NeedAppearances");
    if (asked.isBool() && asked.getBool()) form->dictSet("NeedAppearances", Object(false));
}

void displayPageForCapture(PDFDoc& document, int pageNumber, OutputDev& device, double resolution) {
    keepStoredFieldAppearances(document);
    Page* page = document.getPage(pageNumber);
    if (!page) return;
    // The marked-content operators the core does not report, should the page need them. The
    // scan refers to the document, so it is withdrawn as soon as the page is drawn.
    PDFDoc* doc = &document;
    markedContentPlanPage([doc, pageNumber] {
        return scanPageMarkedContent(*doc, pageNumber, annotationAppearanceIsDrawn);
    });
    drawPage(document, page, device, resolution);
    markedContentPlanPage(nullptr);
}

void displayPageForRendering(PDFDoc& document, int pageNumber, OutputDev& device, double resolution) {
    keepStoredFieldAppearances(document);
    Page* page = document.getPage(pageNumber);
    if (page) drawPage(document, page, device, resolution);
}

namespace {

void drawPage(PDFDoc& document, Page* page, OutputDev& device, double resolution) {
    DisplayContext context{page, &device, false};
    if (!page->isCropped()) {
        page->displaySlice(&device, resolution, resolution, 0, true, page->isCropped(), -1, -1, -1, -1, false,
                           nullptr, nullptr, decideAnnotation, &context);
        return;
    }
    // A cropped page is what a viewer shows of it: the crop box. The core drops the clip to the
    // crop box when it draws a whole page with that box, so the page is interpreted here the way
    // the core's page display does it, with the crop box as both the drawing box and the clip.
    int rotation = ((page->getRotate() % 360) + 360) % 360;
    PDFRectangle box = *page->getCropBox();
    auto gfx = std::make_unique<Gfx>(&document, &device, page->getNum(), page->getResourceDict(), resolution,
                                     resolution, &box, &box, rotation, nullptr, nullptr, document.getXRef());
    Object contents = page->getContents();
    if (!contents.isNull()) {
        gfx->saveState();
        gfx->display(&contents);
        gfx->restoreState();
    } else {
        device.dump();
    }
    Annots* annotations = page->getAnnots();
    if (annotations && !annotations->getAnnots().empty()) {
        for (Annot* annot : annotations->getAnnots()) {
            if (decideAnnotation(annot, &context)) annot->draw(gfx.get(), false);
        }
        device.dump();
    }
}

}  // namespace

}  // namespace quillmark
