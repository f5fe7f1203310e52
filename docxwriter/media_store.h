#pragma once
// The pictures of a document on their way into the package: each picture's bytes go to a file of
// the scratch folder as soon as its page is written (a JPEG's bytes as the PDF held them, a bitmap
// encoded as PNG row by row), and become the part word/media/imageN.png or .jpeg with a
// relationship of the body.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "docxwriter/package_parts.h"
#include "docxwriter/scratch_folder.h"
#include "records/png_encoder.h"

namespace quillmark::docx {

class MediaStore {
public:
    explicit MediaStore(const ScratchFolder& folder) : folder_(folder) {}

    // Stores the bytes of a whole PNG or JPEG file; returns the relationship id of its part, or ""
    // when the file cannot be written (then failed() and error()).
    std::string addEncoded(std::string_view bytes, bool jpeg);
    // Stores a bitmap encoded as PNG; "" as above, or when the bitmap cannot be encoded.
    std::string addBitmap(const BitmapView& bitmap);

    const std::vector<MediaPart>& parts() const { return parts_; }
    bool failed() const { return !error_.empty(); }
    // The first failure to write a picture, with the system's reason.
    const std::string& error() const { return error_; }

private:
    MediaPart& next(bool jpeg);
    void fail(const std::string& what);

    const ScratchFolder& folder_;
    std::vector<MediaPart> parts_;
    std::string error_;
};

}  // namespace quillmark::docx
