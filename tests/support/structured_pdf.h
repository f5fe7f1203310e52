#pragma once
// A page a word processor's user would give structure: a title centred over the text, headings of
// three sizes, paragraphs of body text, a bulleted list of two levels (a symbol face's bullets, en
// dashes nested) and a numbered list that starts at 3, every line placed by its own content stream
// operators. Body text is Courier, whose characters are all 0.6 em wide, so its lines' extent is
// known exactly.

#include <sstream>
#include <string>

#include "tests/support/pdf_builder.h"

namespace quillmark::test {

inline void writeStructuredPdf(const std::string& path) {
    PdfBuilder pdf;
    PdfPage page;
    page.fonts = {{"F1", pdf.addStandardFont("Courier")},
                  {"F2", pdf.addStandardFont("Helvetica-Bold")},
                  {"F3", pdf.addStandardFont("Courier-Bold")},
                  {"F4", pdf.addFont(PdfFontSpec{"Symbol", std::nullopt, "", "", ""})}};
    std::ostringstream content;
    auto line = [&](const char* font, double size, double x, double top, const std::string& text) {
        content << "BT /" << font << " " << size << " Tf " << x << " " << 792 - top << " Td (" << text << ") Tj ET\n";
    };
    double y = 72;
    // Body lines of 70 characters: 72 to 492 points, centred on 282.
    auto body = [&]() {
        line("F1", 10, 72, y, "Body text fills the lines of its column from one edge to the other one");
        line("F1", 10, 72, y + 12, "so that most characters of the document are set in this face and size,");
        line("F1", 10, 72, y + 24, "and it becomes the look of Normal.");
        y += 24 + 26;
    };
    const std::string title = "Structured Report";  // 17 characters of 12 points
    line("F3", 20, 282 - 17 * 12 / 2.0, y, title);
    y += 40;
    line("F2", 16, 72, y, "First Heading");
    y += 28;
    body();
    line("F2", 13, 72, y, "A Second Level");
    y += 22;
    body();
    const std::pair<int, const char*> bullets[] = {{0, "First bullet item"},
                                                   {0, "Second bullet item"},
                                                   {1, "A nested item"},
                                                   {1, "Another nested item"},
                                                   {0, "Third bullet item"}};
    for (const auto& [level, text] : bullets) {
        const double x = 90 + 18 * level;
        if (level == 0) {
            line("F4", 10, x, y, "\\267");  // Symbol's bullet
        } else {
            line("F1", 10, x, y, "\\226");  // an en dash
        }
        line("F1", 10, x + 12, y, text);
        y += 14;
    }
    y += 12;
    body();
    for (int n = 3; n <= 5; ++n) {
        line("F1", 10, 90, y, std::to_string(n) + ".");
        line("F1", 10, 108, y, "Numbered item " + std::to_string(n));
        y += 14;
    }
    y += 12;
    line("F2", 13, 72, y, "Another Second Level");
    y += 22;
    body();
    page.content = content.str();
    pdf.addPage(page);
    pdf.write(path);
}

}  // namespace quillmark::test
