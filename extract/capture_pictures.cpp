// Picture capture: images and stencil masks become 32-bit Pictures.
//
// Not captured yet: both callbacks record nothing. An inline image's data sits in the content
// stream itself, so the core's default handling still consumes it to let the interpreter go on.
#include "extract/capture_device.h"

namespace quillmark {

void CaptureDevice::drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert,
                                  bool interpolate, bool inlineImg) {
    // Not captured yet.
    OutputDev::drawImageMask(state, ref, str, width, height, invert, interpolate, inlineImg);
}

void CaptureDevice::drawImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                              GfxImageColorMap* colorMap, bool interpolate, const int* maskColors, bool inlineImg) {
    // Not captured yet.
    OutputDev::drawImage(state, ref, str, width, height, colorMap, interpolate, maskColors, inlineImg);
}

}  // namespace quillmark
