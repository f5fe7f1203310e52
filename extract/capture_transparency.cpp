// Transparency: soft masks, transparency groups and text that clips. The core draws a soft mask's content on the
// device before the painting it shapes; none of it reaches the page. Painting through a soft mask
// or a blend mode, and the content of a group composited with one or with an opacity, look right
// only as the core's own rendering shows them: their areas become rendered pictures.
#include "extract/capture_device.h"

#include <GfxState.h>

namespace quillmark {

void CaptureDevice::beginTransparencyGroup(GfxState* /*state*/, const double* /*bbox*/,
                                           GfxColorSpace* /*blendingColorSpace*/, bool /*isolated*/,
                                           bool /*knockout*/, bool forSoftMask) {
    if (forSoftMask) {
        ++softMaskDepth_;
        openGroups_.push_back({true, false});
        return;
    }
    // The core has saved the state the group is composited with, then reset the group's own blend
    // mode, opacity and soft mask: what was saved last still holds them.
    const bool rendered = !savedCompositing_.empty() && (savedCompositing_.back().softMask ||
                                                         savedCompositing_.back().blended ||
                                                         savedCompositing_.back().seeThrough);
    openGroups_.push_back({false, rendered});
}

void CaptureDevice::endTransparencyGroup(GfxState* /*state*/) {
    if (openGroups_.empty()) return;
    if (openGroups_.back().forSoftMask) --softMaskDepth_;
    openGroups_.pop_back();
}

void CaptureDevice::setSoftMask(GfxState* /*state*/, const double* /*bbox*/, bool /*alpha*/,
                                Function* /*transferFunc*/, GfxColor* /*backdropColor*/) {
    softMask_ = true;
}

void CaptureDevice::clearSoftMask(GfxState* /*state*/) { softMask_ = false; }

void CaptureDevice::endTextObject(GfxState* /*state*/) {
    if (textClipPending_) textClip_ = true;
    textClipPending_ = false;
}

bool CaptureDevice::paintsOnlyAsPicture(GfxState* state) const {
    if (softMask_ || textClip_ || (state && state->getBlendMode() != gfxBlendNormal)) return true;
    for (const OpenGroup& group : openGroups_)
        if (group.rendered) return true;
    return false;
}

}  // namespace quillmark
