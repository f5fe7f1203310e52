#pragma once
// The picture and line records of a page. Both builders fill records from a cursor in the page's
// record array and return the cursor after the last record they filled; neither writes past the
// end of the array.

#include <cstddef>
#include <memory>
#include <vector>

#include "extract/page_content.h"
#include "records/writer_model.h"

namespace quillmark {

// The encoded picture record of one Picture: its JPEG data as captured, or its pixels as PNG (with
// an alpha channel when some pixel is not opaque). Placement and visible part are the picture's
// rectangle and visible part times the zoom scale, at full precision; rows and columns of pixels
// wholly outside the visible part are left out of the PNG and the placement shrinks to the pixels
// kept. A record of kind kWriterEmpty when nothing of the picture shows or it cannot be stored.
WriterRecord encodedPictureRecord(const Picture& picture, float zoomScale);
// The same for a Picture the caller is done with: its JPEG data moves into the record and its
// pixels are released once encoded, so a scanned page's pixels are not held beside their PNG.
WriterRecord encodedPictureRecord(Picture&& picture, float zoomScale);

// One encoded picture record per Picture item that shows, in item order, wherever it lies.
std::size_t addPictures(std::vector<WriterRecord>& records, std::size_t cursor, const PageContent& content,
                        float zoomScale);
// The same, taking each picture's data out of the content instead of copying it (the content keeps
// its pictures without pixels or JPEG data).
std::size_t movePictures(std::vector<WriterRecord>& records, std::size_t cursor, PageContent& content,
                         float zoomScale);

// One line record per LineSegment that starts strictly inside the page and ends before its right
// and bottom edges (the end point may lie left of or above the page).
std::size_t addLines(std::vector<WriterRecord>& records, std::size_t cursor, const PageContent& content,
                     float zoomScale);

}  // namespace quillmark
