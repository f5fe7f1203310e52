// Text capture: one TextRun per visible character.
//
// Not captured yet: updateFont and drawChar record nothing. Text runs are added by the text
// capture work; until then pages yield no text items.
#include "extract/capture_device.h"

namespace quillmark {

void CaptureDevice::startTextDocument() {
    fontCache_.clear();
    currentFont_.reset();
}

void CaptureDevice::startTextPage(GfxState* /*state*/) { currentFont_.reset(); }

void CaptureDevice::updateFont(GfxState* /*state*/) {
    // Not captured yet.
}

void CaptureDevice::drawChar(GfxState* /*state*/, double /*x*/, double /*y*/, double /*dx*/, double /*dy*/,
                             double /*originX*/, double /*originY*/, CharCode /*code*/, int /*nBytes*/,
                             const Unicode* /*u*/, int /*uLen*/) {
    // Not captured yet.
}

}  // namespace quillmark
