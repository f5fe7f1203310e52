#pragma once
// How the program has the PDF core draw a page: the drawing box (the media box, or the crop box
// when the page's margins outside its crop box are large), a clip to the crop box whenever the
// page has one, links reported after the content, and only stored normal appearances of a fixed
// set of annotation subtypes drawn after the links. The core never generates an appearance.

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
// by "AS" is a reference, or (without "AS") "N" itself a reference.
bool annotationAppearanceIsDrawn(Annot* annot);

// Draws a page (1-based) on the device at the resolution, rotation 0 plus the page's own.
void displayPageForCapture(PDFDoc& document, int pageNumber, OutputDev& device, double resolution);

}  // namespace quillmark
