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
//                         processLink and the page clip        (paths, link borders, clip regions)
//   capture_transparency.cpp  transparency groups, soft masks  (what is painted only as a picture)
// Marked content reaches the process-wide stack of pdfcore/marked_content.h.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <OutputDev.h>

#include "extract/actual_text.h"
#include "extract/page_content.h"
#include "extract/path_conversion.h"
#include "extract/region.h"
#include "extract/transform_matrix.h"

class GfxState;
class XRef;
class AnnotLink;
class Stream;
class GfxImageColorMap;
class GfxFont;

namespace quillmark {
class FaceNameRules;
struct MaskCoverage;
struct PageRectangle;
struct PictureVisibility;
}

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
    // The core's signal that a page has no content stream (capture_vector.cpp).
    void dump() override;

    // Transparency (capture_transparency.cpp). What a soft mask is made of is not painted; what
    // is painted through a soft mask or a blend mode, or inside a group that is composited with
    // one or with an opacity, becomes a picture of the page's rendering; text stays text.
    void beginTransparencyGroup(GfxState* state, const double* bbox, GfxColorSpace* blendingColorSpace, bool isolated,
                                bool knockout, bool forSoftMask) override;
    void endTransparencyGroup(GfxState* state) override;
    void setSoftMask(GfxState* state, const double* bbox, bool alpha, Function* transferFunc,
                     GfxColor* backdropColor) override;
    void clearSoftMask(GfxState* state) override;
    void endTextObject(GfxState* state) override;

    // Shadings and tiling patterns: their area becomes a picture of the page's rendering
    // (capture_vector.cpp).
    bool useShadedFills(int type) override { return type >= 1 && type <= 7; }
    bool useTilingPatternFill() override { return true; }
    bool functionShadedFill(GfxState* state, GfxFunctionShading* shading) override;
    bool axialShadedFill(GfxState* state, GfxAxialShading* shading, double tMin, double tMax) override;
    bool radialShadedFill(GfxState* state, GfxRadialShading* shading, double sMin, double sMax) override;
    bool gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading* shading) override;
    bool patchMeshShadedFill(GfxState* state, GfxPatchMeshShading* shading) override;
    bool tilingPatternFill(GfxState* state, Gfx* gfx, Catalog* catalog, GfxTilingPattern* pattern,
                           const double* matrix, int x0, int y0, int x1, int y1, double xStep, double yStep) override;
    // Whether the page just drawn has areas waiting to be rendered.
    bool hasPendingAreas() const { return pendingAreas_; }

    // Text (capture_text.cpp).
    void updateFont(GfxState* state) override;
    void drawChar(GfxState* state, double x, double y, double dx, double dy, double originX, double originY,
                  CharCode code, int nBytes, const Unicode* u, int uLen) override;

    // Pictures (capture_pictures.cpp).
    void drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert,
                       bool interpolate, bool inlineImg) override;
    void drawImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap,
                   bool interpolate, const int* maskColors, bool inlineImg) override;
    // Images with a mask: the mask becomes the opacity of the image's pixels.
    void drawMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap,
                         bool interpolate, Stream* maskStr, int maskWidth, int maskHeight, bool maskInvert,
                         bool maskInterpolate) override;
    void drawSoftMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                             GfxImageColorMap* colorMap, bool interpolate, Stream* maskStr, int maskWidth,
                             int maskHeight, GfxImageColorMap* maskColorMap, bool maskInterpolate) override;

    // Marked content: fed to the process-wide marked-content stack. Every text-showing operator
    // is reported too, to keep the stack in step with the operators the core does not report.
    void beginMarkedContent(const char* name, Dict* properties) override;
    void endMarkedContent(GfxState* state) override;
    void beginStringOp(GfxState* state) override;
    // Glyphs inside a span with an /ActualText entry are captured as one character carrying that
    // text (extract/actual_text.h).
    void beginActualText(GfxState* state, const GooString* text) override;
    void endActualText(GfxState* state) override;

    // Appends an item at the end of currentPage()'s items; nothing when no page is being filled.
    void append(PageItem item);

    // The document's structure tree and the page about to be drawn: each character then takes
    // the role of the marked content it is drawn in. Null (or an empty tree) for none.
    void setStructure(const DocumentStructure* structure, int pageNumber) {
        structure_ = structure;
        structurePage_ = pageNumber;
    }

    std::int32_t pageWidth() const { return pageWidth_; }
    std::int32_t pageHeight() const { return pageHeight_; }
    XRef* xref() const { return xref_; }
    const std::string& dumpPrefix() const { return dumpPrefix_; }

private:
    // Turns a drawn character into a TextRun of the page (or of its invisible text).
    void keepCharacter(const CharacterInput& input, bool invisible);
    // The role of the marked content open now (capture_text.cpp).
    ContentRole currentRole() const;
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
    const DocumentStructure* structure_ = nullptr;
    int structurePage_ = 0;

    // Text capture (capture_text.cpp).
    // Whether the font has a display font of the X kind, from the per-document font cache.
    bool cachedFontAvailability(const GfxFont& font);

    // Picture capture (capture_pictures.cpp): writes a DCT-encoded stencil mask to a dump file.
    void dumpEncodedMask(Stream* str);
    // Where the clip in force cuts a picture's rectangle (capture_pictures.cpp).
    PictureVisibility visibleThroughClip(const PageRectangle& rectangle) const;
    // Whether the clip in force lets through a part of the rectangle that is not a rectangle (a
    // circle, a rounded frame), and cuts a picture there through its opacity.
    bool clipShapes(const PageRectangle& rectangle) const;
    // Whether the clip in force cuts a path's bounds in a shape other than a rectangle.
    bool clipShapesPath(const VectorPath& path, double reach) const;
    // A picture that only a rendering shows right (painted through a soft mask, say) becomes a
    // rendered area of its rectangle.
    void recordRenderedRectangle(GfxState* state, const PageRectangle& rectangle);
    void cutToClipShape(Picture& picture) const;
    // Records an image; with coverage, each pixel's opacity is its mask's coverage.
    void captureImage(GfxState* state, Stream* str, int width, int height, GfxImageColorMap* colorMap,
                      const int* maskColors, bool inlineImg, const MaskCoverage* coverage);

    // Vector capture (capture_vector.cpp).
    void recordClip(const Region& region);
    void convertPath(GfxState* state, bool forFill);
    void fillPath(GfxState* state, bool evenOdd);
    void clipPath(GfxState* state, FillRule rule);
    // Transparency (capture_transparency.cpp): whether the content being drawn makes a soft mask
    // (nothing of it is painted), and whether what is painted now shows only as rendered.
    bool drawingSoftMask() const { return softMaskDepth_ > 0; }
    bool paintsOnlyAsPicture(GfxState* state) const;

    // Records the area the clip in force lets paint, within the path's bounds when one is given,
    // as a picture to be rendered. Always true: the core need not paint the area itself.
    bool recordRenderedArea(GfxState* state, const VectorPath* within = nullptr, double reach = 0);

    // ---- State of the capture concerns. The device owns all of it; each concern resets its own
    // ---- part at document or page start as noted.

    // Text capture: availability answers per font, most recently used first, at most 64 (emptied
    // at document start); the font of the last updateFont and its answer (cleared at page start);
    // the character set of the last font seen (kept for the life of the device).
    struct FontEntry {
        Ref ref{};
        std::string name;
        int flags = 0;
        bool available = false;
        std::int32_t windowsCharset = 1;
        Panose panose{};
    };
    std::list<FontEntry> fontCache_;
    std::shared_ptr<GfxFont> currentFont_;
    bool fontAvailable_ = false;
    std::int32_t currentCharset_ = 1;  // the character set of currentFont_
    Panose currentPanose_{};           // and its PANOSE
    std::int32_t characterSet_ = 1;
    std::shared_ptr<const FaceNameRules> faceNames_;
    std::u16string text_;  // UTF-16 units of the character being captured
    ActualTextSpan actualText_;

    // Pictures: numbering of dump files, from device creation on.
    int imageCounter_ = 0;

    // Vector graphics and clipping: the region in force and the regions saved by saveState (both
    // replaced at page start), the page's default matrix for link rectangles, and the path
    // converter whose buffers are reused from path to path.
    Region clip_;
    std::vector<Region> savedClips_;
    // The core wraps the page's content stream in one save and restore of its own; that pair is
    // not a save of the page and records nothing.
    bool contentWrapperPending_ = false;
    bool contentWrapperOpen_ = false;
    TransformMatrix defaultMatrix_;
    PathConverter paths_;
    bool pendingAreas_ = false;  // reset at page start

    // Transparency (reset at page start): whether a soft mask is in force, saved and restored
    // with the clip together with the blend mode and opacity a group drawn next is composited
    // with; how deep the drawing of soft masks is nested; for each transparency group
    // being drawn, whether it is composited in a way only a rendering shows.
    bool softMask_ = false;
    struct SavedCompositing {
        bool softMask = false;
        bool blended = false;     // a blend mode other than normal
        bool seeThrough = false;  // a fill opacity below 1
        bool textClip = false;
    };
    std::vector<SavedCompositing> savedCompositing_;
    // Text drawn in a clipping render mode clips what follows to its glyphs, which the clip
    // region does not follow: what is painted through it is rendered.
    bool textClip_ = false;
    bool textClipPending_ = false;  // a clipping text object is open
    int softMaskDepth_ = 0;
    struct OpenGroup {
        bool forSoftMask = false;
        bool rendered = false;
    };
    std::vector<OpenGroup> openGroups_;
};

}  // namespace quillmark
