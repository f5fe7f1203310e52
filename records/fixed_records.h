#pragma once
// The page head and the fixed records of the record file (kinds 1, 2 and 4), described once.
//
// Each is a run of little-endian 32-bit words in a fixed order. describeFixed() names that order
// for one structure; the record file's writer, its reader and dump-layout all walk the same
// description, so none of them can disagree with the others. A word is
//   word(name, field)        a field of the structure (signed or unsigned); unnamed (null) for the
//                            words the model keeps but nobody shows
//   zero()                   a pointer word: written as 0, read and ignored
//   length(name, field, n)   the length of the bytes that follow the record (a text block's text,
//                            a picture's data): written as the declared length, never negative and
//                            never more than the n bytes the model holds, so the word always equals
//                            the bytes that follow; read as it stands, for the reader to check
// The bytes a length word counts follow the fixed words.

#include <cstddef>
#include <cstdint>

#include "records/writer_model.h"

namespace quillmark {

// The page head: the page's size and resolution, its record count, and whether a page follows.
struct RecordPageHead {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t dpi = 0;
    std::int32_t recordCount = 0;
    std::uint32_t nextPage = 0;  // non-zero on every page but the last
};

template <typename Words>
void describeFixed(Words& io, RecordPageHead& head) {
    io.word("width", head.width);
    io.word("height", head.height);
    io.word("dpi", head.dpi);
    io.word("recordCount", head.recordCount);
    io.zero();  // records
    io.word(nullptr, head.nextPage);
}

template <typename Words>
void describeFixed(Words& io, WriterTextBlock& block) {
    io.word("x", block.x);
    io.word("y", block.y);
    io.word("colour", block.colour);
    io.word("flags", block.flags);
    io.word("width", block.width);
    io.word("height", block.height);
    io.word(nullptr, block.reserved24);
    io.word("fontSize", block.fontSize);
    io.word(nullptr, block.reserved32);
    io.word(nullptr, block.reserved36);
    io.word(nullptr, block.reserved40);
    io.zero();  // offset 44
    io.length("textLength", block.textLength, block.text.size());
    io.zero();  // text
}

template <typename Words>
void describeFixed(Words& io, WriterPicture& picture) {
    io.word("x", picture.x);
    io.word("y", picture.y);
    io.word("format", picture.format);
    io.word("width", picture.width);
    io.word("height", picture.height);
    io.length("dataLength", picture.dataLength, picture.data.size());
    io.zero();  // data
}

template <typename Words>
void describeFixed(Words& io, WriterLine& line) {
    io.word("x", line.x);
    io.word("y", line.y);
    io.word("dx", line.dx);
    io.word("dy", line.dy);
    io.word("lineWidth", line.lineWidth);
    io.word("colour", line.colour);
    io.word("style", line.style);
}

// Counts the bytes of a description.
struct FixedSize {
    std::size_t bytes = 0;
    template <typename Field>
    void word(const char*, Field&) { bytes += 4; }
    void zero() { bytes += 4; }
    void length(const char*, std::int32_t&, std::size_t) { bytes += 4; }
};

template <typename Structure>
std::size_t fixedSize() {
    Structure structure;
    FixedSize size;
    describeFixed(size, structure);
    return size.bytes;
}

}  // namespace quillmark
