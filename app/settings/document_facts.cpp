/*
 * Opens a PDF with the Poppler library and copies its version, page count, first page size and
 * permissions into a plain record. A document that cannot be opened yields the record as
 * constructed; valid is set only once the open has succeeded.
 */
#include <memory>

#include <PDFDoc.h>
#include <Page.h>

#include "app/settings/file_summary.h"

namespace quillmark {

DocumentFacts readDocumentFacts(const std::string& path) {
    DocumentFacts facts;
    PDFDoc document(std::make_unique<GooString>(path.c_str()));
    if (!document.isOk()) return facts;
    facts.valid = true;
    facts.pdfVersion = document.getPDFMajorVersion() + document.getPDFMinorVersion() / 10.0;
    facts.pageCount = document.getNumPages();
    if (facts.pageCount > 0) {
        if (Page* page = document.getPage(1)) {
            const PDFRectangle* media = page->getMediaBox();
            const PDFRectangle* crop = page->getCropBox();
            double cropWidth = crop->x2 - crop->x1;
            double cropHeight = crop->y2 - crop->y1;
            // The crop box is used only when it trims more than a quarter of its own width or
            // height. With boxes of equal height and a media box 600 wide, a crop 500 wide trims
            // 100, not above 125, and the media box stays; a crop 400 wide trims 200, above 100,
            // and is used.
            bool useCrop = page->isCropped() &&
                           ((crop->x1 - media->x1) + (media->x2 - crop->x2) > cropWidth / 4 ||
                            (crop->y1 - media->y1) + (media->y2 - crop->y2) > cropHeight / 4);
            const PDFRectangle* box = useCrop ? crop : media;
            facts.pageWidth = box->x2 - box->x1;
            facts.pageHeight = box->y2 - box->y1;
        }
    }
    facts.canPrint = document.okToPrint();
    facts.canChange = document.okToChange();
    facts.canCopy = document.okToCopy();
    facts.canAddNotes = document.okToAddNotes();
    return facts;
}

}  // namespace quillmark
