/*
 * Makes test PDFs that consist of a picture, with or without hidden text, and scores recognised
 * text against the known words. writeScannedPdf() typesets the fixture lines, has pdftoppm turn
 * that page into a grey raster and wraps the raster in a new PDF; writePhotoPdf() draws a computed
 * pattern without text. The hidden layer uses the same text routine as the typeset page, which
 * keeps its words over their pictures. wordF1() compares two texts by their word counts.
 */
#include "tests/support/scan_fixture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <sstream>

#include "platform/process_runner.h"
#include "tests/support/pdf_builder.h"

namespace quillmark::test {
namespace {

// Sizes are in points, 72 to the inch, so the 300 dpi raster of this page is 1800 by 1500 pixels.
constexpr double kWidth = 432;   // 6 inches
constexpr double kHeight = 360;  // 5 inches

// Rendering mode 3 draws nothing but leaves the text extractable. The ' operator moves down by the
// 15-point leading before it shows a line, so the first baseline is at 305, not 320, and the tenth
// at 170.
std::string textContent(bool invisible) {
    std::string content = std::string("BT ") + (invisible ? "3 Tr " : "") + "/F1 12 Tf 15 TL 40 320 Td";
    for (const std::string& line : scanFixtureLines()) content += " " + pdfString(line) + " '";
    return content + " ET";
}

std::map<std::string, int> wordsOf(const std::string& text) {
    std::map<std::string, int> words;
    std::string word;
    // The added space ends the last word, which would otherwise never be counted.
    for (char c : text + " ") {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!word.empty()) {
            ++words[word];
            word.clear();
        }
    }
    return words;
}

}  // namespace

const std::vector<std::string>& scanFixtureLines() {
    static const std::vector<std::string> lines = {
        "The harbour lights were burning low when the",
        "ferry finally pulled away from the eastern pier.",
        "Passengers gathered along the railing to watch",
        "the town shrink into a row of yellow windows,",
        "while gulls circled above the churning water.",
        "Nobody spoke until the lighthouse had passed",
        "behind the headland and the open sea began.",
        "Seventeen crates of apples rode in the hold,",
        "bound for a market three days to the south.",
        "The captain wrote each hour into his logbook.",
    };
    return lines;
}

// Returns an empty string when pdftoppm fails or its output is not the expected raster. The
// intermediate PDF and raster stay in the folder.
std::string writeScannedPdf(const TempDir& dir, const std::string& name, bool withTextLayer) {
    PdfBuilder text;
    int font = text.addStandardFont("Times-Roman");
    PdfPage page;
    page.mediaBox = {0, 0, kWidth, kHeight};
    page.fonts = {{"F1", font}};
    page.content = textContent(false);
    text.addPage(page);
    const std::string original = dir.file(name + "-original.pdf");
    text.write(original);

    const std::string stem = dir.file(name + "-raster");
    // With -singlefile the output is named after the stem alone, without a page number, which the
    // read below depends on.
    if (runProcess({"pdftoppm", "-r", "300", "-gray", "-singlefile", original, stem}) != 0) return {};
    // A binary PGM: "P5 width height 255" and the rows.
    const std::string pgm = readFile(stem + ".pgm");
    std::istringstream header(pgm);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    header >> magic >> width >> height >> maximum;
    if (magic != "P5" || width <= 0 || height <= 0 || maximum != 255) return {};
    // Exactly one whitespace byte separates the maximum from the pixels. For "P5", "1800 1500" and
    // "255" on lines of their own, reading stops at 16 and the pixels start at 17.
    const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
    if (pgm.size() < start + static_cast<std::size_t>(width) * height) return {};

    PdfBuilder scan;
    PdfImageSpec image;
    image.width = width;
    image.height = height;
    image.colourSpace = "DeviceGray";
    image.data = pgm.substr(start, static_cast<std::size_t>(width) * height);
    const int picture = scan.addImage(image);
    PdfPage scanned;
    scanned.mediaBox = {0, 0, kWidth, kHeight};
    scanned.xObjects = {{"Im1", picture}};
    // An image fills the unit square, so the matrix stretches it over the whole page.
    scanned.content = "q " + std::to_string(kWidth) + " 0 0 " + std::to_string(kHeight) + " 0 0 cm /Im1 Do Q";
    if (withTextLayer) {
        // Object numbers belong to one builder, so the font is added again here instead of reusing
        // the number from the first document.
        scanned.fonts = {{"F1", scan.addStandardFont("Times-Roman")}};
        scanned.content += " " + textContent(true);
    }
    scan.addPage(scanned);
    const std::string path = dir.file(name + ".pdf");
    scan.write(path);
    return path;
}

std::string writePhotoPdf(const TempDir& dir, const std::string& name) {
    PdfImageSpec image;
    image.width = 600;
    image.height = 500;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // The shade stays between 7 and 247, and the channels made from it also stay within a
            // byte, so the clamp does not alter any value. The first pixel has shade 127 and is
            // stored as 127, 178, 123.
            const double shade = 127 + 120 * std::sin(x / 12.3 + y / 17.7) * std::cos(y / 9.7);
            for (double channel : {shade, 255 - 0.6 * shade, 0.5 * shade + 60}) {
                image.data += static_cast<char>(std::clamp(static_cast<int>(channel), 0, 255));
            }
        }
    }
    PdfBuilder photo;
    PdfPage page;
    page.mediaBox = {0, 0, kWidth, kHeight};
    page.xObjects = {{"Im1", photo.addImage(image)}};
    page.content = "q " + std::to_string(kWidth) + " 0 0 " + std::to_string(kHeight) + " 0 0 cm /Im1 Do Q";
    photo.addPage(page);
    const std::string path = dir.file(name + ".pdf");
    photo.write(path);
    return path;
}

// Word order and case do not matter, but repeats do. For "the the cat" against "the cat sat" two
// of three words match on both sides, so precision, recall and the result are 2/3.
double wordF1(const std::string& expected, const std::string& got) {
    const std::map<std::string, int> want = wordsOf(expected);
    const std::map<std::string, int> have = wordsOf(got);
    int wanted = 0, had = 0, common = 0;
    for (const auto& [word, count] : want) {
        wanted += count;
        auto found = have.find(word);
        if (found != have.end()) common += std::min(count, found->second);
    }
    for (const auto& [word, count] : have) had += count;
    // Two texts without words agree fully; if only one has none the score is 0. This also keeps
    // the divisions below from dividing by zero.
    if (wanted == 0 || had == 0) return wanted == had ? 1.0 : 0.0;
    const double precision = static_cast<double>(common) / had;
    const double recall = static_cast<double>(common) / wanted;
    return precision + recall > 0 ? 2 * precision * recall / (precision + recall) : 0.0;
}

}  // namespace quillmark::test
