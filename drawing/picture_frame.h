#pragma once
// Where a picture shows on the page: the frame of its visible part, the size of the whole picture
// and what the crop cuts off each side of it, in twips. A picture whose clip shows only part of it
// keeps its pixels whole; the frame shows the visible part and the crop cuts the rest away.

#include <cstdint>
#include <optional>
#include <string>

#include "records/writer_model.h"

namespace quillmark::drawing {

struct PictureFrame {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;  // the frame on the page
    std::int64_t goalWidth = 0, goalHeight = 0;            // the whole picture
    std::int64_t cropLeft = 0, cropTop = 0, cropRight = 0, cropBottom = 0;
};

// The frame of a picture record's bitmap; nothing, and why, when it has no size on the page.
std::optional<PictureFrame> bitmapPictureFrame(const WriterPicture& picture, std::string& reason);

// The frame of an encoded picture; nothing, and why, when it has no size on the page, holds no
// pixels, has an encoding no writer knows, or nothing of it is visible.
std::optional<PictureFrame> encodedPictureFrame(const WriterEncodedPicture& picture, std::string& reason);

}  // namespace quillmark::drawing
