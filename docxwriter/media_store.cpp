/*
 * Writes each picture to a scratch file of its own and lists the parts the package will need. Both
 * add methods take a numbered part from next, fill its file and return the relationship id; if
 * that goes wrong, the part comes off the list again. The first write error is kept, and from then
 * on adds return an empty id without writing.
 */
#include "docxwriter/media_store.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quillmark::docx {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

// The number is the list's length plus one: with two parts stored, the next is rIdImage3 and
// media/image3.png. The reference holds only until the list grows or the part is popped.
MediaPart& MediaStore::next(bool jpeg) {
    const std::string number = std::to_string(parts_.size() + 1);
    MediaPart& part = parts_.emplace_back();
    part.relationshipId = "rIdImage" + number;
    part.target = "media/image" + number + (jpeg ? ".jpeg" : ".png");
    part.file = folder_.file("image" + number);
    part.jpeg = jpeg;
    return part;
}

// Pops the part next has just added, so it may run only while that part is last.
void MediaStore::fail(const std::string& what) {
    if (error_.empty()) error_ = what;
    parts_.pop_back();
}

std::string MediaStore::addEncoded(std::string_view bytes, bool jpeg) {
    if (failed()) return {};
    MediaPart& part = next(jpeg);
    std::FILE* file = std::fopen(part.file.c_str(), "wb");
    if (!file) {
        fail("cannot write a picture: " + std::string(std::strerror(errno)));
        return {};
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    int savedErrno = errno;
    // fclose flushes what is still buffered, so a full disk may show only here; errno is saved
    // first because fclose can change it.
    if (std::fclose(file) != 0 && written) {
        written = false;
        savedErrno = errno;
    }
    if (!written) {
        fail("cannot write a picture: " + std::string(std::strerror(savedErrno)));
        return {};
    }
    return part.relationshipId;
}

std::string MediaStore::addBitmap(const BitmapView& bitmap) {
    if (failed()) return {};
    MediaPart& part = next(false);
    std::FILE* file = std::fopen(part.file.c_str(), "wb");
    if (!file) {
        fail("cannot write a picture: " + std::string(std::strerror(errno)));
        return {};
    }
    bool written = true;
    int savedErrno = 0;
    const bool encoded = encodeBitmapAsPng(bitmap, [&](std::string_view bytes) {
        // The callback cannot stop the encoder, so after a failed write it drops the remaining
        // bytes and keeps the first errno.
        if (written && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            written = false;
            savedErrno = errno;
        }
    });
    if (std::fclose(file) != 0 && written) {
        written = false;
        savedErrno = errno;
    }
    if (!written) {
        fail("cannot write a picture: " + std::string(std::strerror(savedErrno)));
        return {};
    }
    if (!encoded) {
        // A bitmap the encoder refuses is the record's fault, not the disk's: no part, no failure.
        std::remove(part.file.c_str());
        parts_.pop_back();
        return {};
    }
    return part.relationshipId;
}

}  // namespace quillmark::docx
