/*
 * Assembles PDF files as text. The add functions turn a description into the bodies of one or more
 * numbered objects and return the number by which other objects refer to the result. Bodies
 * collect in objects_, while pages_ holds the page objects in reading order. A page names its
 * fonts, images and annotations by number, so these get their numbers before addPage() is called.
 * build() completes a copy of the list with page tree and catalog and records byte offsets for the
 * cross-reference table. The free functions write strings and inline images for content streams,
 * or pass a finished file to qpdf.
 */
#include "tests/support/pdf_builder.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/process_runner.h"

namespace quillmark::test {

namespace {

// Fixed notation, because PDF numbers have no exponent form. Four decimals are written and
// trailing zeros cut: 0.5 goes through "0.5000" to "0.5", and 612 through "612.0000" and "612." to
// "612". The zeros of 100 survive because the loop stops at the decimal point.
std::string number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string result = text;
    while (!result.empty() && result.back() == '0') result.pop_back();
    if (!result.empty() && result.back() == '.') result.pop_back();
    // A tiny negative value such as -0.00001 rounds to "-0.0000" and is cut down to "-0".
    if (result == "-0") result = "0";
    return result;
}

std::string rect(const PdfRect& r) {
    return "[" + number(r[0]) + " " + number(r[1]) + " " + number(r[2]) + " " + number(r[3]) + "]";
}

std::string ref(int object) { return std::to_string(object) + " 0 R"; }

// The mask keeps the result at exactly four digits, which the two-byte codes of the CMap rely on;
// 0x1F600 would give "F600".
std::string hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
    return text;
}

// Maps two-byte codes to UTF-16 text, in ascending code order because the map is sorted. With 250
// entries the loop writes blocks of 100, 100 and 50; an empty map gives a CMap without blocks.
std::string toUnicodeCMap(const std::map<unsigned, std::u16string>& map) {
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    auto it = map.begin();
    while (it != map.end()) {
        // At most 100 entries per block.
        std::string block;
        // The count stands before the entries in the output, so a block is collected first and
        // appended once its size is known.
        int count = 0;
        for (; it != map.end() && count < 100; ++it, ++count) {
            block += "<" + hex4(it->first) + "> <";
            // Text may be several units long: a ligature code can map to "fi" as <00660069>, and
            // U+1F600 is written as its surrogate pair <D83DDE00>.
            for (char16_t unit : it->second) block += hex4(unit);
            block += ">\n";
        }
        cmap += std::to_string(count) + " beginbfchar\n" + block + "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return cmap;
}

// The metrics are fixed placeholders shared by all fonts made here; only the name, the flags and
// the raw extra entries vary.
std::string descriptor(const std::string& fontName, int flags, const std::string& extra) {
    return "<< /Type /FontDescriptor /FontName /" + fontName + " /Flags " + std::to_string(flags) +
           " /FontBBox [-200 -250 1200 950] /ItalicAngle 0 /Ascent 900 /Descent -250 /CapHeight 700"
           " /StemV 80" + (extra.empty() ? "" : " " + extra) + " >>";
}

}  // namespace

// The new slot stays empty until define() fills it, and the size after the append is its number,
// so the first object is 1. A slot that is never defined is written as "null" by build().
int PdfBuilder::reserve() {
    objects_.emplace_back();
    return static_cast<int>(objects_.size());
}

// Defining an object again replaces its body. Numbers start at 1, so 0 is refused like any number
// past the last reserved one.
void PdfBuilder::define(int object, std::string body) {
    if (object < 1 || object > static_cast<int>(objects_.size())) {
        throw std::out_of_range("PdfBuilder::define: object was not reserved");
    }
    objects_[static_cast<size_t>(object - 1)] = std::move(body);
}

int PdfBuilder::add(std::string body) {
    int object = reserve();
    define(object, std::move(body));
    return object;
}

// /Length counts the data alone, not the line end written before "endstream". The data may hold
// any bytes, since its size comes from the string and not from a terminator.
int PdfBuilder::addStream(const std::string& entries, const std::string& data) {
    return add("<< " + entries + (entries.empty() ? "" : " ") + "/Length " + std::to_string(data.size()) +
               " >>\nstream\n" + data + "\nendstream");
}

int PdfBuilder::addStandardFont(const std::string& baseFont, std::optional<int> flags) {
    PdfFontSpec font;
    font.baseFont = baseFont;
    font.flags = flags;
    // These two fonts have their own built-in encoding, and WinAnsiEncoding would map codes to
    // Latin glyph names they do not have.
    if (baseFont == "Symbol" || baseFont == "ZapfDingbats") font.encoding.clear();
    return addFont(font, "Type1");
}

// The descriptor, when flags ask for one, is added first and so has the lower number; the returned
// number is that of the font dictionary. Without flags extraDescriptorEntries has no effect.
int PdfBuilder::addFont(const PdfFontSpec& font, const std::string& subtype) {
    std::string body = "<< /Type /Font /Subtype /" + subtype + " /BaseFont /" + font.baseFont;
    if (!font.encoding.empty()) body += " /Encoding /" + font.encoding;
    if (font.flags) {
        int descriptorObject = add(descriptor(font.baseFont, *font.flags, font.extraDescriptorEntries));
        body += " /FontDescriptor " + ref(descriptorObject);
        // Fonts other than Type1 also get widths here: 95 entries of 500 for codes 32 to 126,
        // matching /FirstChar and /LastChar.
        if (subtype != "Type1") {
            body += " /FirstChar 32 /LastChar 126 /Widths [";
            for (int code = 32; code <= 126; ++code) body += code == 32 ? "500" : " 500";
            body += "]";
        }
    }
    if (!font.extraEntries.empty()) body += " " + font.extraEntries;
    return add(body + " >>");
}

int PdfBuilder::addTrueTypeFont(const std::string& baseFont, int flags) {
    PdfFontSpec font;
    font.baseFont = baseFont;
    font.flags = flags;
    return addFont(font, "TrueType");
}

// Builds from the inside out, as each dictionary needs the number of the one it refers to:
// descriptor, descendant font, optional ToUnicode stream, then the Type0 font whose number is
// returned.
int PdfBuilder::addType0Font(const PdfType0FontSpec& font) {
    int descriptorObject = add(descriptor(font.baseFont, font.flags, ""));
    std::string descendant = "<< /Type /Font /Subtype /" +
                             std::string(font.cidFontType0 ? "CIDFontType0" : "CIDFontType2") +
                             " /BaseFont /" + font.baseFont + " /CIDSystemInfo << /Registry (" + font.registry +
                             ") /Ordering (" + font.ordering + ") /Supplement " +
                             std::to_string(font.supplement) + " >> /FontDescriptor " + ref(descriptorObject) +
                             " /DW " + std::to_string(font.defaultWidth);
    // The map from CID to glyph index belongs to CIDFontType2 only, where the glyphs are TrueType.
    if (!font.cidFontType0) descendant += " /CIDToGIDMap /Identity";
    if (!font.extraDescendantEntries.empty()) descendant += " " + font.extraDescendantEntries;
    int descendantObject = add(descendant + " >>");
    std::string body = "<< /Type /Font /Subtype /Type0 /BaseFont /" + font.baseFont + " /Encoding /" +
                       font.encoding + " /DescendantFonts [" + ref(descendantObject) + "]";
    if (!font.toUnicode.empty()) body += " /ToUnicode " + ref(addStream("", toUnicodeCMap(font.toUnicode)));
    if (!font.extraEntries.empty()) body += " " + font.extraEntries;
    return add(body + " >>");
}

int PdfBuilder::addImage(const PdfImageSpec& image) {
    std::string entries = "/Type /XObject /Subtype /Image /Width " + std::to_string(image.width) + " /Height " +
                          std::to_string(image.height);
    // A stencil has no colour space and one bit per sample, so colourSpace and bitsPerComponent of
    // the description are ignored.
    if (image.imageMask) {
        entries += " /ImageMask true /BitsPerComponent 1";
    } else {
        entries += " /ColorSpace /" + image.colourSpace + " /BitsPerComponent " +
                   std::to_string(image.bitsPerComponent);
    }
    if (!image.mask.empty()) entries += " /Mask " + image.mask;
    if (!image.decode.empty()) entries += " /Decode " + image.decode;
    if (!image.extraEntries.empty()) entries += " " + image.extraEntries;
    return addStream(entries, image.data);
}

int PdfBuilder::addForm(const std::string& content, const PdfRect& bbox, const std::string& resources) {
    return addStream("/Type /XObject /Subtype /Form /BBox " + rect(bbox) + " /Resources << " + resources + " >>",
                     content);
}

int PdfBuilder::addAnnotation(const PdfAnnotationSpec& annotation) {
    std::string body = "<< /Type /Annot /Subtype /" + annotation.subtype + " /Rect " + rect(annotation.rect);
    if (annotation.appearance) {
        // The default box has the size of the rectangle with its corner at the origin: rect 100
        // 100 200 200 gives 0 0 100 100, so the appearance is drawn unscaled.
        PdfRect bbox = annotation.appearanceBBox.value_or(
            PdfRect{0, 0, annotation.rect[2] - annotation.rect[0], annotation.rect[3] - annotation.rect[1]});
        body += " /AP << /N " + ref(addForm(*annotation.appearance, bbox, annotation.appearanceResources)) + " >>";
    }
    if (!annotation.extraEntries.empty()) body += " " + annotation.extraEntries;
    return add(body + " >>");
}

int PdfBuilder::addPage(const PdfPage& page) {
    // A page must name its parent, but the parent's list of kids is complete only in build(). The
    // first page therefore reserves the number and later pages share it.
    if (pagesObject_ == 0) pagesObject_ = reserve();
    int contents = addStream("", page.content);
    std::string resources = "<<";
    if (!page.fonts.empty()) {
        resources += " /Font <<";
        for (const auto& [name, object] : page.fonts) resources += " /" + name + " " + ref(object);
        resources += " >>";
    }
    if (!page.xObjects.empty()) {
        resources += " /XObject <<";
        for (const auto& [name, object] : page.xObjects) resources += " /" + name + " " + ref(object);
        resources += " >>";
    }
    if (!page.extraResources.empty()) resources += " " + page.extraResources;
    resources += " >>";
    std::string body = "<< /Type /Page /Parent " + ref(pagesObject_) + " /MediaBox " + rect(page.mediaBox);
    if (page.cropBox) body += " /CropBox " + rect(*page.cropBox);
    if (page.rotate != 0) body += " /Rotate " + std::to_string(page.rotate);
    body += " /Resources " + resources + " /Contents " + ref(contents);
    if (!page.annotations.empty()) {
        body += " /Annots [";
        for (size_t i = 0; i < page.annotations.size(); ++i) body += (i ? " " : "") + ref(page.annotations[i]);
        body += "]";
    }
    if (!page.extraEntries.empty()) body += " " + page.extraEntries;
    int pageObject = add(body + " >>");
    // The order of addPage() calls becomes the page order in /Kids.
    pages_.push_back(pageObject);
    return pageObject;
}

// Works on a copy of the objects, so the builder is unchanged: build() can be called again, and
// more pages can be added between calls.
std::string PdfBuilder::build() const {
    std::vector<std::optional<std::string>> objects = objects_;
    int pagesObject = pagesObject_;
    if (pagesObject == 0) {  // a document without pages still gets a page tree
        objects.emplace_back();
        pagesObject = static_cast<int>(objects.size());
    }
    std::string kids;
    for (size_t i = 0; i < pages_.size(); ++i) kids += (i ? " " : "") + ref(pages_[i]);
    // This fills the slot reserved by the first addPage(), now that all kids are known. The
    // catalog comes after it and takes the last number.
    objects[static_cast<size_t>(pagesObject - 1)] =
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_.size()) + " >>";
    objects.emplace_back("<< /Type /Catalog /Pages " + ref(pagesObject) +
                         (catalogEntries_.empty() ? "" : " " + catalogEntries_) + " >>");
    int catalog = static_cast<int>(objects.size());

    std::string out;
    // The comment line of bytes above 127 marks the file as binary for programs that would
    // otherwise treat it as text. With the default header the first object starts at byte 15.
    if (!header_.empty()) out += header_ + "\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Offsets count from the first byte of the output, so each is taken just before its object
        // is appended. Without a header the first one is 0.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i].value_or("null") + "\nendobj\n";
    }
    size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[24];
        // Cross-reference entries are exactly 20 bytes, hence the space before the line end:
        // offset 15 becomes "0000000015 00000 n " and a newline. Readers find an entry by
        // multiplying its number by 20.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    // /Size is one more than the number of objects because it includes entry 0, the head of the
    // free list.
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root " + ref(catalog) +
           " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

void PdfBuilder::write(const std::string& path) const {
    // Binary mode keeps line ends untranslated; otherwise the recorded offsets would not match the
    // file.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << build();
    // Closing flushes the buffer, so the check after it also catches a write that fails late, as
    // well as a file that could not be opened.
    file.close();
    if (!file) throw std::runtime_error("cannot write " + path);
}

std::string pdfString(const std::string& bytes) {
    std::string out = "(";
    for (char c : bytes) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '(': out += "\\("; break;
        case ')': out += "\\)"; break;
        // A bare carriage return inside a literal string is read back as a line feed, so line ends
        // are written as escapes to keep the bytes exact.
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out + ")";
}

std::string pdfHexString(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "<";
    // The unsigned type matters: a byte such as 0xE9 could be negative as char and would then give
    // a negative index.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out + ">";
}

std::string inlineImage(const PdfImageSpec& image) {
    std::string out = "BI /W " + std::to_string(image.width) + " /H " + std::to_string(image.height);
    if (image.imageMask) {
        out += " /IM true /BPC 1";
    } else {
        // Any colour space other than DeviceGray is written as RGB.
        out += std::string(" /CS /") + (image.colourSpace == "DeviceGray" ? "G" : "RGB") + " /BPC " +
               std::to_string(image.bitsPerComponent);
    }
    if (!image.decode.empty()) out += " /D " + image.decode;
    if (!image.extraEntries.empty()) out += " " + image.extraEntries;
    return out + " ID " + image.data + "\nEI";
}

// The objects come out as font 1, page tree 2, content 3, page 4 and catalog 5.
std::string singlePagePdf(const std::string& content, const std::string& baseFont, const PdfRect& mediaBox) {
    PdfBuilder pdf;
    PdfPage page;
    page.mediaBox = mediaBox;
    page.fonts = {{"F1", pdf.addStandardFont(baseFont)}};
    page.content = content;
    pdf.addPage(page);
    return pdf.build();
}

bool encryptPdf(const std::string& input, const std::string& output, const std::string& userPassword,
                const std::string& ownerPassword, int keyBits, const std::vector<std::string>& restrictions) {
    std::vector<std::string> arguments{"qpdf"};
    // qpdf refuses key lengths below 128 bits, such as 40, without this option, which has to stand
    // before "--encrypt".
    if (keyBits < 128) arguments.push_back("--allow-weak-crypto");
    arguments.insert(arguments.end(), {"--encrypt", userPassword, ownerPassword, std::to_string(keyBits)});
    // At 128 bits qpdf has to be told to use AES; at 256 bits there is no other choice.
    if (keyBits == 128) arguments.push_back("--use-aes=y");
    // An empty owner password with a user password is refused unless asked for explicitly.
    if (ownerPassword.empty() && !userPassword.empty()) arguments.push_back("--allow-insecure");
    arguments.insert(arguments.end(), restrictions.begin(), restrictions.end());
    arguments.insert(arguments.end(), {"--", input, output});
    int status = runProcess(arguments);
    return status == 0 || status == 3;  // 3: succeeded with warnings
}

}  // namespace quillmark::test
