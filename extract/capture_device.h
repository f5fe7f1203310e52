#pragma once
// The capture device: the output device on which the PDF core draws each page during
// engineExtractPage. It renders nothing; every drawing callback becomes zero or more PageItems
// appended to currentPage().
//
// This file holds the whole device interface. The frame (answers to the core, creation, document
// start, page start, appending) lives in capture_device.cpp; the capture callbacks live one
// concern per file:
//   capture_text.cpp      updateFont, drawChar                 (text runs)
//   capture_pictures.cpp  drawImage, drawImageMask             (pictures)
//   capture_vector.cpp    saveState, restoreState, stroke, fill, eoFill, clip, eoClip,
//                         processLink and the page clip        (lines, polygons, clip regions)
// Marked content reaches the process-wide stack of pdfcore/marked_content.h.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <OutputDev.h>

#include "extract/page_content.h"
#include "extract/region_data.h"

class GfxState;
class XRef;
class AnnotLink;
class Stream;
class GfxImageColorMap;

namespace quillmark {

class CaptureDevice : public OutputDev {
public:
    // displayName is kept only for the failure message of a device that cannot start; dumpPrefix
    // is the prefix of the dump files of encoded stencil masks.
    CaptureDevice(const char* displayName, std::string dumpPrefix);
    ~CaptureDevice() override;
    CaptureDevice(const CaptureDevice&) = delete;
    CaptureDevice& operator=(const CaptureDevice&) = delete;

    // Document start: keeps the document's cross-reference table and resets per-document state.
    void startDoc(XRef* xref);

    // Answers to the core.
    bool upsideDown() override { return true; }
    bool useDrawChar() override { return true; }
    bool interpretType3Chars() override { return false; }
    bool needNonText() override { return true; }

    // Page frame.
    void startPage(int pageNum, GfxState* state, XRef* xref) override;
    void endPage() override;

    // Vector graphics, clipping and link borders (capture_vector.cpp).
    void processLink(AnnotLink* link) override;
    void saveState(GfxState* state) override;
    void restoreState(GfxState* state) override;
    void stroke(GfxState* state) override;
    void fill(GfxState* state) override;
    void eoFill(GfxState* state) override;
    void clip(GfxState* state) override;
    void eoClip(GfxState* state) override;

    // Text (capture_text.cpp).
    void updateFont(GfxState* state) override;
    void drawChar(GfxState* state, double x, double y, double dx, double dy, double originX, double originY,
                  CharCode code, int nBytes, const Unicode* u, int uLen) override;

    // Pictures (capture_pictures.cpp).
    void drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert,
                       bool interpolate, bool inlineImg) override;
    void drawImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap,
                   bool interpolate, const int* maskColors, bool inlineImg) override;

    // Marked content: fed to the process-wide marked-content stack.
    void beginMarkedContent(const char* name, Dict* properties) override;
    void endMarkedContent(GfxState* state) override;

    // Appends an item at the end of currentPage()'s items; nothing when no page is being filled.
    void append(PageItem item);

    std::int32_t pageWidth() const { return pageWidth_; }
    std::int32_t pageHeight() const { return pageHeight_; }
    XRef* xref() const { return xref_; }
    const std::string& dumpPrefix() const { return dumpPrefix_; }

private:
    // Page-start steps of the capture concerns, run by startPage in this order.
    void startVectorPage(GfxState* state);  // capture_vector.cpp: saved states emptied, page clip
    void startTextPage(GfxState* state);    // capture_text.cpp: current font cleared
    // Document-start step of text capture (capture_text.cpp): font cache emptied.
    void startTextDocument();

    // Frame state.
    std::int32_t pageWidth_ = 0;
    std::int32_t pageHeight_ = 0;
    std::string displayName_;
    std::string dumpPrefix_;
    XRef* xref_ = nullptr;

    // ---- State of the capture concerns. The device owns all of it; each concern resets its own
    // ---- part at document or page start as noted.

    // Text capture: the fonts of the document as text capture resolved them (emptied at document
    // start) and the entry of the current font (cleared at page start).
    struct FontEntry {
        Ref ref{};
        std::string faceName;  // process code page, after normalisation and the FontNameMap
        std::int32_t bold = 0;
        std::int32_t italic = 0;
    };
    std::vector<FontEntry> fontCache_;
    const FontEntry* currentFont_ = nullptr;

    // Pictures: numbering of dump files; per document.
    int imageCounter_ = 0;

    // Clipping: the region in force and the regions saved by saveState; both replaced at page
    // start. An empty optional stands for a missing region.
    struct ClipState {
        std::vector<DeviceRect> rects;
        bool missing = false;
    };
    ClipState clip_;
    std::vector<ClipState> savedClips_;
};

}  // namespace quillmark
