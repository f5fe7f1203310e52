// Feeds arbitrary bytes through the whole page path of a conversion: the engine opens them as a
// PDF file, the first pages are extracted and laid out with the default settings (with the text
// flowing instead of in text boxes for inputs of an odd length), written page by
// page into a record file, and the companion writer turns that file into RTF. Nothing may crash,
// read out of bounds or leak, and the companion writer must accept every record file Quillmark
// writes, page for page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "settings/convert_settings.h"
#include "extract/engine.h"
#include "layout/page_layout.h"
#include "records/record_file.h"
#include "records/writer_model.h"
#include "records/writer_units.h"
#include "rtfwriter/rtf_conversion.h"

namespace {

namespace fs = std::filesystem;

// A conversion's resolution; only the first pages of a document are taken, so one input costs
// about as much as a short file.
constexpr int kResolution = 72;
constexpr int kMaxPages = 4;

// The fuzzer's private directory: the record file, and the user cache directory that receives the
// dumped stencil masks. Removed at exit.
struct Scratch {
    std::string directory;
    std::string recordPath;
    std::string dumpDirectory;
    ~Scratch() {
        std::error_code ignored;
        if (!directory.empty()) fs::remove_all(directory, ignored);
    }
};

Scratch& scratch() {
    static Scratch instance;
    return instance;
}

// Dumped masks of earlier inputs would pile up and slow down every later dump.
void clearDumps() {
    std::error_code error;
    for (fs::directory_iterator it(scratch().dumpDirectory, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        fs::remove(it->path(), ignored);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    std::string pattern = ((error ? fs::path("/tmp") : base) / "quillmark-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    scratch().directory = pattern;
    scratch().recordPath = pattern + "/page-path.tmp";
    scratch().dumpDirectory = pattern + "/quillmark";
    setenv("XDG_CACHE_HOME", pattern.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillmark;
    clearDumps();
    OpenedDocument document{engineOpenDocumentFromMemory(data, size, nullptr, nullptr, kResolution)};
    if (!document) return 0;
    const int pages = engineGetPageCount(document.get());
    if (pages < 1) return 0;
    const int last = pages < kMaxPages ? pages : kMaxPages;

    ConvertSettings settings;
    if (size % 2 == 1) settings.useTextBox = 0;
    const float zoomScale = zoomScaleFromPageZoom(settings.pageZoom);
    RecordFileWriter recordFile;
    if (!recordFile.open(scratch().recordPath)) std::abort();
    for (int p = 1; p <= last; ++p) {
        // As in a conversion, a page that cannot be extracted stays an empty default page.
        WriterPage page;
        {
            ExtractedPage extracted{engineExtractPage(document.get(), p)};
            if (extracted) layoutPage(page, std::move(*extracted), zoomScale, settings);
        }
        // Only a full scratch disk makes writing fail, which is no fault of the page path.
        if (!recordFile.writePage(page, p == last)) return 0;
    }
    if (!recordFile.close()) return 0;
    document.reset();

    RecordFileReader firstPass;
    RecordFileReader secondPass;
    if (!firstPass.open(scratch().recordPath) || !secondPass.open(scratch().recordPath)) __builtin_trap();
    companion::CountingOutput output;
    const rtf::ConversionResult result = rtf::writeRtfDocument(firstPass, secondPass, output);
    if (!result.ok || result.pages != last || output.size == 0) __builtin_trap();
    return 0;
}
