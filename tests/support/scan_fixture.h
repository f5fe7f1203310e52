#pragma once
// Scanned pages for tests: a page of text set in a standard face is rasterised by Poppler's
// pdftoppm at 300 dpi and wrapped as a PDF whose page is that picture alone, optionally with the
// text under it as an invisible text layer (render mode 3), as a scanner's recognition leaves it.
// A photo-only page. And the word F1 that tells how much of a text came through.

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace quillmark::test {

// The lines of the fixture page: ordinary English prose, 12 pt Times, on a 6 x 5 inch page.
const std::vector<std::string>& scanFixtureLines();

// Writes the text page, its 300 dpi scan as an image-only PDF and returns the scan's path ("" when
// pdftoppm fails). withTextLayer puts the lines invisibly under the picture.
std::string writeScannedPdf(const TempDir& dir, const std::string& name, bool withTextLayer);

// Writes a PDF whose one page (the size of the scan's) is a colour picture and nothing else, as a
// photo, a drawing or a scanned figure is: smooth waves of shade with no text in them, in which
// text recognition reads nothing but a blank "word". Returns its path.
std::string writePhotoPdf(const TempDir& dir, const std::string& name);

// The F1 of the words of `got` against those of `expected` (case and punctuation ignored, each
// word counted as often as it occurs).
double wordF1(const std::string& expected, const std::string& got);

}  // namespace quillmark::test
