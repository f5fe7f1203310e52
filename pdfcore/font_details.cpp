#include "pdfcore/font_details.h"

#include <GfxFont.h>
#include <XRef.h>

namespace quillmark {

int writingMode(const GfxFont* font) {
    if (!font || !font->isCIDFont()) return 0;
    return font->getWMode() == 1 ? 1 : 0;
}

int windowsCharset(const GfxFont* font, XRef* xref) {
    constexpr int kDefaultCharset = 1;
    if (!font || !font->isCIDFont() || !xref) return kDefaultCharset;
    const Ref* id = font->getID();
    if (!id || id->num < 0) return kDefaultCharset;
    // Fonts given directly in a resource dictionary carry a made-up id; the object fetched must
    // be this very Type 0 font.
    Object fontDict = xref->fetch(*id);
    if (!fontDict.isDict() || !fontDict.dictLookup("Subtype").isName("Type0")) return kDefaultCharset;
    Object baseFont = fontDict.dictLookup("BaseFont");
    const std::optional<std::string>& name = font->getName();
    if (name && (!baseFont.isName() || *name != baseFont.getName())) return kDefaultCharset;
    Object descendants = fontDict.dictLookup("DescendantFonts");
    if (!descendants.isArray() || descendants.arrayGetLength() < 1) return kDefaultCharset;
    Object descendant = descendants.arrayGet(0);
    if (!descendant.isDict()) return kDefaultCharset;
    Object charset = descendant.dictLookup("WinCharSet");
    return charset.isInt() ? charset.getInt() : kDefaultCharset;
}

}  // namespace quillmark
