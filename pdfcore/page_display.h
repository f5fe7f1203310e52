#pragma once
// How the program has the PDF core draw a page: the drawing box (the crop box, which is the media
// box where the page has none) and a clip to it, links reported after the content, and only stored normal appearances of a fixed
// set of annotation subtypes drawn after the links. The core never generates an appearance, not
// even for the fields of a form that asks for their appearances to be made (NeedAppearances).

#include <PDFDoc.h>

class Annot;
class OutputDev;
class Page;

namespace quillmark {

// The box a page is measured and drawn with, the part of the page a viewer shows: its crop box
// (the media box where it has none), page rotation not applied.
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
