// Scanned pages: the invisible text layer of a scan is its text, invisible text elsewhere stays
// out, and a scan without text has its words recognised.
#include "extract/scanned_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "extract/engine.h"
#include "extract/text_recognition.h"
#include "platform/manual_reset_event.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/scan_fixture.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

std::string fixtureText() {
    std::string text;
    for (const std::string& line : test::scanFixtureLines()) text += line + "\n";
    return text;
}

// The captured characters with a space wherever the gap to the next is wider than a third of
// the size (the words of the page).
std::string wordsOf(const PageContent& page) {
    std::string text;
    const TextRun* previous = nullptr;
    for (const PageItem& item : page.items) {
        if (item.kind != kPageItemText || !item.text()) continue;
        const TextRun& run = *item.text();
        if (previous && (std::abs(run.preciseY - previous->preciseY) > 0.3 * run.preciseFontSize ||
                         run.preciseX - (previous->preciseX + previous->preciseAdvance) > 0.2 * run.preciseFontSize)) {
            text += ' ';
        }
        for (char16_t unit : run.text) text += unit < 0x80 ? static_cast<char>(unit) : ' ';
        previous = &run;
    }
    return text;
}

struct Extracted {
    OpenedDocument document;
    ExtractedPage page;
};

Extracted extractFirstPage(const std::string& path) {
    Extracted result{OpenedDocument{engineOpenDocument(path.c_str(), nullptr, nullptr, 72)}, nullptr};
    if (result.document) result.page.reset(engineExtractPage(result.document.get(), 1));
    return result;
}

TEST(ScannedPages, TheTextLayerOfAScanIsItsTextWithoutRecognition) {
    test::TempDir dir;
    const std::string path = test::writeScannedPdf(dir, "layered", true);
    ASSERT_FALSE(path.empty()) << "pdftoppm could not rasterise the fixture";
    Extracted extracted = extractFirstPage(path);
    ASSERT_TRUE(extracted.page);
    EXPECT_EQ(extracted.page->scanText, ScanText::TextLayer);
    EXPECT_TRUE(extracted.page->invisibleText.empty());
    EXPECT_GE(test::wordF1(fixtureText(), wordsOf(*extracted.page)), 0.99) << wordsOf(*extracted.page);
}

TEST(ScannedPages, InvisibleTextOfAnOrdinaryPageStaysOut) {
    test::TempDir dir;
    const struct {
        const char* name;
        std::string content;
    } pages[] = {
        {"text page", "BT /F1 12 Tf 72 700 Td (Visible words of the page) Tj 3 Tr 0 -20 Td (hidden secret) Tj ET"},
        // A picture of a quarter of the page is no scan, whatever text hides under it.
        {"small picture", "q 300 0 0 400 0 0 cm BI /W 2 /H 2 /CS /G /BPC 8 ID \x80\x80\x80\x80 EI Q "
                          "BT 3 Tr /F1 12 Tf 72 700 Td (hidden secret) Tj ET"},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        const std::string path = dir.write(std::string(page.name) + ".pdf", test::singlePagePdf(page.content));
        Extracted extracted = extractFirstPage(path);
        ASSERT_TRUE(extracted.page);
        EXPECT_EQ(extracted.page->scanText, ScanText::None);
        EXPECT_TRUE(extracted.page->invisibleText.empty());
        EXPECT_EQ(wordsOf(*extracted.page).find("secret"), std::string::npos) << wordsOf(*extracted.page);
    }
}

TEST(ScannedPages, AScanWithoutTextHasItsWordsRecognised) {
    test::TempDir dir;
    const std::string path = test::writeScannedPdf(dir, "scan", false);
    ASSERT_FALSE(path.empty()) << "pdftoppm could not rasterise the fixture";
    Extracted extracted = extractFirstPage(path);
    ASSERT_TRUE(extracted.page);
    EXPECT_EQ(extracted.page->scanText, ScanText::None);
    ASSERT_TRUE(isScannedPage(*extracted.page));

    TextRecogniser recogniser("eng");
    ASSERT_EQ(recogniser.problem(), "") << "the set-up script installs Tesseract's English data";
    std::string error;
    ASSERT_EQ(engineRecognisePage(extracted.document.get(), 1, *extracted.page, recogniser, nullptr, error),
              RecognitionResult::Recognised)
        << error;
    EXPECT_EQ(extracted.page->scanText, ScanText::Recognised);
    EXPECT_GE(test::wordF1(fixtureText(), wordsOf(*extracted.page)), 0.95) << wordsOf(*extracted.page);
    // The words sit where the scan shows them: the first line's baseline is 55 pt from the top
    // (page height 360; the text starts at 320 and its first ' moves down a line of 15), the text
    // starts 40 pt from the left.
    const TextRun* first = nullptr;
    for (const PageItem& item : extracted.page->items) {
        if (item.kind == kPageItemText && item.text()) {
            first = item.text();
            break;
        }
    }
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->preciseX, 40, 3);
    EXPECT_NEAR(first->preciseY, 55, 3);
    EXPECT_NEAR(first->preciseFontSize, 12, 3);

    // A page that is no scan is not recognised; a stop set before recognition ends it at once.
    const std::string plain = dir.write("plain.pdf", test::singlePagePdf("BT /F1 12 Tf 72 700 Td (Words) Tj ET"));
    Extracted ordinary = extractFirstPage(plain);
    ASSERT_TRUE(ordinary.page);
    EXPECT_EQ(engineRecognisePage(ordinary.document.get(), 1, *ordinary.page, recogniser, nullptr, error),
              RecognitionResult::NoText);
}

// A photo covers its page like a scan, but recognition reads nothing in it with confidence (on
// this one, a blank "word"): the page stays a picture without text.
TEST(ScannedPages, APhotoGetsNoText) {
    test::TempDir dir;
    Extracted extracted = extractFirstPage(test::writePhotoPdf(dir, "photo"));
    ASSERT_TRUE(extracted.page);
    ASSERT_TRUE(isScannedPage(*extracted.page));
    const std::size_t items = extracted.page->items.size();

    TextRecogniser recogniser("eng");
    ASSERT_EQ(recogniser.problem(), "") << "the set-up script installs Tesseract's English data";
    std::string error;
    EXPECT_EQ(engineRecognisePage(extracted.document.get(), 1, *extracted.page, recogniser, nullptr, error),
              RecognitionResult::NoText)
        << error;
    EXPECT_EQ(extracted.page->scanText, ScanText::None);
    EXPECT_EQ(extracted.page->items.size(), items) << wordsOf(*extracted.page);
}

// Recognition polls the stop event while it works: a stop ends it without words.
TEST(ScannedPages, RecognitionStopsWhenAsked) {
    test::TempDir dir;
    const std::string path = test::writeScannedPdf(dir, "scan", false);
    ASSERT_FALSE(path.empty());
    const std::string pgm = test::readFile(dir.file("scan-raster.pgm"));
    ASSERT_FALSE(pgm.empty());
    // The fixture's raster: 1800 x 1500 grey pixels after a 15-byte header.
    const std::size_t header = pgm.size() - 1800u * 1500u;
    TextRecogniser recogniser("eng");
    ManualResetEvent stop;
    stop.set();
    std::vector<TextRun> runs;
    std::string error;
    EXPECT_EQ(recogniser.recognise(reinterpret_cast<const std::uint8_t*>(pgm.data() + header), 1800, 1500, 1800, 300,
                                   72, runs, &stop, error),
              RecognitionResult::Stopped);
    EXPECT_TRUE(runs.empty());
    // The same recogniser works on afterwards.
    ManualResetEvent go;
    EXPECT_EQ(recogniser.recognise(reinterpret_cast<const std::uint8_t*>(pgm.data() + header), 1800, 1500, 1800, 300,
                                   72, runs, &go, error),
              RecognitionResult::Recognised)
        << error;
}

// The languages a user can choose from: English (installed with the program's packages) among
// them, the orientation data not, in order.
TEST(ScannedPages, InstalledLanguagesAreTesseractsDataFilesWithoutTheOrientationData) {
    const std::vector<std::string> languages = installedOcrLanguages();
    EXPECT_NE(std::find(languages.begin(), languages.end(), "eng"), languages.end());
    EXPECT_EQ(std::find(languages.begin(), languages.end(), "osd"), languages.end());
    EXPECT_TRUE(std::is_sorted(languages.begin(), languages.end()));
}

}  // namespace
}  // namespace quillmark
