// Vector graphics, clipping and link borders: line segments, filled polygons and clip regions.
//
// The page clip works: every page starts with the ClipRegion of the whole page rectangle.
// Not captured yet: paths, clipping operators, saved clip states and link borders record nothing.
#include "extract/capture_device.h"

#include <GfxState.h>

namespace quillmark {

void CaptureDevice::startVectorPage(GfxState* /*state*/) {
    savedClips_.clear();
    clip_ = ClipState{{DeviceRect{0, 0, pageWidth_, pageHeight_}}, false};
    append(makeClipItem(encodeRegionData(clip_.rects)));
}

void CaptureDevice::processLink(AnnotLink* /*link*/) {
    // Not captured yet.
}

void CaptureDevice::saveState(GfxState* /*state*/) {
    // Not captured yet.
}

void CaptureDevice::restoreState(GfxState* /*state*/) {
    // Not captured yet.
}

void CaptureDevice::stroke(GfxState* /*state*/) {
    // Not captured yet.
}

void CaptureDevice::fill(GfxState* /*state*/) {
    // Not captured yet.
}

void CaptureDevice::eoFill(GfxState* /*state*/) {
    // Not captured yet.
}

void CaptureDevice::clip(GfxState* /*state*/) {
    // Not captured yet.
}

void CaptureDevice::eoClip(GfxState* /*state*/) {
    // Not captured yet.
}

}  // namespace quillmark
