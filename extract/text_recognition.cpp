/*
 * Renders a page in grey, runs Tesseract over the bitmap and turns the words found into text runs
 * in device units. recognisePageText picks the resolution and adds items to the page only after
 * success; recognise does the reading and the geometry. The engine is set up once in the
 * constructor, and a failure there is kept in problem_ and reported by each later call. A stop
 * event is looked at before rendering, through a callback during recognition and once after it.
 */
#include "extract/text_recognition.h"

#include <SplashOutputDev.h>
#include <splash/SplashBitmap.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "pdfcore/page_display.h"
#include "platform/manual_reset_event.h"
#include "platform/utf8.h"

namespace quillmark {
namespace {

// The two-letter language of the locale, from the variables that name it in order of precedence.
std::string localeLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset. de_DE.UTF-8 gives "de"; the locale C gives "C", which
        // the table of names does not hold, so English is used.
        if (value && *value) return std::string(value).substr(0, 2);
    }
    return "en";
}

void appendUtf16(std::u16string& text, char32_t c) {
    if (c > 0xFFFF) {
        // U+1F600 becomes 0xF600 here; its upper ten bits are 0x3D and its lower ten 0x200, which
        // gives D83D DE00.
        c -= 0x10000;
        text.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        text.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        text.push_back(static_cast<char16_t>(c));
    }
}

// Tesseract's confidence (0 to 100) in a word of real text; on a photo or a drawing it still finds
// "words" in the grain, but few and with low confidence.
constexpr float kWordConfidence = 60.0f;

// Whether a word holds something to read: a letter, a digit or any character beyond ASCII, not
// only spaces and punctuation.
bool holdsText(const std::vector<char32_t>& characters) {
    for (char32_t c : characters) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
        // One such character is enough. The signs below 0xC0, the replacement character, the
        // ideographic space and the block from 0x2000 to 0x206F do not count.
        if (c >= 0xC0 && c != 0xFFFD && c != 0x3000 && (c < 0x2000 || c > 0x206F)) return true;
    }
    return false;
}

bool cancelRequested(void* stop, int /*words*/) {
    // Tesseract hands back cancel_this as stop; a null one means the run cannot be cancelled.
    return stop && static_cast<const ManualResetEvent*>(stop)->isSet();
}

}  // namespace

std::string localeOcrLanguages() {
    static const std::map<std::string, std::string> kTesseractNames = {
        {"de", "deu"}, {"fr", "fra"}, {"es", "spa"}, {"it", "ita"}, {"pt", "por"}, {"nl", "nld"}, {"sv", "swe"},
        {"da", "dan"}, {"nb", "nor"}, {"no", "nor"}, {"fi", "fin"}, {"pl", "pol"}, {"cs", "ces"}, {"sk", "slk"},
        {"hu", "hun"}, {"ro", "ron"}, {"ru", "rus"}, {"uk", "ukr"}, {"el", "ell"}, {"tr", "tur"}, {"ja", "jpn"},
        {"zh", "chi_sim"}, {"ko", "kor"}, {"ar", "ara"}, {"he", "heb"},
    };
    auto found = kTesseractNames.find(localeLanguage());
    // English is added as a second language: "de" leads to "deu+eng".
    return found == kTesseractNames.end() ? "eng" : found->second + "+eng";
}

std::vector<std::string> installedOcrLanguages() {
    tesseract::TessBaseAPI api;
    std::vector<std::string> languages;
    // The list can be asked for only after a successful Init, so without the English data it comes
    // back empty.
    if (api.Init(nullptr, "eng", tesseract::OEM_DEFAULT) != 0) return languages;
    api.GetAvailableLanguagesAsVector(&languages);
    api.End();
    std::erase(languages, std::string("osd"));
    std::sort(languages.begin(), languages.end());
    return languages;
}

struct TextRecogniser::Engine {
    tesseract::TessBaseAPI api;
};

TextRecogniser::TextRecogniser(std::string languages) : engine_(std::make_unique<Engine>()) {
    languages_ = languages.empty() ? localeOcrLanguages() : std::move(languages);
    // Only Tesseract's own data is read: the data path comes from the library's configuration.
    if (engine_->api.Init(nullptr, languages_.c_str(), tesseract::OEM_DEFAULT) != 0) {
        // languages_ is changed along with the second attempt so that it names what the engine was
        // asked to load.
        languages_ = "eng";
        if (engine_->api.Init(nullptr, "eng", tesseract::OEM_DEFAULT) != 0) {
            problem_ = "no text recognition data is installed (Tesseract's \"eng\")";
        }
    }
    if (problem_.empty()) engine_->api.SetPageSegMode(tesseract::PSM_AUTO);
}

TextRecogniser::~TextRecogniser() {
    if (engine_) engine_->api.End();
}

RecognitionResult TextRecogniser::recognise(const std::uint8_t* grey, int width, int height, int stride, int dpi,
                                            double unitsPerInch, std::vector<TextRun>& runs,
                                            const ManualResetEvent* stop, std::string& error) {
    if (!problem_.empty()) {
        error = problem_;
        return RecognitionResult::Failed;
    }
    tesseract::TessBaseAPI& api = engine_->api;
    api.SetImage(grey, width, height, 1, stride);
    api.SetSourceResolution(dpi);
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &cancelRequested;
    monitor.cancel_this = const_cast<ManualResetEvent*>(stop);
    const int status = api.Recognize(&monitor);
    // This comes before the status check so that a cancelled run is reported as stopped, not as
    // failed.
    if (stop && stop->isSet()) {
        api.Clear();
        return RecognitionResult::Stopped;
    }
    if (status != 0) {
        api.Clear();
        error = "the text recognition failed";
        return RecognitionResult::Failed;
    }

    const double scale = unitsPerInch / dpi;  // device units per pixel
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    const std::size_t firstRun = runs.size();
    std::size_t confidentWords = 0;
    if (it) {
        do {
            // In a do loop, continue goes on to the condition, so Next still moves to the
            // following word.
            if (it->Empty(tesseract::RIL_WORD)) continue;
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
            const std::vector<char32_t> characters = utf8CodePoints(text.get() ? text.get() : "");
            int left = 0, top = 0, right = 0, bottom = 0;
            // holdsText is false for an empty list, which also keeps the division by
            // characters.size() below from meeting zero.
            if (!holdsText(characters) || !it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) continue;
            // The count decides only about the page as a whole: once one word is confident, the
            // weaker ones keep their runs too.
            if (it->Confidence(tesseract::RIL_WORD) >= kWordConfidence) ++confidentWords;
            // The baseline and the height of the word's line give the size: the part of a line
            // above its baseline is about 0.72 em in Latin faces.
            int x1 = left, y1 = bottom, x2 = right, y2 = bottom;
            it->Baseline(tesseract::RIL_TEXTLINE, &x1, &y1, &x2, &y2);
            double baseline = y1;
            // The baseline may slope, so it is taken at the middle of the word: on a line from
            // (100, 200) to (300, 210), a word from 180 to 220 gets 205.
            if (x2 != x1) baseline = y1 + (y2 - y1) * (0.5 * (left + right) - x1) / static_cast<double>(x2 - x1);
            int lineLeft = 0, lineTop = 0, lineRight = 0, lineBottom = 0;
            it->BoundingBox(tesseract::RIL_TEXTLINE, &lineLeft, &lineTop, &lineRight, &lineBottom);
            const double above = std::max(baseline - std::min(lineTop, top), 1.0);
            // Thirty-six pixels above the baseline give a size of 50; the limits apply in pixels,
            // before the change to device units.
            const double size = std::clamp(above / 0.72, 4.0, 400.0) * scale;
            // The word's width is shared equally: 90 pixels, 6 characters and scale 2 give 30
            // units each.
            const double advance = (right - left) * scale / static_cast<double>(characters.size());
            for (std::size_t k = 0; k < characters.size(); ++k) {
                TextRun run;
                run.preciseX = left * scale + advance * static_cast<double>(k);
                run.preciseY = baseline * scale;
                run.preciseAdvance = advance;
                run.preciseFontSize = size;
                run.x = static_cast<std::int32_t>(run.preciseX);
                run.y = static_cast<std::int32_t>(run.preciseY);
                run.advance = static_cast<std::int32_t>(advance);
                run.fontSize = static_cast<std::int32_t>(size);
                appendUtf16(run.text, characters[k]);
                run.length = static_cast<std::int32_t>(run.text.size());
                run.faceName = "Times New Roman";
                run.fontFlags = 2;  // serif, as most scanned print is
                runs.push_back(std::move(run));
            }
        } while (it->Next(tesseract::RIL_WORD));
    }
    api.Clear();
    // A page without a word read with confidence is a picture, not a scan of text: it keeps its
    // picture and gets no text.
    if (confidentWords == 0) {
        // Only runs added by this call are removed; those the caller passed in stay.
        runs.resize(firstRun);
        return RecognitionResult::NoText;
    }
    return RecognitionResult::Recognised;
}

RecognitionResult recognisePageText(PDFDoc& document, int pageNumber, PageContent& content, TextRecogniser& recogniser,
                                    const ManualResetEvent* stop, std::string& error) {
    if (stop && stop->isSet()) return RecognitionResult::Stopped;
    const double pageInches = static_cast<double>(content.pageWidth) * content.pageHeight /
                              (static_cast<double>(content.resolution) * content.resolution);
    // With a resolution of zero the quotient is infinite or not a number, so the resolution is
    // tested as well.
    if (pageInches <= 0 || content.resolution <= 0) return RecognitionResult::NoText;
    // The pixels needed are pageInches times dpi squared, so a large page gets the resolution at
    // which it just fits the budget.
    const double dpi = std::min<double>(kRecognitionDpi, std::sqrt(kRecognitionPixelBudget / pageInches));

    SplashColor paper;
    paper[0] = 0xFF;
    SplashOutputDev renderer(splashModeMono8, 4, false, paper);
    renderer.startDoc(&document);
    displayPageForRendering(document, pageNumber, renderer, dpi);
    SplashBitmap* bitmap = renderer.getBitmap();
    if (!bitmap || bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0) {
        error = "the page could not be rendered for recognition";
        return RecognitionResult::Failed;
    }
    // The runs are gathered apart from the page, whose items stay unchanged unless the result is
    // Recognised.
    std::vector<TextRun> runs;
    const RecognitionResult result =
        recogniser.recognise(bitmap->getDataPtr(), bitmap->getWidth(), bitmap->getHeight(), bitmap->getRowSize(),
                             static_cast<int>(std::lround(dpi)), content.resolution, runs, stop, error);
    if (result != RecognitionResult::Recognised) return result;
    for (TextRun& run : runs) content.items.push_back(makeTextItem(std::move(run)));
    content.scanText = ScanText::Recognised;
    return result;
}

}  // namespace quillmark
