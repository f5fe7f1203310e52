// Text capture: one TextRun per visible character.
//
// updateFont decides once per font whether a display font of the X kind exists for it (such fonts
// put glyphs on rounded positions, others on truncated ones) and keeps that answer in a small
// per-document cache; drawChar gathers the facts of the graphics state and hands them to
// captureCharacter, which applies the text rules.
#include "extract/capture_device.h"

#include <GfxFont.h>
#include <GfxState.h>

#include <algorithm>
#include <iterator>

#include "extract/character_capture.h"
#include "extract/current_page.h"
#include "extract/font_naming.h"
#include "pdfcore/core_configuration.h"
#include "pdfcore/font_details.h"
#include "pdfcore/marked_content.h"

namespace quillmark {

namespace {

constexpr std::size_t kFontCacheSize = 64;

// The core's built-in display-font table: an X-kind display font for each of the base-14 fonts.
constexpr const char* kBuiltInDisplayFonts[] = {
    "Courier",     "Courier-Bold",     "Courier-BoldOblique", "Courier-Oblique", "Helvetica",
    "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique", "Symbol", "Times-Bold",
    "Times-BoldItalic", "Times-Italic", "Times-Roman", "ZapfDingbats",
};

// Whether the configuration has a display font of the X kind under the name: an entry of the
// configuration file decides; without one the built-in table does.
bool hasDisplayFontX(const std::string& name) {
    if (const CoreConfigurationData* configuration = activeCoreConfiguration()) {
        const auto entry = configuration->displayFonts.find(name);
        if (entry != configuration->displayFonts.end()) return entry->second.kind == DisplayFontEntry::kX;
    }
    return std::find_if(std::begin(kBuiltInDisplayFonts), std::end(kBuiltInDisplayFonts),
                        [&](const char* builtIn) { return name == builtIn; }) != std::end(kBuiltInDisplayFonts);
}

bool hasDisplayCIDFontX(const std::string& collection) {
    const CoreConfigurationData* configuration = activeCoreConfiguration();
    if (!configuration) return false;
    const auto entry = configuration->displayCIDFonts.find(collection);
    return entry != configuration->displayCIDFonts.end() && entry->second.kind == DisplayFontEntry::kX;
}

// Whether the core's configuration has a display font of the X kind for the font.
bool displayFontAvailable(const GfxFont& font) {
    if (font.isCIDFont()) {
        const GooString* collection = static_cast<const GfxCIDFont&>(font).getCollection();
        return collection && hasDisplayCIDFontX(collection->toStr());
    }
    if (font.getName() && hasDisplayFontX(*font.getName())) return true;
    return hasDisplayFontX(standardSubstituteName(font.getFlags()));
}

// Appends one Unicode value as UTF-16: values above U+FFFF become their surrogate pair; values
// beyond the Unicode range keep their low 16 bits.
void appendUtf16(std::u16string& text, Unicode value) {
    if (value > 0xFFFF && value <= 0x10FFFF) {
        value -= 0x10000;
        text.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
        text.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
    } else {
        text.push_back(static_cast<char16_t>(value & 0xFFFF));
    }
}

// The face-name rules of the program (normalisation and FontNameMap), remembering the last
// answer of each: consecutive characters nearly always share their font.
class FaceNames : public FaceNameRules {
public:
    void normalise(std::string_view name, std::string& normalised, bool& boldMarker,
                   bool& italicMarker) const override {
        if (name != lastInput_) {
            lastInput_ = name;
            lastOutput_ = name;
            const FontNameMarkers markers = normaliseFontName(lastOutput_);
            lastBold_ = markers.bold;
            lastItalic_ = markers.italic;
        }
        normalised = lastOutput_;
        boldMarker = lastBold_;
        italicMarker = lastItalic_;
    }
    bool map(std::string& name) const override {
        if (name != lastMapInput_) {
            lastMapInput_ = name;
            lastMapOutput_ = name;
            lastMapped_ = fontNameMap().lookup(lastMapOutput_);
        }
        name = lastMapOutput_;
        return lastMapped_;
    }
    std::string defaultFace() const override { return fontNameMap().defaultFaceName(); }

private:
    mutable std::string lastInput_ = std::string(1, '\0');
    mutable std::string lastOutput_;
    mutable bool lastBold_ = false;
    mutable bool lastItalic_ = false;
    mutable std::string lastMapInput_ = std::string(1, '\0');
    mutable std::string lastMapOutput_;
    mutable bool lastMapped_ = false;
};

}  // namespace

void CaptureDevice::startTextDocument() {
    fontCache_.clear();
    currentFont_.reset();
    fontAvailable_ = false;
}

void CaptureDevice::startTextPage(GfxState* /*state*/) {
    actualText_ = ActualTextSpan();  // a span left open by the last page ends with it
    currentFont_.reset();
    fontAvailable_ = false;
}

bool CaptureDevice::cachedFontAvailability(const GfxFont& font) {
    const Ref ref = *font.getID();
    const std::string name = font.getName().value_or(std::string());
    for (auto entry = fontCache_.begin(); entry != fontCache_.end(); ++entry) {
        if (entry->ref == ref && entry->name == name && entry->flags == font.getFlags()) {
            fontCache_.splice(fontCache_.begin(), fontCache_, entry);  // most recently used first
            currentCharset_ = fontCache_.front().windowsCharset;
            currentPanose_ = fontCache_.front().panose;
            return fontCache_.front().available;
        }
    }
    fontCache_.push_front(FontEntry{ref, name, font.getFlags(), displayFontAvailable(font), windowsCharset(&font, xref_),
                                    fontPanose(&font, xref_)});
    currentCharset_ = fontCache_.front().windowsCharset;
    currentPanose_ = fontCache_.front().panose;
    if (fontCache_.size() > kFontCacheSize) fontCache_.pop_back();
    return fontCache_.front().available;
}

void CaptureDevice::updateFont(GfxState* state) {
    currentFont_ = state ? state->getFont() : nullptr;
    fontAvailable_ = currentFont_ ? cachedFontAvailability(*currentFont_) : false;
}

void CaptureDevice::drawChar(GfxState* state, double x, double y, double dx, double dy, double originX,
                             double originY, CharCode /*code*/, int /*nBytes*/, const Unicode* u, int uLen) {
    if (state->getRender() & 4) textClipPending_ = true;  // the glyphs clip what follows the text object
    if (drawingSoftMask()) return;
    // Invisible text (render mode 3) goes apart: the text layer of a scan, or hidden on purpose.
    const bool invisible = (state->getRender() & 3) == 3;

    CharacterInput input;
    input.ctm = TransformMatrix::fromArray(state->getCTM());
    state->getFontTransMat(&input.fontMatrix[0], &input.fontMatrix[1], &input.fontMatrix[2], &input.fontMatrix[3]);
    // The text layer of a scan is captured as if it were painted.
    input.renderMode = invisible ? state->getRender() & ~3 : state->getRender();
    GfxRGB rgb;
    state->getFillRGB(&rgb);
    // Text painted with partial opacity (watermarks, stamps) shows as its colour mixed with the
    // paper: the document has no opacity for text, so it gets the colour the page shows.
    const double opacity = std::clamp(state->getFillOpacity(), 0.0, 1.0);
    input.fillRed = 1.0 - opacity * (1.0 - colToDbl(rgb.r));
    input.fillGreen = 1.0 - opacity * (1.0 - colToDbl(rgb.g));
    input.fillBlue = 1.0 - opacity * (1.0 - colToDbl(rgb.b));
    if (const std::shared_ptr<GfxFont>& font = state->getFont()) {
        // The character set and the PANOSE are read once per font, at its updateFont.
        const std::int32_t charset = font == currentFont_ ? currentCharset_ : windowsCharset(font.get(), xref_);
        const Panose panose = font == currentFont_ ? currentPanose_ : fontPanose(font.get(), xref_);
        input.font = CharacterFont{std::nullopt, font->getFlags(), writingMode(font.get()), charset, panose};
        if (font->getName()) input.font->name = *font->getName();
    }
    input.verticalPointText = isVerticalPointText();
    input.fontAvailable = fontAvailable_;
    input.x = x;
    input.y = y;
    input.dx = dx;
    input.dy = dy;
    input.originX = originX;
    input.originY = originY;

    text_.clear();
    for (int i = 0; u && i < uLen; ++i) appendUtf16(text_, u[i]);
    input.text = text_;

    if (actualText_.open()) {
        actualText_.addGlyph(input, invisible);
        return;
    }
    keepCharacter(input, invisible);
}

void CaptureDevice::keepCharacter(const CharacterInput& input, bool invisible) {
    if (!faceNames_) faceNames_ = std::make_shared<FaceNames>();
    if (std::optional<TextRun> run = captureCharacter(input, *faceNames_, characterSet_)) {
        run->role = currentRole();
        if (!invisible) {
            append(makeTextItem(std::move(*run)));
        } else if (PageContent* page = currentPage()) {
            page->invisibleText.push_back(makeTextItem(std::move(*run)));
        }
    }
}

ContentRole CaptureDevice::currentRole() const {
    // Without a tree, marked content says nothing of roles: untagged files stay as they were.
    if (!structure_ || structure_->empty()) return {};
    if (insideArtifact()) return artifactRole();
    const MarkedContentEntry* entry = innermostMarkedContentId();
    if (!entry) return {};
    return structure_->roleOf(MarkedContentKey{structurePage_, entry->streamNum, entry->streamGen, entry->mcid});
}

void CaptureDevice::beginActualText(GfxState* /*state*/, const GooString* text) {
    actualText_.begin(text ? pdfTextStringToUtf16(text->toStr()) : std::u16string());
}

void CaptureDevice::endActualText(GfxState* /*state*/) {
    bool invisible = false;
    if (std::optional<CharacterInput> character = actualText_.end(invisible)) keepCharacter(*character, invisible);
}

}  // namespace quillmark
