#include "pdfcore/font_details.h"

#include <GfxFont.h>
#include <XRef.h>

#include <algorithm>

namespace quillmark {
namespace {

// The font's own dictionary. Fonts given directly in a resource dictionary carry a made-up id;
// the object fetched must be this very font, named as the font is. Null when it is not.
Object fontDictionary(const GfxFont* font, XRef* xref) {
    const Ref* id = font->getID();
    if (!id || id->num < 0) return Object();
    Object fontDict = xref->fetch(*id);
    if (!fontDict.isDict()) return Object();
    Object baseFont = fontDict.dictLookup("BaseFont");
    const std::optional<std::string>& name = font->getName();
    if (name && (!baseFont.isName() || *name != baseFont.getName())) return Object();
    return fontDict;
}

// The first descendant of a Type 0 font's dictionary; null when it has none.
Object descendantFont(const Object& fontDict) {
    Object descendants = fontDict.dictLookup("DescendantFonts");
    if (!descendants.isArray() || descendants.arrayGetLength() < 1) return Object();
    Object descendant = descendants.arrayGet(0);
    return descendant.isDict() ? std::move(descendant) : Object();
}

std::uint32_t bigEndian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

}  // namespace

int writingMode(const GfxFont* font) {
    if (!font || !font->isCIDFont()) return 0;
    return font->getWMode() == 1 ? 1 : 0;
}

int windowsCharset(const GfxFont* font, XRef* xref) {
    constexpr int kDefaultCharset = 1;
    if (!font || !font->isCIDFont() || !xref) return kDefaultCharset;
    Object fontDict = fontDictionary(font, xref);
    if (!fontDict.isDict() || !fontDict.dictLookup("Subtype").isName("Type0")) return kDefaultCharset;
    Object descendant = descendantFont(fontDict);
    if (!descendant.isDict()) return kDefaultCharset;
    Object charset = descendant.dictLookup("WinCharSet");
    return charset.isInt() ? charset.getInt() : kDefaultCharset;
}

Panose panoseOfFontProgram(std::string_view program) {
    // The table directory: a 12-byte header whose bytes 4-5 count the tables, then 16 bytes a
    // table: tag, checksum, offset, length. The PANOSE is bytes 32 to 41 of the OS/2 table.
    Panose panose{};
    if (program.size() < 12) return panose;
    const std::size_t tables = bigEndian(program, 4, 2);
    for (std::size_t i = 0; i < tables && 12 + 16 * (i + 1) <= program.size(); ++i) {
        const std::size_t record = 12 + 16 * i;
        if (program.substr(record, 4) != "OS/2") continue;
        const std::size_t offset = bigEndian(program, record + 8, 4);
        const std::size_t length = bigEndian(program, record + 12, 4);
        if (length < 42 || offset > program.size() || program.size() - offset < 42) return panose;
        std::copy_n(program.begin() + static_cast<std::ptrdiff_t>(offset + 32), panose.size(), panose.begin());
        return panose;
    }
    return panose;
}

Panose fontPanose(const GfxFont* font, XRef* xref) {
    Panose panose{};
    if (!font || !xref) return panose;
    Object fontDict = fontDictionary(font, xref);
    if (fontDict.isDict()) {
        Object described = fontDict.dictLookup("Subtype").isName("Type0") ? descendantFont(fontDict) : fontDict.copy();
        Object descriptor = described.isDict() ? described.dictLookup("FontDescriptor") : Object();
        Object style = descriptor.isDict() ? descriptor.dictLookup("Style") : Object();
        Object classification = style.isDict() ? style.dictLookup("Panose") : Object();
        if (classification.isString() && classification.getString()->getLength() == 12) {
            const std::string& bytes = classification.getString()->toStr();
            std::copy_n(bytes.begin() + 2, panose.size(), panose.begin());
            return panose;
        }
    }
    Ref embedded;
    if (!font->getEmbeddedFontID(&embedded)) return panose;
    const GfxFontType type = font->getType();
    if (type != fontTrueType && type != fontTrueTypeOT && type != fontCIDType2 && type != fontCIDType2OT &&
        type != fontType1COT && type != fontCIDType0COT) {
        return panose;
    }
    // Reading the program changes nothing of the font; Poppler only declares it so.
    if (std::optional<std::vector<unsigned char>> program = const_cast<GfxFont*>(font)->readEmbFontFile(xref)) {
        panose = panoseOfFontProgram(
            std::string_view(reinterpret_cast<const char*>(program->data()), program->size()));
    }
    return panose;
}

}  // namespace quillmark
