/*
 * Document start and page start prepare the state that the drawing callbacks rely on; picture
 * callbacks then pass finished items to append, which adds them to the current page in drawing
 * order. Marked-content events are forwarded to process-wide functions, so that nesting is not
 * held in the device.
 */
#include "extract/capture_device.h"

#include <GfxState.h>

#include "extract/current_page.h"
#include "pdfcore/marked_content.h"

namespace quillmark {

namespace {

// Device values become integers "rounded": add 0.5 and truncate toward zero.
std::int32_t rounded(double value) { return static_cast<std::int32_t>(value + 0.5); }

}  // namespace

// A null name becomes an empty string, since std::string must not be built from a null pointer.
CaptureDevice::CaptureDevice(const char* displayName, std::string dumpPrefix)
    : displayName_(displayName ? displayName : ""), dumpPrefix_(std::move(dumpPrefix)) {}

CaptureDevice::~CaptureDevice() = default;

void CaptureDevice::startDoc(XRef* xref) {
    xref_ = xref;
    startTextDocument();
}

void CaptureDevice::startPage(int /*pageNum*/, GfxState* state, XRef* xref) {
    // A null table leaves the one from startDoc in force.
    if (xref) xref_ = xref;
    // A width of 595.28 is kept as 595, 595.5 as 596; without a state both sizes are 0.
    pageWidth_ = state ? rounded(state->getPageWidth()) : 0;
    pageHeight_ = state ? rounded(state->getPageHeight()) : 0;
    markedContentPageStart();
    startVectorPage(state);
    startTextPage(state);
}

void CaptureDevice::endPage() { markedContentPageEnd(); }

void CaptureDevice::beginStringOp(GfxState* /*state*/) { markedContentText(); }

void CaptureDevice::beginMarkedContent(const char* name, Dict* properties) {
    markedContentBegin(name, properties);
}

void CaptureDevice::endMarkedContent(GfxState* /*state*/) { markedContentEnd(); }

void CaptureDevice::append(PageItem item) {
    if (drawingSoftMask()) return;  // a soft mask's content shapes what others paint, never the page
    if (PageContent* page = currentPage()) page->items.push_back(std::move(item));
}

}  // namespace quillmark
