#pragma once
// The picture and line records of a page. Both builders fill records from a cursor in the page's
// record array and return the cursor after the last record they filled; neither writes past the
// end of the array.

#include <cstddef>
#include <memory>
#include <vector>

#include "extract/page_content.h"
#include "output/writer_model.h"

namespace quillmark {

// The record of one picture; null when its pixels cannot be stored. The second form moves the
// pixels out of the picture instead of copying them.
std::unique_ptr<WriterPicture> pictureRecord(const Picture& picture, float zoomScale);
std::unique_ptr<WriterPicture> pictureRecordTakingPixels(Picture& picture, float zoomScale);

// One picture record per Picture item, in item order, wherever the picture lies. The record's data
// is the 40-byte bitmap header followed by the pixels exactly as captured (bottom row first).
std::size_t addPictures(std::vector<WriterRecord>& records, std::size_t cursor, const PageContent& content,
                        float zoomScale);
// The same, moving each picture's pixels out of the content instead of copying them (the content
// keeps its pictures without pixels): a scanned page's pixels are then held once, not twice.
std::size_t movePictures(std::vector<WriterRecord>& records, std::size_t cursor, PageContent& content,
                         float zoomScale);

// One line record per LineSegment that starts strictly inside the page and ends before its right
// and bottom edges (the end point may lie left of or above the page).
std::size_t addLines(std::vector<WriterRecord>& records, std::size_t cursor, const PageContent& content,
                     float zoomScale);

}  // namespace quillmark
