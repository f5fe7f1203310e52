/*
 * Dumps one generated page as JSON lines and checks that the field names of each item kind, and
 * their order, stay as listed. ExtractedPage runs the page through the engine,
 * pageContentJsonLines writes it out, and keysOf reads the top-level keys back from each line. The
 * page content is chosen so that each listed kind occurs. Values other than the type are not
 * compared.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "extract/content_json.h"
#include "tests/extract/capture_fixture.h"
#include "tests/support/pdf_builder.h"

namespace quillmark {
namespace {

// The keys of one flat JSON object line, in order (values are skipped, nested arrays included).
std::vector<std::string> keysOf(const std::string& line) {
    std::vector<std::string> keys;
    int depth = 0;
    bool inString = false;
    std::string current;
    bool expectKey = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inString) {
            // Skips the escaped character too, so that an escaped quote inside a value does not
            // end the string.
            if (c == '\\') {
                ++i;
                continue;
            }
            if (c == '"') {
                inString = false;
                // In {"type":"text","x":[1,2]} the brace sets expectKey for "type", which clears
                // it, so "text" is passed over. The next comma sets it again for "x", and the
                // comma inside the brackets is ignored at depth 2.
                if (expectKey && depth == 1) keys.push_back(current);
                expectKey = false;
            } else {
                current += c;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            current.clear();
        } else if (c == '{' || c == '[') {
            ++depth;
            if (c == '{') expectKey = true;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 1) {
            expectKey = true;
        }
    }
    return keys;
}

TEST(CaptureDumpTest, EveryItemKindIsDumpedWithItsFields) {
    test::PdfBuilder pdf;
    test::PdfImageSpec image;
    image.width = 2;
    image.height = 1;
    // The length is given because the data holds zero bytes, the first of which would end a plain
    // C string.
    image.data = std::string("\xFF\x00\x00\x00\x00\xFF", 6);
    test::PdfPage page;
    page.fonts = {{"F1", pdf.addStandardFont("Helvetica")}};
    page.xObjects = {{"Im1", pdf.addImage(image)}};
    test::PdfAnnotationSpec link;  // a link with a border draws line segments
    link.subtype = "Link";
    link.rect = {72, 72, 144, 90};
    link.extraEntries = "/Border [0 0 1] /A << /S /URI /URI (https://example.org/) >>";
    page.annotations = {pdf.addAnnotation(link)};
    page.content =
        "q 10 10 200 200 re W n BT /F1 12 Tf 72 700 Td (A) Tj ET q 20 0 0 10 72 100 cm /Im1 Do Q "
        "0 0 m 50 50 l S 0 1 0 rg 100 100 20 20 re f Q";
    pdf.addPage(page);
    test::ExtractedPage extracted(pdf.build());
    // page() dereferences its pointer, so the test has to stop here when opening or extraction
    // failed.
    ASSERT_TRUE(extracted.ok());

    const std::map<std::string, std::vector<std::string>> expected{
        {"page", {"type", "pageWidth", "pageHeight", "pageNumber", "pageCount", "resolution", "pdfVersion"}},
        {"text",
         {"type", "x", "y", "text", "length", "faceName", "advance", "fontSize", "bold", "italic", "orientation",
          "colour", "preciseX", "preciseY", "preciseAdvance", "preciseFontSize", "preciseAngle", "fontFlags"}},
        {"picture", {"type", "x", "y", "width", "height", "biWidth", "biHeight", "palette1", "pixelBytes", "pixelsSha256",
                     "alpha", "jpegBytes", "visible"}},
        {"line", {"type", "x1", "y1", "x2", "y2", "penWidth", "colour", "style"}},
        {"path", {"type", "verbs", "points", "fill", "stroke"}},
        {"clip", {"type", "bound", "rects"}},
    };
    std::set<std::string> seen;
    std::istringstream lines(pageContentJsonLines(extracted.page()));
    for (std::string line; std::getline(lines, line);) {
        const auto keys = keysOf(line);
        ASSERT_FALSE(keys.empty()) << line;
        // 8 is the length of the marker up to the value's opening quote. In {"type":"page" the
        // match is at 1, the value starts at 9 and the closing quote is at 13, which gives 4
        // characters.
        const std::string type = line.substr(line.find("\"type\":\"") + 8, line.find('"', line.find("\"type\":\"") + 8) -
                                                                              line.find("\"type\":\"") - 8);
        ASSERT_TRUE(expected.count(type)) << line;
        EXPECT_EQ(keys, expected.at(type)) << line;
        seen.insert(type);
    }
    // Unknown kinds already failed above, so equal sizes mean that each listed kind occurred at
    // least once.
    EXPECT_EQ(seen.size(), expected.size());
}

}  // namespace
}  // namespace quillmark
