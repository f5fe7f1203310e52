#include "faces/font_catalogue.h"

#include "faces/document_face.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <map>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quillmark::faces {
namespace {

struct ConfigRelease {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct PatternRelease {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FontSetRelease {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
struct LibraryRelease {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceRelease {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using ConfigHandle = std::unique_ptr<FcConfig, ConfigRelease>;
using PatternHandle = std::unique_ptr<FcPattern, PatternRelease>;
using FontSetHandle = std::unique_ptr<FcFontSet, FontSetRelease>;
using LibraryHandle = std::unique_ptr<FT_LibraryRec_, LibraryRelease>;
using FaceHandle = std::unique_ptr<FT_FaceRec_, FaceRelease>;

constexpr char32_t kReplacementCharacter = 0xFFFD;

// The PostScript names of the free clones of the standard PostScript faces that abbreviate their
// family. fontconfig knows each of these families, and its metric-compatible stand-in, only by the
// full name. (It compares family names ignoring case and blanks, so "TimesNewRoman" or
// "URWPalladioL" need no entry.)
constexpr std::pair<std::string_view, std::string_view> kAbbreviatedFamilies[] = {
    {"NimbusRomNo9L", "Nimbus Roman No9 L"},
    {"NimbusSanL", "Nimbus Sans L"},
    {"NimbusMonL", "Nimbus Mono L"},
    {"CenturySchL", "Century Schoolbook L"},
    {"StandardSymL", "Standard Symbols L"},
};

void addName(std::vector<std::string>& names, std::string_view name) {
    if (name.empty()) return;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
}

// The family names to ask fontconfig for, most exact first: the name as the PDF gives it, then
// without a style after '-' or ',' ("Times-Roman", "Arial,Bold"), then without a PostScript tail,
// then the full family of an abbreviated one.
std::vector<std::string> familyNames(std::string_view pdfName) {
    std::vector<std::string> names;
    pdfName = withoutSubsetTag(pdfName);
    addName(names, pdfName);
    std::string_view base = pdfName.substr(0, pdfName.find_first_of("-,"));
    addName(names, base);
    base = withoutPostScriptTail(base);
    addName(names, base);
    for (const auto& [abbreviation, family] : kAbbreviatedFamilies) {
        if (base == abbreviation) addName(names, family);
    }
    return names;
}

const char* genericFamily(FaceClass faceClass) {
    switch (faceClass) {
    case FaceClass::Serif: return "serif";
    case FaceClass::Sans: return "sans-serif";
    case FaceClass::Monospace: return "monospace";
    case FaceClass::Unknown:
    case FaceClass::Symbol: break;
    }
    return nullptr;
}

const FcChar8* fcText(const char* text) { return reinterpret_cast<const FcChar8*>(text); }

std::string patternString(const FcPattern* pattern, const char* object, int index = 0) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, index, &value) != FcResultMatch || value == nullptr) return {};
    return reinterpret_cast<const char*>(value);
}

int patternInteger(const FcPattern* pattern, const char* object, int fallback) {
    int value = fallback;
    if (FcPatternGetInteger(pattern, object, 0, &value) != FcResultMatch) return fallback;
    return value;
}

std::vector<std::string> patternStrings(const FcPattern* pattern, const char* object) {
    std::vector<std::string> values;
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(pattern, object, i, &value) == FcResultMatch; ++i) {
        values.emplace_back(reinterpret_cast<const char*>(value));
    }
    return values;
}

void addStyle(FcPattern* pattern, bool bold, bool italic) {
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
}

// Code points of UTF-16 text; an unpaired surrogate reads as the replacement character.
template <typename Visit>
void forEachCodePoint(std::u16string_view text, Visit visit) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            visit(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            visit(kReplacementCharacter);
        } else {
            visit(unit);
        }
    }
}

// One font file opened with FreeType, with the advances of the glyphs measured so far, in ems:
// unhinted, as the office suite lays text out.
class MeasuredFace {
public:
    struct Glyph {
        FT_UInt index = 0;  // 0: the face lacks the character
        double advanceEm = 0;
    };

    explicit MeasuredFace(FaceHandle face) : face_(std::move(face)), unitsPerEm_(face_->units_per_EM) {
        // A symbol font maps its characters into the private area from U+F000; PDFs and the
        // office suite address them by the low byte.
        if (face_->charmap == nullptr) symbolMap_ = FT_Select_Charmap(face_.get(), FT_ENCODING_MS_SYMBOL) == 0;
        kerns_ = FT_HAS_KERNING(face_.get());
        missingGlyphEm_ = advanceEm(0);
    }

    const Glyph& glyph(char32_t c) {
        auto [at, inserted] = glyphs_.try_emplace(c);
        if (inserted) {
            FT_UInt index = FT_Get_Char_Index(face_.get(), c);
            if (index == 0 && symbolMap_ && c < 0x100) index = FT_Get_Char_Index(face_.get(), 0xF000 + c);
            at->second = Glyph{index, index == 0 ? 0.0 : advanceEm(index)};
        }
        return at->second;
    }

    double kerningEm(FT_UInt left, FT_UInt right) const {
        if (!kerns_) return 0;
        FT_Vector delta{};
        if (FT_Get_Kerning(face_.get(), left, right, FT_KERNING_UNSCALED, &delta) != 0) return 0;
        return static_cast<double>(delta.x) / unitsPerEm_;
    }

    double missingGlyphEm() const { return missingGlyphEm_; }
    // The face's ascender and descender (positive below the baseline), in ems.
    double ascentEm() const { return static_cast<double>(face_->ascender) / unitsPerEm_; }
    double descentEm() const { return -static_cast<double>(face_->descender) / unitsPerEm_; }

private:
    double advanceEm(FT_UInt index) const {
        FT_Fixed advance = 0;  // in font units with FT_LOAD_NO_SCALE
        if (FT_Get_Advance(face_.get(), index, FT_LOAD_NO_SCALE, &advance) != 0) return 0;
        return static_cast<double>(advance) / unitsPerEm_;
    }

    FaceHandle face_;
    double unitsPerEm_;
    bool symbolMap_ = false;
    bool kerns_ = false;
    double missingGlyphEm_ = 0;
    std::unordered_map<char32_t, Glyph> glyphs_;
};

}  // namespace

struct FontCatalogue::State {
    // What the catalogue knows about one request.
    struct Entry {
        InstalledFace installed;
        MeasuredFace* face = nullptr;  // the installed face's file for the request's style; null if unreadable
        PatternHandle pattern;         // the request as fontconfig completed it, to sort fallbacks by
        FontSetHandle fallbackOrder;   // built on the first character the face lacks
        std::unordered_map<char32_t, MeasuredFace*> fallbacks;
    };

    std::string problem;
    ConfigHandle config;
    LibraryHandle library;  // before the faces: they close first
    std::map<std::pair<std::string, int>, std::unique_ptr<MeasuredFace>> faces;  // null: unreadable
    std::map<FaceRequest, Entry> entries;
    std::map<std::string, FaceClass> classes;  // of installed families
    std::map<std::string, bool> installedFamilies;
    std::vector<std::string> unknownFamilySubstitutes;

    void start() {
        if (problem.empty()) {
            FcFontSet* fonts = FcConfigGetFonts(config.get(), FcSetSystem);
            if (fonts == nullptr || fonts->nfont == 0) problem = "fontconfig lists no installed fonts";
        }
        FT_Library opened = nullptr;
        if (FT_Init_FreeType(&opened) != 0) {
            if (problem.empty()) problem = "FreeType could not start";
        } else {
            library.reset(opened);
        }
        if (problem.empty()) unknownFamilySubstitutes = substitutes({"Quillmark No Such Family"});
    }

    Entry& entry(const FaceRequest& request) {
        auto [at, inserted] = entries.try_emplace(request);
        if (inserted) fill(at->second, request);
        return at->second;
    }

    void fill(Entry& entry, const FaceRequest& request) {
        entry.installed = InstalledFace{request.family, request.faceClass, false};
        if (!problem.empty()) return;

        // A family the document names that has a metric twin is measured in itself where it is
        // installed, else in its twin where that is, so whatever else is installed cannot
        // change its widths. Otherwise the PDF's family first: fontconfig's answer for it where
        // fontconfig knows the name (an installed family, or one its configuration aliases, as it
        // aliases Times to Liberation Serif); else the generic family of the class stands in. The
        // generic goes in only then: asked for both at once, fontconfig ranks the generic's
        // preferred faces above the name's metric-compatible aliases.
        std::vector<std::string> names = familyNames(request.family);
        const DocumentFace document = documentFaceOf(request.family);
        // The class of a family the document knows by name is that family's: a PDF's descriptor
        // flags can say otherwise (CID fonts marked fixed pitch are common).
        const FaceClass faceClass = document.faceClass != FaceClass::Unknown ? document.faceClass : request.faceClass;
        if (!document.metricTwin.empty()) {
            if (installs(document.family)) {
                names = {document.family};
            } else if (installs(document.metricTwin)) {
                names = {std::string(document.metricTwin)};
            }
        }
        PatternHandle pattern = completedPattern(names, nullptr, request.bold, request.italic);
        FcResult result = FcResultNoMatch;
        PatternHandle matched(FcFontMatch(config.get(), pattern.get(), &result));
        const char* generic = genericFamily(faceClass);
        if (generic != nullptr && !(matched && carriesName(matched.get(), names)) && !knowsAny(names)) {
            pattern = completedPattern(names, generic, request.bold, request.italic);
            matched.reset(FcFontMatch(config.get(), pattern.get(), &result));
        }
        if (!matched) return;
        std::string family = patternString(matched.get(), FC_FAMILY);
        if (family.empty()) return;

        entry.installed.family = family;
        entry.installed.found = true;
        entry.installed.faceClass =
            installedClass(family, patternInteger(matched.get(), FC_SPACING, FC_PROPORTIONAL), faceClass);
        entry.pattern = std::move(pattern);
        entry.face = fileOfFamily(family, request.bold, request.italic);
    }

    // The request as fontconfig matches it: the names, the generic family if any, the style, and
    // everything fontconfig's configuration and defaults add.
    PatternHandle completedPattern(const std::vector<std::string>& names, const char* generic, bool bold,
                                   bool italic) const {
        PatternHandle pattern(FcPatternCreate());
        for (const std::string& name : names) FcPatternAddString(pattern.get(), FC_FAMILY, fcText(name.c_str()));
        if (generic != nullptr) FcPatternAddString(pattern.get(), FC_FAMILY, fcText(generic));
        addStyle(pattern.get(), bold, italic);
        FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        return pattern;
    }

    // Whether a font is installed under one of the names (fontconfig compares family names
    // ignoring case and blanks).
    static bool carriesName(const FcPattern* font, const std::vector<std::string>& names) {
        for (const std::string& family : patternStrings(font, FC_FAMILY)) {
            for (const std::string& name : names) {
                if (sameFamilyName(family, name)) return true;
            }
        }
        return false;
    }

    // Whether a face of the family is installed, under that very name.
    bool installs(std::string_view family) {
        auto [at, inserted] = installedFamilies.try_emplace(std::string(family), false);
        if (inserted) {
            PatternHandle pattern(FcPatternCreate());
            FcPatternAddString(pattern.get(), FC_FAMILY, fcText(at->first.c_str()));
            std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(FcObjectSetBuild(FC_FAMILY, nullptr),
                                                                               &FcObjectSetDestroy);
            FontSetHandle fonts(FcFontList(config.get(), pattern.get(), objects.get()));
            at->second = fonts && fonts->nfont > 0;
        }
        return at->second;
    }

    // Whether fontconfig's configuration says anything of these names: its substitutes for them
    // differ from those for a name it never heard of.
    bool knowsAny(const std::vector<std::string>& names) const {
        return !names.empty() && substitutes(names) != unknownFamilySubstitutes;
    }

    // The file the office suite opens for `family` in a style: the one fontconfig matches for the
    // family by name. Usually the file matched for the request itself, but not always: a file that
    // carries several family names is known by the first.
    MeasuredFace* fileOfFamily(const std::string& family, bool bold, bool italic) {
        PatternHandle pattern = completedPattern({family}, nullptr, bold, italic);
        FcResult result = FcResultNoMatch;
        PatternHandle matched(FcFontMatch(config.get(), pattern.get(), &result));
        return matched ? faceOf(matched.get()) : nullptr;
    }

    MeasuredFace* faceOf(const FcPattern* font) {
        std::string file = patternString(font, FC_FILE);
        if (file.empty()) return nullptr;
        int index = patternInteger(font, FC_INDEX, 0);
        auto [at, inserted] = faces.try_emplace({file, index});
        if (inserted) {
            FT_Face face = nullptr;
            if (FT_New_Face(library.get(), file.c_str(), index, &face) == 0) {
                FaceHandle handle(face);
                if (FT_IS_SCALABLE(face) && face->units_per_EM > 0) {
                    at->second = std::make_unique<MeasuredFace>(std::move(handle));
                }
            }
        }
        return at->second.get();
    }

    // The face fontconfig falls back to for a character the request's face lacks: the first in
    // its order of faces for the request that has the character.
    MeasuredFace* fallback(Entry& entry, char32_t c) {
        auto [at, inserted] = entry.fallbacks.try_emplace(c, nullptr);
        if (!inserted) return at->second;
        if (!entry.fallbackOrder) {
            FcResult result = FcResultNoMatch;
            entry.fallbackOrder.reset(FcFontSort(config.get(), entry.pattern.get(), FcTrue, nullptr, &result));
            if (!entry.fallbackOrder) return nullptr;
        }
        for (int i = 0; i < entry.fallbackOrder->nfont; ++i) {
            const FcPattern* font = entry.fallbackOrder->fonts[i];
            FcCharSet* characters = nullptr;
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) != FcResultMatch) continue;
            if (!FcCharSetHasChar(characters, c)) continue;
            MeasuredFace* face = faceOf(font);
            if (face != nullptr && face->glyph(c).index != 0) {
                at->second = face;
                break;
            }
        }
        return at->second;
    }

    // The class of an installed family for the font table: monospace by the face's own spacing,
    // else the generic family fontconfig files it under. Where fontconfig knows nothing of the
    // family, the request's class.
    FaceClass installedClass(const std::string& family, int spacing, FaceClass requested) {
        if (spacing == FC_MONO) return FaceClass::Monospace;
        auto [at, inserted] = classes.try_emplace(family, FaceClass::Unknown);
        if (inserted && knowsAny({family})) {
            for (const std::string& name : substitutes({family})) {
                if (name == "serif") at->second = FaceClass::Serif;
                else if (name == "sans-serif") at->second = FaceClass::Sans;
                else if (name == "monospace") at->second = FaceClass::Monospace;
                else continue;
                break;
            }
        }
        return at->second == FaceClass::Unknown ? requested : at->second;
    }

    // The families fontconfig's configuration adds, in its order, when asked for `names`.
    std::vector<std::string> substitutes(const std::vector<std::string>& names) const {
        PatternHandle pattern(FcPatternCreate());
        for (const std::string& name : names) FcPatternAddString(pattern.get(), FC_FAMILY, fcText(name.c_str()));
        FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
        std::vector<std::string> families = patternStrings(pattern.get(), FC_FAMILY);
        std::erase_if(families, [&](const std::string& family) {
            return std::find(names.begin(), names.end(), family) != names.end();
        });
        return families;
    }
};

FontCatalogue::FontCatalogue() : state_(std::make_unique<State>()) {
    state_->config.reset(FcInitLoadConfigAndFonts());
    if (!state_->config) state_->problem = "fontconfig could not load its configuration";
    state_->start();
}

FontCatalogue::FontCatalogue(const std::filesystem::path& configFile) : state_(std::make_unique<State>()) {
    std::error_code error;
    std::filesystem::path file = std::filesystem::absolute(configFile, error);
    if (error || !std::filesystem::is_regular_file(file, error)) {
        state_->problem = "no fontconfig configuration at " + configFile.string();
    } else {
        state_->config.reset(FcConfigCreate());
        if (!state_->config) {
            state_->problem = "fontconfig could not start";
        } else if (!FcConfigParseAndLoad(state_->config.get(), fcText(file.c_str()), FcTrue)) {
            state_->problem = "fontconfig could not read its configuration " + file.string();
        } else if (!FcConfigBuildFonts(state_->config.get())) {
            state_->problem = "fontconfig could not list the fonts of " + file.string();
        }
    }
    state_->start();
}

FontCatalogue::~FontCatalogue() = default;

const std::string& FontCatalogue::problem() const { return state_->problem; }

const InstalledFace& FontCatalogue::match(const FaceRequest& request) { return state_->entry(request).installed; }

std::optional<double> FontCatalogue::measure(const FaceRequest& request, std::u16string_view text, double sizePoints) {
    State::Entry& entry = state_->entry(request);
    MeasuredFace* face = entry.face;
    if (face == nullptr) return std::nullopt;

    double em = 0;
    FT_UInt previous = 0;  // the glyph before, when it is in the face: pairs across faces do not kern
    forEachCodePoint(text, [&](char32_t c) {
        const MeasuredFace::Glyph& glyph = face->glyph(c);
        if (glyph.index != 0) {
            if (previous != 0) em += face->kerningEm(previous, glyph.index);
            em += glyph.advanceEm;
            previous = glyph.index;
            return;
        }
        previous = 0;
        MeasuredFace* other = state_->fallback(entry, c);
        em += other != nullptr ? other->glyph(c).advanceEm : face->missingGlyphEm();
    });
    return em * sizePoints;
}

}  // namespace quillmark::faces

namespace quillmark::faces {

std::optional<FaceHeights> FontCatalogue::heights(const FaceRequest& request) {
    MeasuredFace* face = state_->entry(request).face;
    if (face == nullptr || face->ascentEm() <= 0 || face->descentEm() < 0) return std::nullopt;
    return FaceHeights{face->ascentEm(), face->descentEm()};
}

}  // namespace quillmark::faces
