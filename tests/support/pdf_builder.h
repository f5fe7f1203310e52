#pragma once
// A small PDF writer for tests. It emits exactly the content streams it is given, so a test can
// state the drawing operations it is about and nothing else. Objects are numbered in the order
// they are added; build() writes the header, the objects, a correct cross-reference table and the
// trailer.
//
//   PdfBuilder pdf;
//   int helvetica = pdf.addStandardFont("Helvetica");
//   PdfPage page;
//   page.fonts = {{"F1", helvetica}};
//   page.content = "BT /F1 12 Tf 72 700 Td (Hello) Tj ET";
//   pdf.addPage(page);
//   pdf.write(dir.file("hello.pdf"));

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillmark::test {

using PdfRect = std::array<double, 4>;  // llx lly urx ury

// A Type1, TrueType or Type0 font without embedded font program.
struct PdfFontSpec {
    std::string baseFont = "Helvetica";
    // FontDescriptor /Flags; nothing: no descriptor (allowed for the standard 14 fonts only).
    std::optional<int> flags;
    std::string encoding = "WinAnsiEncoding";  // simple fonts: a name; empty: no /Encoding
    std::string extraEntries;                  // raw entries added to the font dictionary
    std::string extraDescriptorEntries;        // raw entries added to the FontDescriptor
};

// A composite font: Type0 over a CIDFontType2 (or CIDFontType0) descendant, two-byte codes.
struct PdfType0FontSpec {
    std::string baseFont = "MS-Mincho";
    std::string encoding = "Identity-H";       // a predefined CMap name
    std::string registry = "Adobe";
    std::string ordering = "Identity";
    int supplement = 0;
    bool cidFontType0 = false;                 // CIDFontType0 instead of CIDFontType2
    int flags = 4;                             // FontDescriptor /Flags (4: symbolic)
    int defaultWidth = 1000;                   // /DW of the descendant
    std::map<unsigned, std::u16string> toUnicode;  // two-byte code -> text; empty: no ToUnicode CMap
    std::string extraEntries;                  // raw entries added to the Type0 dictionary
    std::string extraDescendantEntries;        // raw entries added to the descendant dictionary
};

// An image XObject (or, through inlineImage, an inline image). Pixel data is raw and unfiltered.
struct PdfImageSpec {
    int width = 1;
    int height = 1;
    std::string colourSpace = "DeviceRGB";  // "DeviceRGB" or "DeviceGray"; ignored for stencils
    int bitsPerComponent = 8;
    std::string data;                       // rows top to bottom, bytes as PDF stores them
    std::string mask;                       // colour-key array, e.g. "[0 10 0 10 0 10]"; empty: none
    bool imageMask = false;                 // a 1-bit stencil painted in the fill colour
    std::string decode;                     // e.g. "[1 0]"; empty: none
    std::string extraEntries;
};

// An annotation; with appearance set it carries /AP << /N form >> of that content.
struct PdfAnnotationSpec {
    std::string subtype = "Square";
    PdfRect rect{100, 100, 200, 200};
    std::optional<std::string> appearance;  // content stream of the normal appearance form
    std::optional<PdfRect> appearanceBBox;  // default: 0 0 width height of rect
    std::string appearanceResources;        // raw /Resources entries of the form, e.g. "/Font << ... >>"
    std::string extraEntries;               // e.g. "/Border [0 0 1] /A << /S /URI /URI (x) >>"
};

struct PdfPage {
    PdfRect mediaBox{0, 0, 612, 792};
    std::optional<PdfRect> cropBox;
    int rotate = 0;
    std::string content;                                    // the page's one content stream
    std::vector<std::pair<std::string, int>> fonts;        // resource name -> font object
    std::vector<std::pair<std::string, int>> xObjects;     // resource name -> image/form object
    std::vector<int> annotations;                           // annotation objects
    std::string extraResources;  // raw entries in /Resources, e.g. "/Properties << /P0 << >> >>"
    std::string extraEntries;    // raw entries in the page dictionary
};

class PdfBuilder {
public:
    // The first line of the file; "" writes none (a file without a "%PDF-" header).
    void setHeader(std::string header) { header_ = std::move(header); }
    // Raw entries added to the document catalog, e.g. "/OCProperties << ... >>".
    void setCatalogEntries(std::string entries) { catalogEntries_ = std::move(entries); }

    // Low level: objects by body text. reserve() hands out a number to define later.
    int reserve();
    void define(int object, std::string body);
    int add(std::string body);
    // A stream object: dictionary entries (without << >> and /Length) and raw data.
    int addStream(const std::string& entries, const std::string& data);

    int addStandardFont(const std::string& baseFont, std::optional<int> flags = std::nullopt);
    int addFont(const PdfFontSpec& font, const std::string& subtype = "Type1");
    int addTrueTypeFont(const std::string& baseFont, int flags = 32);
    int addType0Font(const PdfType0FontSpec& font);
    int addImage(const PdfImageSpec& image);
    // A form XObject with the given content and bounding box.
    int addForm(const std::string& content, const PdfRect& bbox, const std::string& resources = "");
    int addAnnotation(const PdfAnnotationSpec& annotation);

    int addPage(const PdfPage& page);
    int pageCount() const { return static_cast<int>(pages_.size()); }

    std::string build() const;
    // Writes build() to the path; throws std::runtime_error when it cannot.
    void write(const std::string& path) const;

private:
    std::string header_ = "%PDF-1.7";
    std::string catalogEntries_;
    std::vector<std::optional<std::string>> objects_;  // index = number - 1
    std::vector<int> pages_;
    int pagesObject_ = 0;
};

// A PDF literal string "(...)" with backslash, parentheses and line-end bytes escaped.
std::string pdfString(const std::string& bytes);
// A PDF hex string "<...>".
std::string pdfHexString(const std::string& bytes);
// Content text of an inline image "BI ... ID <data> EI" for the image described (abbreviated keys).
std::string inlineImage(const PdfImageSpec& image);

// One page, one standard font resource F1 of the given name, and the given content stream.
std::string singlePagePdf(const std::string& content, const std::string& baseFont = "Helvetica",
                          const PdfRect& mediaBox = {0, 0, 612, 792});

// Encrypts a file with qpdf (AES for 128 and 256 bits). restrictions are further qpdf options
// placed before "--", e.g. {"--print=none", "--modify=none"}. Returns false when qpdf fails.
bool encryptPdf(const std::string& input, const std::string& output, const std::string& userPassword,
                const std::string& ownerPassword, int keyBits = 256,
                const std::vector<std::string>& restrictions = {});

}  // namespace quillmark::test
