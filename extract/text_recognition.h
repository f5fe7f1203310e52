#pragma once
// Text recognition on scanned pages (Tesseract): a page that is a scan and has no text at all is
// rendered by Poppler's raster output and its words become text runs of the page, placed where
// the scan shows them, so the layout and the writers treat them like any other text.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "extract/page_content.h"

class PDFDoc;

namespace quillmark {

class ManualResetEvent;

// The resolution pages are rendered at for recognition, and the most pixels a page may have
// (a page larger than A3 is rendered at a lower resolution).
constexpr int kRecognitionDpi = 300;
constexpr double kRecognitionPixelBudget = 36.0e6;

enum class RecognitionResult {
    Recognised,  // words were read, some of them with confidence, and added to the page
    NoText,      // no word was read with confidence: the page holds no text (a photo, a drawing)
    Failed,      // rendering or recognition failed (see the error)
    Stopped,     // the stop event was set during recognition
};

// The OCR languages of a user: the locale's language and English, as Tesseract names them
// ("deu+eng"), or "eng" alone for English or a language without a name here.
std::string localeOcrLanguages();

// The languages whose recognition data is installed, as Tesseract names them, sorted, without
// "osd" (the data for a page's orientation and script, no language). Empty when Tesseract cannot
// start with English, the language every recognition falls back to.
std::vector<std::string> installedOcrLanguages();

// One recognition engine with its languages loaded, reused for every page of a run. Not
// thread-safe.
class TextRecogniser {
public:
    // languages: Tesseract's names joined by "+"; empty: localeOcrLanguages(). Languages whose
    // data is not installed fall back to English.
    explicit TextRecogniser(std::string languages = {});
    ~TextRecogniser();
    TextRecogniser(const TextRecogniser&) = delete;
    TextRecogniser& operator=(const TextRecogniser&) = delete;

    // Empty when recognition can run; otherwise why not (no language data installed).
    const std::string& problem() const { return problem_; }
    // The languages in use ("eng", "deu+eng").
    const std::string& languages() const { return languages_; }

    // Recognises an 8-bit grey image (rows from the top) rendered at `dpi`; each word's characters
    // become text runs in device units of `unitsPerInch` (the page's resolution).
    RecognitionResult recognise(const std::uint8_t* grey, int width, int height, int stride, int dpi,
                                double unitsPerInch, std::vector<TextRun>& runs, const ManualResetEvent* stop,
                                std::string& error);

private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
    std::string languages_;
    std::string problem_;
};

// Renders the page and recognises its text into content (scanText Recognised when words were
// found). The page's pictures stay; the caller decides what of the scan the document shows.
RecognitionResult recognisePageText(PDFDoc& document, int pageNumber, PageContent& content, TextRecogniser& recogniser,
                                    const ManualResetEvent* stop, std::string& error);

}  // namespace quillmark
