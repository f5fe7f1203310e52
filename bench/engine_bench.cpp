// Opening a 100-page text document, extracting every page and closing it, next to Poppler's own
// pdftotext on the same file. Reports pages per second (median of the repeats).
// Usage: engine_bench [FILE.pdf] [repeats]   (default: a generated 100-page text document, 5)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "extract/engine.h"
#include "platform/process_runner.h"

namespace fs = std::filesystem;

namespace {

// 100 pages of 50 lines of Helvetica text each, written with a correct cross-reference table.
std::string writeTextDocument(const fs::path& path, int pages) {
    // An object's number is its index plus one, so the order of the pushes fixes the references
    // written as text: 1 is the catalog, 2 the page tree, 3 the font.
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("");  // page tree, filled below
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    std::string kids;
    for (int page = 0; page < pages; ++page) {
        std::string content = "BT /F1 10 Tf 12 TL 56 760 Td\n";
        for (int line = 0; line < 50; ++line) {
            content += "(Page " + std::to_string(page + 1) + " line " + std::to_string(line + 1) +
                       ": the quick brown fox jumps over the lazy dog, again and again.) '\n";
        }
        content += "ET";
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
        // The size after a push is the number of the object just added. Page 1 gets content 4 and
        // page object 5, page 2 gets 6 and 7.
        int contentObject = static_cast<int>(objects.size());
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >>"
                          " /Contents " + std::to_string(contentObject) + " 0 R >>");
        kids += std::to_string(objects.size()) + " 0 R ";
    }
    // The tree can be written only now, since the page object numbers in kids come out of the
    // loop.
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    std::string out = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it is the byte where "N 0 obj" begins; the first
        // is 9, the length of the header line.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[24];
        // A cross-reference entry must be exactly 20 bytes, hence the zero padding and the space
        // before the newline.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    // Binary mode keeps the newlines as counted, otherwise the offsets would shift. The temporary
    // stream closes at the end of this statement, before a reader gets the path.
    std::ofstream(path, std::ios::binary) << out;
    return path.string();
}

// Needs at least one value. For an even count it takes the upper of the two middle values: with 4
// values, index 2.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Seconds for one open / extract every page / close; negative on failure.
double engineRun(const std::string& path, int& pages) {
    auto start = std::chrono::steady_clock::now();
    quillmark::EngineDocument* document = quillmark::engineOpenDocument(path.c_str(), nullptr, nullptr, 72);
    if (!document) return -1;
    pages = quillmark::engineGetPageCount(document);
    for (int page = 1; page <= pages; ++page) {
        quillmark::PageContent* content = quillmark::engineExtractPage(document, page);
        if (!content) {
            quillmark::engineCloseDocument(document);
            return -1;
        }
        quillmark::engineFreePage(content);
    }
    quillmark::engineCloseDocument(document);
    // Read after the close, so closing the document counts towards the time.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Includes starting the process. Any non-zero exit status gives -1.
double pdftotextRun(const std::string& path) {
    auto start = std::chrono::steady_clock::now();
    int status = quillmark::runProcess({"pdftotext", "-q", path, "/dev/null"});
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return status == 0 ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string path;
    fs::path generated;
    // "-" picks the generated document while still allowing a repeat count, as in "engine_bench -
    // 9".
    if (argc > 1 && std::string(argv[1]) != "-") {
        path = argv[1];
    } else {
        generated = fs::temp_directory_path() / ("quillmark-engine-bench-" + std::to_string(getpid()) + ".pdf");
        path = writeTextDocument(generated, 100);
    }
    // atoi yields 0 for text that is no number; the lower bound of 1 keeps median from getting an
    // empty list.
    int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    std::vector<double> engineTimes, toolTimes;
    int pages = 0;
    for (int i = 0; i < repeats; ++i) {
        double engine = engineRun(path, pages);
        double tool = pdftotextRun(path);
        if (engine < 0) {
            std::fprintf(stderr, "engine_bench: the engine could not extract %s\n", path.c_str());
            return 1;
        }
        engineTimes.push_back(engine);
        // A failed pdftotext run is dropped without ending the benchmark.
        if (tool >= 0) toolTimes.push_back(tool);
    }
    double engine = median(engineTimes);
    std::printf("file: %s (%d pages), %d repeats, median\n", path.c_str(), pages, repeats);
    std::printf("engine open+extract+close: %.3f s, %.0f pages/s\n", engine, pages / engine);
    if (!toolTimes.empty()) {
        double tool = median(toolTimes);
        std::printf("pdftotext (whole process): %.3f s, %.0f pages/s\n", tool, pages / tool);
    } else {
        std::printf("pdftotext: not available\n");
    }
    // Empty when the caller named a file, so only the generated document is deleted.
    if (!generated.empty()) fs::remove(generated);
    return 0;
}
