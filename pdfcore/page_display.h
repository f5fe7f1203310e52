#pragma once
// How the program has the PDF core draw a page: the drawing box (the media box, or the crop box
// when the page's margins outside its crop box are large), a clip to the crop box whenever the
// page has one, links reported after the content, and only stored normal appearances of a fixed
// set of annotation subtypes drawn after the links. The core never generates an appearance, not
// even for the fields of a form that asks for their appearances to be made (NeedAppearances).

#include <PDFDoc.h>

class Annot;
class OutputDev;
class Page;

namespace quillmark {

// True when the page has a crop box and the media box exceeds it horizontally by more than a
// quarter of the crop box's width, or vertically by more than a quarter of its height.
bool cropBoxLimitApplies(Page* page);

// The box a page is measured and drawn with (page rotation not applied).
PDFRectangle drawingBox(Page* page);

// True for an annotation whose stored normal appearance is drawn: one of the subtypes Widget,
// Ink, Line, Square, Circle, Highlight, StrikeOut, Underline, FreeText, Text, Sound, Stamp or
// FileAttachment, with "AP" a dictionary and either (with "AS") "N" a dictionary whose entry named
// by "AS" is a reference, or (without "AS") "N" itself a reference. A Widget is refused while the
// document's form, as the core has built it, asks for appearances to be made.
bool annotationAppearanceIsDrawn(Annot* annot);

// Withdraws a form's request that readers make its fields' appearances ("NeedAppearances" true
// in the form dictionary) from the core's copy of that dictionary, so that the form the core
// builds afterwards leaves the stored appearances alone. The file is not touched. Idempotent;
// displayPageForCapture does it before it draws.
void keepStoredFieldAppearances(PDFDoc& document);

// Draws a page (1-based) on the device at the resolution, rotation 0 plus the page's own.
void displayPageForCapture(PDFDoc& document, int pageNumber, OutputDev& device, double resolution);

// Draws a page on a rendering device with the same drawing box, clip and annotations as
// displayPageForCapture, so that its pixels line up with the captured items.
void displayPageForRendering(PDFDoc& document, int pageNumber, OutputDev& device, double resolution);

}  // namespace quillmark
