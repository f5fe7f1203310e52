// Layout cost next to extraction cost. For every page of the given PDF files (by default the
// corpus document with the most text) it times engineExtractPage and layoutPage separately and
// prints both, so a change to either shows as a change of their ratio.
//
//   layout_bench [--repeat N] [FILE.pdf ...]
//
// Times are processor time of the running thread. Each page's layout runs N times (default 5) on the same content and the mean is reported, since
// one layout of a page is too short to time on its own reliably. Set QUILLMARK_CODEPAGE (for
// example 1252) to measure the text conversion of another code page.

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "settings/convert_settings.h"
#include "extract/engine.h"
#include "layout/page_layout.h"
#include "records/writer_units.h"
#include "platform/code_page.h"
#include "tests/support/corpus.h"

namespace {

using namespace quillmark;
// Processor time of this thread: the machines that run the benchmark are often shared, and wall
// time would then measure the neighbours as much as the code.
struct CpuClock {
    using time_point = double;
    static double now() {
        timespec spec{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spec);
        return static_cast<double>(spec.tv_sec) + static_cast<double>(spec.tv_nsec) * 1e-9;
    }
};
using Clock = CpuClock;

struct Target {
    std::string path;
    std::string ownerPassword;
    std::string userPassword;
};

double secondsSince(Clock::time_point start) { return Clock::now() - start; }

// The corpus document with the most text that opens without an unknown password.
std::optional<Target> longestCorpusText() {
    std::optional<test::CorpusFile> best;
    for (const test::CorpusFile& file : test::corpusFiles()) {
        if (file.pages <= 0 || (file.encryption != "none" && !file.ownerPassword && !file.userPassword)) continue;
        if (!best || file.textChars > best->textChars) best = file;
    }
    if (!best) return std::nullopt;
    return Target{best->path, best->ownerPassword.value_or(""), best->userPassword.value_or("")};
}

int benchmark(const Target& target, int repeat) {
    EngineDocument* document =
        engineOpenDocument(target.path.c_str(), target.ownerPassword.c_str(), target.userPassword.c_str(), 72);
    if (document == nullptr) {
        std::fprintf(stderr, "layout_bench: cannot open %s\n", target.path.c_str());
        return 1;
    }
    const ConvertSettings settings;  // the defaults: text boxes, merging, space processing
    ConvertSettings withoutPictures;  // the same without the copies of the pictures' pixels
    withoutPictures.delPictures = 1;
    const float zoomScale = zoomScaleFromPageZoom(settings.pageZoom);
    const int pageCount = engineGetPageCount(document);
    double extractSeconds = 0;
    double layoutSeconds = 0;
    double textAndLinesSeconds = 0;
    long long items = 0;
    long long textRecords = 0;
    double pictureBytes = 0;
    int pages = 0;
    for (int number = 1; number <= pageCount; ++number) {
        Clock::time_point start = Clock::now();
        PageContent* content = engineExtractPage(document, number);
        extractSeconds += secondsSince(start);
        if (content == nullptr) continue;
        ++pages;
        items += static_cast<long long>(content->items.size());
        start = Clock::now();
        for (int i = 0; i < repeat; ++i) {
            WriterPage page;
            layoutPage(page, *content, zoomScale, settings);
            if (i == 0) {
                for (const WriterRecord& record : page.records) {
                    textRecords += record.kind == kWriterTextBlock;
                    if (record.picture() != nullptr) pictureBytes += static_cast<double>(record.picture()->data.size());
                    if (const WriterEncodedPicture* encoded = record.encodedPicture()) {
                        pictureBytes += static_cast<double>(encoded->bytes.size());
                    }
                }
            }
        }
        layoutSeconds += secondsSince(start) / repeat;
        start = Clock::now();
        for (int i = 0; i < repeat; ++i) {
            WriterPage page;
            layoutPage(page, *content, zoomScale, withoutPictures);
        }
        textAndLinesSeconds += secondsSince(start) / repeat;
        engineFreePage(content);
    }
    engineCloseDocument(document);

    std::printf("%s\n", target.path.c_str());
    std::printf("  code page %s, %d of %d pages, %lld items, %lld text blocks, %.1f MB of picture data\n",
                processCodePage().c_str(), pages, pageCount, items, textRecords, pictureBytes / 1e6);
    std::printf("  processor time\n");
    std::printf("  extraction %9.3f s  %8.3f ms/page\n", extractSeconds, 1000 * extractSeconds / std::max(pages, 1));
    std::printf("  layout     %9.3f s  %8.3f ms/page  (%.1f %% of extraction)\n", layoutSeconds,
                1000 * layoutSeconds / std::max(pages, 1), 100 * layoutSeconds / std::max(extractSeconds, 1e-9));
    std::printf("  of which text and lines %9.3f s  %8.3f ms/page  (%.1f %% of extraction)\n", textAndLinesSeconds,
                1000 * textAndLinesSeconds / std::max(pages, 1),
                100 * textAndLinesSeconds / std::max(extractSeconds, 1e-9));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 5;
    std::vector<Target> targets;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--repeat" && i + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++i]));
        } else {
            targets.push_back(Target{argument, "", ""});
        }
    }
    if (targets.empty()) {
        auto longest = longestCorpusText();
        if (!longest) {
            std::fprintf(stderr, "layout_bench: no file given and %s\n", test::corpusMissingMessage().c_str());
            return 1;
        }
        targets.push_back(*longest);
    }
    int status = 0;
    for (const Target& target : targets) status |= benchmark(target, repeat);
    return status;
}
