// The companion writer's RTF read back through a real office suite: LibreOffice renders it to PDF,
// and Poppler's tools report where words, fonts, pictures and lines ended up.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

#include "output/rtf_export.h"
#include "platform/code_page.h"
#include "platform/process_runner.h"
#include "tests/support/temp_dir.h"
#include "tests/support/writer_pages.h"

namespace quillmark {
namespace {

using test::addRecord;
using test::lineAt;
using test::pictureAt;
using test::pointsToUnits;
using test::textAt;

constexpr double kAscent = 0.905;  // the office's stand-in face for Arial

// Position in points, measured from the top left corner of the page, with y growing downwards.
struct Word {
    std::string text;
    double xMin, yMin, xMax, yMax;
};
struct RenderedPage {
    double width = 0, height = 0;
    std::vector<Word> words;
};

// True only if the tool started and exited with 0; an empty result from the wait counts as
// failure. What the tool prints goes to the log, which fonts() reads as its result.
bool run(const std::vector<std::string>& command, const std::string& log) {
    ChildProcess child;
    if (!child.start(command, ProcessOptions{{}, {}, log, true})) return false;
    std::optional<int> code = child.wait(std::chrono::minutes(3));
    return code && *code == 0;
}

// Goes line by line and puts each word on the page last opened; a word ahead of any page is
// ignored. Text is kept as it stands in the HTML, with entities left undecoded.
std::vector<RenderedPage> readWords(const std::string& bboxHtml) {
    std::vector<RenderedPage> pages;
    std::ifstream in(bboxHtml);
    std::regex pageLine(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
    std::regex wordLine(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">(.*)</word>)re");
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, pageLine)) {
            pages.push_back({std::stod(m[1]), std::stod(m[2]), {}});
        } else if (std::regex_search(line, m, wordLine) && !pages.empty()) {
            pages.back().words.push_back({m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
        }
    }
    return pages;
}

// An RGB raster of one page at 72 dpi, one pixel per point.
struct Raster {
    int width = 0, height = 0;
    std::string rgb;
    // Points at the red byte, with green and blue after it. There is no range check, so x and y
    // must lie inside the raster.
    const unsigned char* at(int x, int y) const {
        return reinterpret_cast<const unsigned char*>(rgb.data()) + 3 * (static_cast<std::size_t>(y) * width + x);
    }
};

// A file that cannot be opened gives an empty raster, in which no colour is found, so the position
// checks of the caller fail.
Raster readPpm(const std::string& path) {
    Raster raster;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> raster.width >> raster.height >> maxValue;
    // Exactly one whitespace byte separates the header from the pixels. Left unread, it would
    // shift every colour by one byte.
    in.get();
    raster.rgb.resize(3 * static_cast<std::size_t>(raster.width) * raster.height);
    in.read(raster.rgb.data(), static_cast<std::streamsize>(raster.rgb.size()));
    return raster;
}

// Right and bottom are one past the last matching pixel, so 100 pixels starting at 350 end at 450.
// Without a match, left stays above right and a loop from left to right does not run.
struct Box {
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    int pixels = 0;
};

// The match function is given a pointer to the red, green and blue bytes of a pixel.
template <typename Match>
Box boundsOf(const Raster& raster, Match match) {
    Box box;
    for (int y = 0; y < raster.height; ++y) {
        for (int x = 0; x < raster.width; ++x) {
            if (!match(raster.at(x, y))) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
            ++box.pixels;
        }
    }
    return box;
}

class RtfFidelityTest : public ::testing::Test {
protected:
    // Converts each document to RTF with the real writer, then all of them to PDF with one run of
    // LibreOffice. Returns the PDF paths.
    std::vector<std::string> render(const std::vector<std::pair<std::string, const WriterPage*>>& documents) {
        // The office suite gets a profile of its own in the test's folder, so that the run neither
        // depends on the user's settings nor is handed to an instance already open.
        std::vector<std::string> command = {"soffice", "--headless", "--norestore",
                                            "-env:UserInstallation=file://" + dir.file("profile"), "--convert-to", "pdf",
                                            "--outdir", dir.path()};
        std::vector<std::string> pdfs;
        for (const auto& [name, first] : documents) {
            std::string rtfPath = dir.file(name + ".rtf");
            // Starts at a value other than the expected 0, so an export that never sets it cannot
            // pass for a success.
            int writerExit = -2;
            EXPECT_EQ(exportRtf(first, rtfPath, 0, QUILLMARK_PROGRAM_DIR, &writerExit), 1);
            EXPECT_EQ(writerExit, 0);
            command.push_back(rtfPath);
            // The converter names each PDF after its RTF file, so document names must differ
            // within one call. The paths keep the order of the documents.
            pdfs.push_back(dir.file(name + ".pdf"));
        }
        std::string log = dir.file("tools.log");
        EXPECT_TRUE(run(command, log)) << test::readFile(log);
        // A zero exit code alone does not prove that each document was converted, so every PDF is
        // looked for.
        for (const std::string& pdf : pdfs) EXPECT_TRUE(std::filesystem::exists(pdf)) << test::readFile(log);
        return pdfs;
    }
    std::string render(const WriterPage& first) { return render({{"document", &first}}).front(); }

    std::vector<RenderedPage> words(const std::string& pdf) {
        std::string html = dir.file("words.html");
        EXPECT_TRUE(run({"pdftotext", "-bbox", pdf, html}, dir.file("tools.log")));
        return readWords(html);
    }

    // The font list is printed rather than written to a file, so the log is the result, and each
    // PDF has its own.
    std::string fonts(const std::string& pdf) {
        std::string log = pdf + ".fonts";
        EXPECT_TRUE(run({"pdffonts", pdf}, log));
        return test::readFile(log);
    }

    // Pages count from 1. At 72 dpi a pixel is a point, so pixel bounds compare directly with page
    // positions. Without anti-aliasing, edges keep their full colour and the colour thresholds
    // hold; the single-file option keeps the page number out of the file name.
    Raster raster(const std::string& pdf, int page) {
        std::string prefix = dir.file("page");
        EXPECT_TRUE(run({"pdftoppm", "-r", "72", "-aa", "no", "-aaVector", "no", "-f", std::to_string(page), "-l",
                         std::to_string(page), "-singlefile", pdf, prefix},
                        dir.file("tools.log")));
        return readPpm(prefix + ".ppm");
    }

    // The shell's chain succeeds only if each command named in it is found; otherwise the tests
    // are skipped, not failed.
    void SetUp() override {
        if (!run({"sh", "-c", "command -v soffice && command -v pdftotext && command -v pdftoppm"}, dir.file("which")))
            GTEST_SKIP() << "LibreOffice or Poppler's tools are not installed";
    }

    test::TempDir dir;
};

// Start and baseline in points from the top left corner of the page, and the font size in points.
struct Placed {
    const char* text;
    double x, baseline, size;
};

TEST_F(RtfFidelityTest, WordsPagesFontsPictureAndDashedLineComeBackWhereTheyWere) {
    // The last word below is given as UTF-8 bytes, which read as intended only under that code
    // page.
    if (processCodePageNumber() != 65001) GTEST_SKIP() << "runs under the UTF-8 process code page";
    const Placed placed[] = {
        {"Alpha", 72, 100, 12}, {"Bravo", 300, 250, 18}, {"Charlie", 100, 520, 10},
        {"Delta", 420, 700, 14}, {"Echo", 36, 40, 8},     {"\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97", 72, 620, 16},
    };
    WriterPage first;
    first.width = pointsToUnits(612);
    first.height = pointsToUnits(792);
    for (const Placed& p : placed) addRecord(first, textAt(p.x, p.baseline, p.size, p.text, kTextInTextBox));
    // Colours carry red in the low byte and blue in the third: this picture is looked for as red
    // further down, and the line after it as blue.
    addRecord(first, pictureAt(350, 420, 100, 60, 4, 3, 0x000000FF));
    addRecord(first, lineAt(72, 740, 540, 740, 2, 0x00FF0000, 1));
    // Page 2 (A4) and page 3 (A5 landscape) each hold one word.
    first.next = std::make_unique<WriterPage>();
    first.next->width = pointsToUnits(595.28);
    first.next->height = pointsToUnits(841.89);
    addRecord(*first.next, textAt(200, 300, 20, "Strong", kTextInTextBox));
    first.next->next = std::make_unique<WriterPage>();
    first.next->next->width = pointsToUnits(595.28);
    first.next->next->height = pointsToUnits(419.53);
    addRecord(*first.next->next, textAt(100, 200, 20, "Leaning", kTextInTextBox));
    // Documents of their own show which face each style gets.
    WriterPage bold, italic;
    addRecord(bold, textAt(100, 100, 14, "Strong", kTextInTextBox | kTextBold));
    addRecord(italic, textAt(100, 100, 14, "Leaning", kTextInTextBox | kTextItalic));

    std::vector<std::string> pdfs = render({{"document", &first}, {"bold", &bold}, {"italic", &italic}});
    const std::string& pdf = pdfs[0];
    std::vector<RenderedPage> pages = words(pdf);
    // Stops the test here if a page is absent, since the checks below index all three.
    ASSERT_EQ(pages.size(), 3u);
    const double sizes[3][2] = {{612, 792}, {595.28, 841.89}, {595.28, 419.53}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(pages[i].width, sizes[i][0], 1.0) << "page " << i + 1;
        EXPECT_NEAR(pages[i].height, sizes[i][1], 1.0) << "page " << i + 1;
    }

    for (const Placed& p : placed) {
        SCOPED_TRACE(p.text);
        auto found = std::find_if(pages[0].words.begin(), pages[0].words.end(),
                                  [&](const Word& w) { return w.text == p.text; });
        ASSERT_NE(found, pages[0].words.end());
        EXPECT_NEAR(found->xMin, p.x, 3.0);
        // The tools report the top of a word, not its baseline, so the ascent is added back. For
        // Alpha at 12 points that is 10.86, which puts the expected top at 89.14 for a baseline of
        // 100.
        EXPECT_NEAR(found->yMin + kAscent * p.size, p.baseline, 3.0) << "baseline";
    }
    ASSERT_EQ(pages[1].words.size(), 1u);
    EXPECT_EQ(pages[1].words[0].text, "Strong");
    EXPECT_NEAR(pages[1].words[0].xMin, 200, 3.0);
    ASSERT_EQ(pages[2].words.size(), 1u);
    EXPECT_EQ(pages[2].words[0].text, "Leaning");
    EXPECT_NEAR(pages[2].words[0].yMin + kAscent * 20, 200, 3.0);

    std::string plainFonts = fonts(pdf), boldFonts = fonts(pdfs[1]), italicFonts = fonts(pdfs[2]);
    EXPECT_EQ(plainFonts.find("Bold"), std::string::npos) << plainFonts;
    EXPECT_EQ(plainFonts.find("Italic"), std::string::npos) << plainFonts;
    // The space after the name belongs to the match: it ends the font name in the list, so a bold
    // italic face would not pass as bold.
    EXPECT_NE(boldFonts.find("Sans-Bold "), std::string::npos) << boldFonts;
    EXPECT_NE(italicFonts.find("Sans-Italic "), std::string::npos) << italicFonts;

    Raster page = raster(pdf, 1);
    Box red = boundsOf(page, [](const unsigned char* c) { return c[0] > 200 && c[1] < 60 && c[2] < 60; });
    EXPECT_NEAR(red.left, 350, 2);
    EXPECT_NEAR(red.top, 420, 2);
    EXPECT_NEAR(red.right, 450, 2);
    EXPECT_NEAR(red.bottom, 480, 2);
    // Bounds alone would also fit an empty frame. The full picture has 100 * 60 = 6000 pixels, and
    // more than 5225 must be red.
    EXPECT_GT(red.pixels, 95 * 55) << "the picture is filled";

    Box blue = boundsOf(page, [](const unsigned char* c) { return c[2] > 200 && c[0] < 60 && c[1] < 60; });
    EXPECT_NEAR(blue.left, 72, 3);
    EXPECT_NEAR(blue.right, 540, 3);
    // Bottom is exclusive, so a line covering rows 739 and 740 has bounds 739 and 741 and its
    // middle at 740.
    EXPECT_NEAR((blue.top + blue.bottom) / 2.0, 740, 2);
    EXPECT_LE(blue.bottom - blue.top, 4) << "a line about 2 points wide";
    // Dashed: along the line, blue and gaps alternate many times.
    int row = (blue.top + blue.bottom) / 2, changes = 0;
    bool previous = false;
    for (int x = blue.left; x < blue.right; ++x) {
        const unsigned char* c = page.at(x, row);
        bool isBlue = c[2] > 200 && c[0] < 60 && c[1] < 60;
        // The first pixel has no predecessor to differ from. A gap between two dashes counts
        // twice, once at each end, so 10 changes stand for about five gaps.
        if (x > blue.left && isBlue != previous) ++changes;
        previous = isBlue;
    }
    EXPECT_GE(changes, 10) << "the line is dashed";
}

TEST_F(RtfFidelityTest, FlowingBlocksKeepTheirOrderIndentAndPage) {
    WriterPage first;
    first.width = pointsToUnits(612);
    // A fifth taller than 792 points, that is 950.4 points; both blocks must still come out on a
    // single page.
    first.height = pointsToUnits(792) * 12 / 10;
    addRecord(first, textAt(72, 100, 12, "Heading", kTextBold));
    // Without the text box flag the block flows. Its leading line feeds make the distance to the
    // heading, while its x becomes an indent.
    addRecord(first, textAt(144, 160, 12, "\n\n\nIndented body", 0));
    std::string pdf = render(first);
    std::vector<RenderedPage> pages = words(pdf);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].words.size(), 3u);
    EXPECT_EQ(pages[0].words[0].text, "Heading");
    EXPECT_NEAR(pages[0].words[0].xMin, 72, 3.0);
    // Flowing text gets 6 points of tolerance here, where the text boxes above get 3.
    EXPECT_NEAR(pages[0].words[0].yMin + kAscent * 12, 100, 6.0);
    EXPECT_EQ(pages[0].words[1].text, "Indented");
    EXPECT_NEAR(pages[0].words[1].xMin, 144, 3.0);
    // Only a lower bound is checked, from the bottom of the heading to the top of the body,
    // because the line feeds set this distance and not the baseline of 160.
    EXPECT_GT(pages[0].words[1].yMin, pages[0].words[0].yMax + 30) << "three lead line feeds of space";
}

}  // namespace
}  // namespace quillmark
