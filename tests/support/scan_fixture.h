#pragma once
// Scanned pages for tests: a page of text set in a standard face is rasterised by Poppler's
// pdftoppm at 300 dpi and wrapped as a PDF whose page is that picture alone, optionally with the
// text under it as an invisible text layer (render mode 3), as a scanner's recognition leaves it.
// And the word F1 that tells how much of a text came through.

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace quillmark::test {

// The lines of the fixture page: ordinary English prose, 12 pt Times, on a 6 x 5 inch page.
const std::vector<std::string>& scanFixtureLines();

// Writes the text page, its 300 dpi scan as an image-only PDF and returns the scan's path ("" when
// pdftoppm fails). withTextLayer puts the lines invisibly under the picture.
std::string writeScannedPdf(const TempDir& dir, const std::string& name, bool withTextLayer);

// The F1 of the words of `got` against those of `expected` (case and punctuation ignored, each
// word counted as often as it occurs).
double wordF1(const std::string& expected, const std::string& got);

}  // namespace quillmark::test
