#include "faces/document_face.h"

#include <algorithm>
#include <cctype>

namespace quillmark::faces {
namespace {

// The office families a PDF names, spelled as their users know them, with their class and, where
// a free face has their advance widths, that face.
struct OfficeFamily {
    std::string_view name;
    FaceClass faceClass;
    std::string_view metricTwin;
};

constexpr OfficeFamily kOfficeFamilies[] = {
    {"Times New Roman", FaceClass::Serif, "Liberation Serif"},
    {"Arial", FaceClass::Sans, "Liberation Sans"},
    {"Arial Narrow", FaceClass::Sans, "Liberation Sans Narrow"},
    {"Courier New", FaceClass::Monospace, "Liberation Mono"},
    {"Symbol", FaceClass::Symbol, ""},
    {"Calibri", FaceClass::Sans, "Carlito"},
    {"Cambria", FaceClass::Serif, "Caladea"},
    {"Calibri Light", FaceClass::Sans, ""},
    {"Cambria Math", FaceClass::Serif, ""},
    {"Arial Black", FaceClass::Sans, ""},
    {"Arial Unicode MS", FaceClass::Sans, ""},
    {"Book Antiqua", FaceClass::Serif, ""},
    {"Candara", FaceClass::Sans, ""},
    {"Century Gothic", FaceClass::Sans, ""},
    {"Comic Sans MS", FaceClass::Sans, ""},
    {"Consolas", FaceClass::Monospace, ""},
    {"Constantia", FaceClass::Serif, ""},
    {"Corbel", FaceClass::Sans, ""},
    {"Garamond", FaceClass::Serif, ""},
    {"Georgia", FaceClass::Serif, ""},
    {"Lucida Console", FaceClass::Monospace, ""},
    {"Palatino Linotype", FaceClass::Serif, ""},
    {"Segoe UI", FaceClass::Sans, ""},
    {"Tahoma", FaceClass::Sans, ""},
    {"Trebuchet MS", FaceClass::Sans, ""},
    {"Verdana", FaceClass::Sans, ""},
    // Faces of the word processor's own systems that PDFs name in their PostScript spelling
    // ("LucidaSansUnicode", "MS-Mincho"): the word processor finds them only under these names.
    {"Lucida Sans Unicode", FaceClass::Sans, ""},
    {"Lucida Sans", FaceClass::Sans, ""},
    {"Lucida Bright", FaceClass::Serif, ""},
    {"Microsoft Sans Serif", FaceClass::Sans, ""},
    {"Franklin Gothic Medium", FaceClass::Sans, ""},
    {"Gill Sans MT", FaceClass::Sans, ""},
    {"Bookman Old Style", FaceClass::Serif, ""},
    {"Century Schoolbook", FaceClass::Serif, ""},
    {"Segoe UI Symbol", FaceClass::Symbol, ""},
    {"Wingdings", FaceClass::Symbol, ""},
    {"Webdings", FaceClass::Symbol, ""},
    {"MS Mincho", FaceClass::Serif, ""},
    {"MS PMincho", FaceClass::Serif, ""},
    {"MS Gothic", FaceClass::Sans, ""},
    {"MS PGothic", FaceClass::Sans, ""},
    {"Yu Mincho", FaceClass::Serif, ""},
    {"Yu Gothic", FaceClass::Sans, ""},
    {"Microsoft YaHei", FaceClass::Sans, ""},
    {"Microsoft JhengHei", FaceClass::Sans, ""},
    {"Malgun Gothic", FaceClass::Sans, ""},
    {"Nirmala UI", FaceClass::Sans, ""},
    {"Leelawadee UI", FaceClass::Sans, ""},
    {"Khmer UI", FaceClass::Sans, ""},
    {"Traditional Arabic", FaceClass::Serif, ""},
    {"Simplified Arabic", FaceClass::Serif, ""},
};

// Other names of the standard faces: the PDF's standard names and the free clones'.
constexpr std::pair<std::string_view, std::string_view> kStandardNames[] = {
    {"Times", "Times New Roman"},
    {"TimesRoman", "Times New Roman"},
    {"NimbusRomNo9L", "Times New Roman"},
    {"NimbusRoman", "Times New Roman"},
    {"Helvetica", "Arial"},
    {"NimbusSanL", "Arial"},
    {"NimbusSans", "Arial"},
    {"HelveticaNarrow", "Arial Narrow"},
    {"NimbusSansNarrow", "Arial Narrow"},
    {"Courier", "Courier New"},
    {"NimbusMonL", "Courier New"},
    {"NimbusMono", "Courier New"},
    {"StandardSymL", "Symbol"},
    {"StandardSymbols", "Symbol"},
};

// Tails PDFs add to the family in PostScript names of the common TrueType faces. Longest first.
constexpr std::string_view kPostScriptTails[] = {"PSMT", "MT", "PS"};

// Words a suffix of a PostScript name is made of when it only says the style, longest first
// where one begins another; URW's "Regu", "Medi" and "Ital" among them.
constexpr std::string_view kStyleWords[] = {"regular", "roman", "book", "normal", "plain", "bold", "italic",
                                            "ital", "it", "oblique", "obl", "regu", "medi", "psmt", "mt"};

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool onlyStyleWords(std::string_view suffix) {
    std::string rest;
    for (char c : suffix) rest += lower(c);
    std::string_view left = rest;
    while (!left.empty()) {
        const auto word = std::find_if(std::begin(kStyleWords), std::end(kStyleWords),
                                       [&](std::string_view w) { return left.starts_with(w); });
        if (word == std::end(kStyleWords)) return false;
        left.remove_prefix(word->size());
    }
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The office family a name stands for, if any.
const OfficeFamily* officeFamilyOf(std::string_view name) {
    for (const auto& [other, family] : kStandardNames) {
        if (sameFamilyName(name, other)) name = family;
    }
    for (const OfficeFamily& family : kOfficeFamilies) {
        if (sameFamilyName(name, family.name)) return &family;
    }
    return nullptr;
}

}  // namespace

std::string_view withoutSubsetTag(std::string_view name) {
    if (name.size() >= 7 && name[6] == '+' &&
        std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; })) {
        name.remove_prefix(7);
    }
    return name;
}

std::string_view withoutPostScriptTail(std::string_view family) {
    for (std::string_view tail : kPostScriptTails) {
        if (family.size() > tail.size() && family.ends_with(tail)) return family.substr(0, family.size() - tail.size());
    }
    return family;
}

bool sameFamilyName(std::string_view a, std::string_view b) {
    auto next = [](std::string_view text, std::size_t& at) {
        while (at < text.size() && text[at] == ' ') ++at;
        return at < text.size() ? lower(text[at++]) : '\0';
    };
    std::size_t i = 0, j = 0;
    for (;;) {
        char x = next(a, i), y = next(b, j);
        if (x != y) return false;
        if (x == '\0') return true;
    }
}

DocumentFace documentFaceOf(std::string_view pdfFamily) {
    const std::string_view name = trimmed(withoutSubsetTag(pdfFamily));
    const std::size_t cut = name.find_first_of("-,");
    const std::string_view base = trimmed(name.substr(0, cut));
    std::string joined;  // "Calibri-Light" as "CalibriLight", "Times-Roman" as "TimesRoman"
    for (char c : name) {
        if (c != '-' && c != ',') joined += c;
    }
    for (std::string_view candidate : {std::string_view(joined), base, withoutPostScriptTail(base)}) {
        if (const OfficeFamily* family = officeFamilyOf(candidate)) {
            return DocumentFace{std::string(family->name), family->faceClass, family->metricTwin};
        }
    }
    if (cut != std::string_view::npos && !base.empty() && onlyStyleWords(name.substr(cut + 1))) {
        return DocumentFace{std::string(base), FaceClass::Unknown, {}};
    }
    return DocumentFace{std::string(name), FaceClass::Unknown, {}};
}

}  // namespace quillmark::faces
