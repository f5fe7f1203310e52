/*
 * Runs outside programs on files in a temporary directory and parses what they leave there into
 * values a test can compare. A fixture's render() takes writer pages to RTF and on to PDF;
 * words(), fonts() and raster() each run one Poppler tool on such a PDF. Most file names are
 * fixed, so a later call overwrites an earlier call's files, but parsed words and rasters are held
 * in memory and outlive them. Positions count from the page's top-left corner in points, which at
 * 72 dpi are also pixels.
 */
#pragma once
// Reading RTF back through a real office suite: LibreOffice renders the companion writer's RTF to
// PDF, and Poppler's tools report where words, fonts, pictures and lines ended up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <cstdio>

#include "run/companion_run.h"
#include "platform/process_runner.h"
#include "tests/support/temp_dir.h"

namespace quillmark::test {

inline constexpr double kAscent = 0.905;  // the office's stand-in face for Arial

struct Word {
    std::string text;
    double xMin, yMin, xMax, yMax;
};
struct RenderedPage {
    double width = 0, height = 0;
    std::vector<Word> words;
};

// True only for a program that started and exited with 0; an empty result from wait() counts as
// failure. The program's output goes to `log`, which fonts() relies on.
inline bool run(const std::vector<std::string>& command, const std::string& log) {
    ChildProcess child;
    if (!child.start(command, ProcessOptions{{}, {}, log, true, {}, {}})) return false;
    std::optional<int> code = child.wait(std::chrono::minutes(3));
    return code && *code == 0;
}

inline std::vector<RenderedPage> readWords(const std::string& bboxHtml) {
    std::vector<RenderedPage> pages;
    std::ifstream in(bboxHtml);
    std::string line;
    while (std::getline(in, line)) {
        double a = 0, b = 0, c = 0, d = 0;
        if (std::sscanf(line.c_str(), " <page width=\"%lf\" height=\"%lf\"", &a, &b) == 2) {
            pages.push_back({a, b, {}});
        } else if (std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &a, &b,
                               &c, &d) == 4 &&
                   !pages.empty()) {
            // The text lies between the first '>' and the last closing tag, and HTML entities in
            // it stay escaped.
            std::size_t open = line.find('>');
            std::size_t close = line.rfind("</word>");
            if (open == std::string::npos || close == std::string::npos || close < open) continue;
            pages.back().words.push_back({line.substr(open + 1, close - open - 1), a, b, c, d});
        }
    }
    return pages;
}

// An RGB raster of one page at 72 dpi, one pixel per point.
struct Raster {
    int width = 0, height = 0;
    std::string rgb;
    // Rows are stored top first, three bytes a pixel: with width 612, (1, 2) starts at byte 3 * (2
    // * 612 + 1) = 3675. Bounds are not checked.
    const unsigned char* at(int x, int y) const {
        return reinterpret_cast<const unsigned char*>(rgb.data()) + 3 * (static_cast<std::size_t>(y) * width + x);
    }
};

// A file that cannot be opened leaves both sizes at 0 and the raster empty.
inline Raster readPpm(const std::string& path) {
    Raster raster;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> raster.width >> raster.height >> maxValue;
    // Exactly one whitespace byte ends the header; skipping more could swallow pixel bytes.
    in.get();
    raster.rgb.resize(3 * static_cast<std::size_t>(raster.width) * raster.height);
    in.read(raster.rgb.data(), static_cast<std::streamsize>(raster.rgb.size()));
    return raster;
}

// The right and bottom edges are exclusive: ink in columns 72 to 371 gives left 72 and right 372.
// Without a match, pixels stays 0 and right stays -1.
struct Box {
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    int pixels = 0;
};

// `match` receives a pointer into raster.rgb itself, so a caller can work out the pixel's position
// from it.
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

class OfficeReadback : public ::testing::Test {
protected:
    // Converts each document to RTF with the real writer, then all of them to PDF with one run of
    // LibreOffice. Returns the PDF paths.
    std::vector<std::string> render(const std::vector<std::pair<std::string, const WriterPage*>>& documents) {
        // A profile of its own keeps the run apart from the user's LibreOffice settings and
        // running instances.
        std::vector<std::string> command = {"soffice", "--headless", "--norestore",
                                            "-env:UserInstallation=file://" + dir.file("profile"), "--convert-to", "pdf",
                                            "--outdir", dir.path()};
        std::vector<std::string> pdfs;
        for (const auto& [name, first] : documents) {
            std::string rtfPath = dir.file(name + ".rtf");
            // Starts as a non-zero value, so an exit code that is never set fails the check below.
            int writerExit = -2;
            EXPECT_EQ(exportRtf(first, rtfPath, 0, QUILLMARK_PROGRAM_DIR, &writerExit), 1);
            EXPECT_EQ(writerExit, 0);
            command.push_back(rtfPath);
            // LibreOffice names each PDF after its input, so names must differ within one call.
            pdfs.push_back(dir.file(name + ".pdf"));
        }
        std::string log = dir.file("tools.log");
        EXPECT_TRUE(run(command, log)) << readFile(log);
        for (const std::string& pdf : pdfs) EXPECT_TRUE(std::filesystem::exists(pdf)) << readFile(log);
        return pdfs;
    }
    std::string render(const WriterPage& first) { return render({{"document", &first}}).front(); }

    std::vector<RenderedPage> words(const std::string& pdf) {
        std::string html = dir.file("words.html");
        EXPECT_TRUE(run({"pdftotext", "-bbox", pdf, html}, dir.file("tools.log")));
        return readWords(html);
    }

    std::string fonts(const std::string& pdf) {
        std::string log = pdf + ".fonts";
        EXPECT_TRUE(run({"pdffonts", pdf}, log));
        return readFile(log);
    }

    // Pages count from 1. Anti-aliasing is off so that edges keep pure colours for the matchers,
    // and -singlefile keeps the page number out of the output name.
    Raster raster(const std::string& pdf, int page) {
        std::string prefix = dir.file("page");
        EXPECT_TRUE(run({"pdftoppm", "-r", "72", "-aa", "no", "-aaVector", "no", "-f", std::to_string(page), "-l",
                         std::to_string(page), "-singlefile", pdf, prefix},
                        dir.file("tools.log")));
        return readPpm(prefix + ".ppm");
    }

    void SetUp() override {
        if (!run({"sh", "-c", "command -v soffice && command -v pdftotext && command -v pdftoppm"}, dir.file("which")))
            GTEST_SKIP() << "LibreOffice or Poppler's tools are not installed";
    }

    TempDir dir;
};

}  // namespace quillmark::test
