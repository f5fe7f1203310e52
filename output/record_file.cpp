/*
 * Stores a chain of pages in a binary little-endian record file and reads it back, from disk or
 * from memory. A page is a fixed head with a record count and a marker for a following page, then
 * its records, each a kind and a length word followed by a body. Older kinds have bodies of fixed
 * layout, while text details, shapes and encoded pictures carry a versioned body whose fields are
 * described once for both directions. The writer bounds lengths by the data held, and the reader
 * checks them against the bytes left before allocating. Writer offsets and reader offsets must
 * change together.
 */
#include "output/record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "output/record_extensions.h"

namespace quillmark {
namespace {

// A fixed-size structure assembled word by word in little-endian order, written as one block.
template <std::size_t N>
class Block {
public:
    // Appends four bytes, lowest first: 0x11223344 is stored as 44 33 22 11. There is no bounds
    // check, so a chain of calls must not exceed N / 4 words.
    Block& word(std::uint32_t value) {
        bytes_[used_++] = static_cast<std::uint8_t>(value);
        bytes_[used_++] = static_cast<std::uint8_t>(value >> 8);
        bytes_[used_++] = static_cast<std::uint8_t>(value >> 16);
        bytes_[used_++] = static_cast<std::uint8_t>(value >> 24);
        return *this;
    }
    // Negative values are stored as two's complement, which intAt turns back: -1 becomes four FF
    // bytes.
    Block& word(std::int32_t value) { return word(static_cast<std::uint32_t>(value)); }
    const std::uint8_t* data() const { return bytes_.data(); }
    // Gives the full block size, not the bytes filled so far; words not appended go out as the
    // zeros bytes_ starts with.
    static constexpr std::size_t size() { return N; }

private:
    std::array<std::uint8_t, N> bytes_{};
    std::size_t used_ = 0;
};

// Reads the little-endian word at byte offset `at`.
std::uint32_t wordAt(const std::uint8_t* bytes, std::size_t at) {
    // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit. The caller must have four bytes available at the
    // offset.
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}
std::int32_t intAt(const std::uint8_t* bytes, std::size_t at) {
    return static_cast<std::int32_t>(wordAt(bytes, at));
}

// The number of payload bytes that can actually be written: the length field, bounded by what the
// model holds, never negative. The length word in the file always equals the bytes that follow it.
std::int32_t writableLength(std::int32_t declared, std::size_t held) {
    // With 6 bytes held, a declared length of 10 gives 6, 4 gives 4 and -1 gives 0. The result
    // never exceeds the declared value, so the cast back fits.
    if (declared <= 0) return 0;
    return static_cast<std::int32_t>(std::min<std::size_t>(static_cast<std::size_t>(declared), held));
}

// Stored in the last word of a page head when another page follows; the reader treats zero there
// as the last page and any other value as a promise of more.
constexpr std::uint32_t kNextPageMarker = 1;

// The body of an extension record: its version, then the fields its description names. The
// encoder only reads the structure; the description is shared with the decoder.
template <typename Body>
std::string extensionBody(std::uint32_t version, const Body& structure) {
    std::string body;
    FieldEncoder fields(body);
    // The version must come first, since the reader checks it before it lets describe interpret
    // the remaining bytes.
    fields.u32(version);
    describe(fields, const_cast<Body&>(structure));
    return body;
}

}  // namespace

// ---- writing ----

RecordFileWriter::~RecordFileWriter() {
    // The result of this close is lost; a caller that needs to know whether the data reached the
    // file calls close() itself.
    if (file_) close();
}

bool RecordFileWriter::open(const std::string& path) {
    if (file_) close();
    failed_ = false;
    errorNumber_ = 0;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    // Must precede the first write on the stream. The 64 KiB buffer gathers the many small heads
    // and bodies into fewer system calls.
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
    return true;
}

bool RecordFileWriter::create(const std::string& path) {
    if (file_) close();
    failed_ = false;
    errorNumber_ = 0;
    // O_EXCL makes the call fail when the path already exists, so an existing file is never
    // overwritten, unlike open(), which truncates it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Saved at once, because a later library call may change errno.
        errorNumber_ = errno;
        return false;
    }
    file_ = ::fdopen(fd, "wb");
    // After a failed fdopen the descriptor still belongs to this function, so it is closed here.
    // Removing the path is correct because O_EXCL guarantees that this call created the file.
    if (!file_) {
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
    return true;
}

bool RecordFileWriter::writeChain(const WriterPage* firstPage) {
    bool ok = true;
    for (const WriterPage* page = firstPage; page; page = page->next.get()) {
        // writePage stands on the left of && so that it runs even after an earlier page failed;
        // the other order would skip the rest of the chain. A null first page writes nothing and
        // gives true.
        ok = writePage(*page, page->next == nullptr) && ok;
    }
    return ok;
}

void RecordFileWriter::put(const void* bytes, std::size_t size) {
    // An empty container may have a null data pointer, so nothing is passed to fwrite for it.
    if (size == 0) return;
    if (std::fwrite(bytes, 1, size, file_) != size) fail();
}

// Encodes the whole body in memory first, because its length has to stand in the head that
// precedes it.
template <typename Body>
void RecordFileWriter::putExtension(std::int32_t kind, std::uint32_t version, const Body& structure) {
    const std::string body = extensionBody(version, structure);
    // A body beyond the length word's range cannot be stored; the record becomes empty.
    const bool fits = body.size() <= std::numeric_limits<std::uint32_t>::max();
    Block<kRecordHeadSize> recordHead;
    recordHead.word(fits ? kind : kWriterEmpty).word(fits ? static_cast<std::uint32_t>(body.size()) : 0u);
    put(recordHead.data(), recordHead.size());
    if (fits) put(body.data(), body.size());
}

bool RecordFileWriter::writePage(const WriterPage& page, bool isLastPage) {
    if (!file_) return false;
    // Exactly recordCount heads follow the page head, so the count written is the number of
    // records the page really holds.
    std::int32_t count = static_cast<std::int32_t>(
        std::min<std::size_t>(static_cast<std::size_t>(std::max(page.recordCount, 0)), page.records.size()));
    // Six words: width, height, dpi, count at byte 12, a zero, and the next-page marker at byte
    // 20, where readPage looks for them.
    Block<kRecordPageHeadSize> head;
    head.word(page.width).word(page.height).word(page.dpi).word(count).word(0u).word(
        isLastPage ? 0u : kNextPageMarker);
    put(head.data(), head.size());

    for (std::int32_t i = 0; i < count; ++i) {
        const WriterRecord& record = page.records[static_cast<std::size_t>(i)];
        // Kinds no builder produces are stored as empty records, so every file this writes is one
        // the reader accepts.
        std::int32_t kind = record.kind;
        if (kind < kWriterEmpty || kind > kWriterEncodedPicture) kind = kWriterEmpty;
        // putExtension dereferences the payload of these three kinds, so a record whose kind and
        // payload disagree is demoted to an empty one. The checks must stay ahead of the calls
        // below.
        if (kind == kWriterTextDetail && !record.textDetail()) kind = kWriterEmpty;
        if (kind == kWriterShape && !record.shape()) kind = kWriterEmpty;
        if (kind == kWriterEncodedPicture && !record.encodedPicture()) kind = kWriterEmpty;
        if (kind == kWriterTextDetail) {
            putExtension(kind, kTextDetailVersion, *record.textDetail());
            continue;
        }
        if (kind == kWriterShape) {
            putExtension(kind, kShapeVersion, *record.shape());
            continue;
        }
        if (kind == kWriterEncodedPicture) {
            putExtension(kind, kEncodedPictureVersion, *record.encodedPicture());
            continue;
        }
        Block<kRecordHeadSize> recordHead;
        // The length word stays zero for these kinds: the reader knows the size of their fixed
        // part from the kind and finds any variable length inside it.
        recordHead.word(kind).word(0u);
        put(recordHead.data(), recordHead.size());

        if (kind == kWriterTextBlock) {
            // The head already announces a text block, so a body must follow even without a
            // payload; default values fill it and keep the reader in step.
            static const WriterTextBlock defaults;
            const WriterTextBlock& block = record.textBlock() ? *record.textBlock() : defaults;
            std::int32_t length = writableLength(block.textLength, block.text.size());
            Block<kRecordTextBlockSize> body;
            // Fourteen words. The text length is the thirteenth, at byte 48, and the text follows
            // the block directly.
            body.word(block.x).word(block.y).word(block.colour).word(block.flags).word(block.width)
                .word(block.height).word(block.reserved24).word(block.fontSize).word(block.reserved32)
                .word(block.reserved36).word(block.reserved40).word(0u).word(length).word(0u);
            put(body.data(), body.size());
            put(block.text.data(), static_cast<std::size_t>(length));
        } else if (kind == kWriterPicture) {
            static const WriterPicture defaults;
            const WriterPicture& picture = record.picture() ? *record.picture() : defaults;
            std::int32_t length = writableLength(picture.dataLength, picture.data.size());
            Block<kRecordPictureSize> body;
            // Seven words, with the data length at byte 20. It is the bounded length, not the
            // declared one, so it agrees with the bytes put out next.
            body.word(picture.x).word(picture.y).word(picture.format).word(picture.width)
                .word(picture.height).word(length).word(0u);
            put(body.data(), body.size());
            put(picture.data.data(), static_cast<std::size_t>(length));
        } else if (kind == kWriterLine) {
            static const WriterLine defaults;
            const WriterLine& line = record.line() ? *record.line() : defaults;
            Block<kRecordLineSize> body;
            body.word(line.x).word(line.y).word(line.dx).word(line.dy).word(line.lineWidth)
                .word(line.colour).word(line.style);
            put(body.data(), body.size());
        }
    }
    return !failed_;
}

bool RecordFileWriter::close() {
    if (!file_) return false;
    // fclose writes out what is still buffered, so a full disk may show up here for the first
    // time. The stream is gone even when this fails, hence the pointer is cleared in either case.
    if (std::fclose(file_) != 0) fail();
    file_ = nullptr;
    return !failed_;
}

// A true result means that the file could be opened; failures while writing or closing are not
// part of it.
bool writeRecordFile(const WriterPage* firstPage, const std::string& path) {
    RecordFileWriter writer;
    if (!writer.open(path)) return false;
    writer.writeChain(firstPage);
    writer.close();  // write errors after creation leave a short file that no reader accepts
    return true;
}

// ---- reading ----

RecordFileReader::~RecordFileReader() {
    if (file_) std::fclose(file_);
}

// Both open functions start here, so one reader can be used for several files in turn. The memory
// block is merely forgotten, not freed, as it belongs to the caller.
void RecordFileReader::reset() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    memory_ = nullptr;
    size_ = 0;
    offset_ = 0;
    finished_ = false;
    pagesRead_ = 0;
    error_.clear();
}

bool RecordFileReader::open(const std::string& path) {
    reset();
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) return fail("cannot open the record file " + path + ": " + std::strerror(errno));
    struct stat status {};
    // The size taken below is the basis of the later bounds checks, and only a regular file has a
    // dependable one; a directory or a pipe is turned away here.
    if (fstat(fileno(file_), &status) != 0 || !S_ISREG(status.st_mode)) {
        return fail("the record file " + path + " is not a regular file");
    }
    size_ = static_cast<std::uint64_t>(status.st_size);
    if (size_ == 0) return fail("the record file " + path + " is empty");
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
    return true;
}

bool RecordFileReader::openMemory(const void* bytes, std::size_t size) {
    reset();
    // The bytes are not copied, so they must stay alive and unchanged while pages are being read.
    memory_ = static_cast<const std::uint8_t*>(bytes);
    size_ = size;
    if (size_ == 0) return fail("the record file is empty");
    return true;
}

// Keeps the first message, since later ones are mere consequences of it. Returning false lets
// callers write "return fail(...)", and the stored error makes readPage refuse further calls.
bool RecordFileReader::fail(const std::string& message) {
    if (error_.empty()) error_ = message;
    finished_ = false;
    return false;
}

// Delivers the full size or fails, and moves the offset only on success, so the messages name the
// place where the item began.
bool RecordFileReader::take(void* bytes, std::size_t size, const char* what) {
    if (size > remaining()) {
        return fail(std::string("truncated record file: ") + what + " at offset " + std::to_string(offset_) +
                    " needs " + std::to_string(size) + " bytes, " + std::to_string(remaining()) + " left");
    }
    if (memory_) {
        if (size) std::memcpy(bytes, memory_ + offset_, size);
    } else if (std::fread(bytes, 1, size, file_) != size) {
        return fail(std::string("cannot read the record file: ") + what + " at offset " + std::to_string(offset_));
    }
    offset_ += size;
    return true;
}

bool RecordFileReader::skip(std::uint64_t size, const char* what) {
    // Hands an oversized request to take() for its error message; take() fails on the size before
    // it touches the null pointer. The check is needed because seeking beyond the end of a file is
    // not itself an error.
    if (size > remaining()) return take(nullptr, static_cast<std::size_t>(size), what);
    if (!memory_ && fseeko(file_, static_cast<off_t>(size), SEEK_CUR) != 0) {
        return fail(std::string("cannot read the record file: ") + what + " at offset " + std::to_string(offset_));
    }
    offset_ += size;
    return true;
}

bool RecordFileReader::readRecord(WriterRecord& record, int index) {
    // Kept so that messages about the body can still point to the start of the record after
    // offset_ has moved on.
    std::uint64_t at = offset_;
    std::uint8_t head[kRecordHeadSize];
    if (!take(head, sizeof head, "record head")) return false;
    record.kind = intAt(head, 0);
    switch (record.kind) {
    case kWriterEmpty:
    case kWriterReserved:
        return true;
    case kWriterTextBlock: {
        std::uint8_t body[kRecordTextBlockSize];
        if (!take(body, sizeof body, "text block")) return false;
        auto block = std::make_unique<WriterTextBlock>();
        block->x = intAt(body, 0);
        block->y = intAt(body, 4);
        block->colour = wordAt(body, 8);
        block->flags = wordAt(body, 12);
        block->width = intAt(body, 16);
        block->height = intAt(body, 20);
        block->reserved24 = intAt(body, 24);
        block->fontSize = intAt(body, 28);
        block->reserved32 = wordAt(body, 32);
        block->reserved36 = intAt(body, 36);
        block->reserved40 = intAt(body, 40);
        block->textLength = intAt(body, 48);
        if (block->textLength < 0) {
            return fail("bad record file: text block of record " + std::to_string(index) + " at offset " +
                        std::to_string(at) + " has the negative length " + std::to_string(block->textLength));
        }
        // Compared with what is left before the resize: a block claiming 5000 bytes with 100
        // remaining is refused without allocating 5000.
        if (static_cast<std::uint64_t>(block->textLength) > remaining()) {
            return fail("bad record file: text block of record " + std::to_string(index) + " at offset " +
                        std::to_string(at) + " claims " + std::to_string(block->textLength) +
                        " text bytes, the file holds " + std::to_string(remaining()) + " more");
        }
        block->text.resize(static_cast<std::size_t>(block->textLength));
        if (!take(block->text.data(), block->text.size(), "text")) return false;
        record.payload = std::move(block);
        return true;
    }
    case kWriterPicture: {
        std::uint8_t body[kRecordPictureSize];
        if (!take(body, sizeof body, "picture")) return false;
        auto picture = std::make_unique<WriterPicture>();
        picture->x = intAt(body, 0);
        picture->y = intAt(body, 4);
        picture->format = intAt(body, 8);
        picture->width = intAt(body, 12);
        picture->height = intAt(body, 16);
        picture->dataLength = intAt(body, 20);
        if (picture->dataLength < 0) {
            return fail("bad record file: picture of record " + std::to_string(index) + " at offset " +
                        std::to_string(at) + " has the negative length " + std::to_string(picture->dataLength));
        }
        if (static_cast<std::uint64_t>(picture->dataLength) > remaining()) {
            return fail("bad record file: picture of record " + std::to_string(index) + " at offset " +
                        std::to_string(at) + " claims " + std::to_string(picture->dataLength) +
                        " data bytes, the file holds " + std::to_string(remaining()) + " more");
        }
        // When data is skipped, dataLength keeps the stored length while data stays empty. Writing
        // such a record again gives length 0, because the writer bounds the length by the bytes
        // held.
        if (skipPictureData_) {
            if (!skip(static_cast<std::uint64_t>(picture->dataLength), "picture data")) return false;
        } else {
            picture->data.resize(static_cast<std::size_t>(picture->dataLength));
            if (!take(picture->data.data(), picture->data.size(), "picture data")) return false;
        }
        record.payload = std::move(picture);
        return true;
    }
    case kWriterLine: {
        std::uint8_t body[kRecordLineSize];
        if (!take(body, sizeof body, "line")) return false;
        auto line = std::make_unique<WriterLine>();
        line->x = intAt(body, 0);
        line->y = intAt(body, 4);
        line->dx = intAt(body, 8);
        line->dy = intAt(body, 12);
        line->lineWidth = intAt(body, 16);
        line->colour = wordAt(body, 20);
        line->style = intAt(body, 24);
        record.payload = std::move(line);
        return true;
    }
    case kWriterTextDetail:
        return readExtension<WriterTextDetail>(record, wordAt(head, 4), index, at, "text detail", kTextDetailVersion,
                                               true);
    case kWriterShape: {
        if (!readExtension<WriterShape>(record, wordAt(head, 4), index, at, "shape", kShapeVersion, true)) return false;
        // Success above means the payload was just set to a WriterShape, so the pointer is not
        // null.
        const WriterShape& shape = *record.shape();
        const long long needed = shapePointsNeeded(shape.verbs);
        // A negative result means the verbs fit no number of points; it is tested first so that
        // the cast to an unsigned type sees no negative value.
        if (needed < 0 || static_cast<std::size_t>(needed) != shape.points.size()) {
            return fail("bad record file: record " + std::to_string(index) + " (shape) at offset " +
                        std::to_string(at) + " has " + std::to_string(shape.points.size()) +
                        " points where its verbs take " + (needed < 0 ? std::string("none") : std::to_string(needed)));
        }
        return true;
    }
    case kWriterEncodedPicture:
        return readExtension<WriterEncodedPicture>(record, wordAt(head, 4), index, at, "encoded picture",
                                                   kEncodedPictureVersion, !skipPictureData_);
    default:
        // Reading stops rather than skipping the record, because the layout after an unknown head
        // cannot be relied on and the following heads would be misread.
        return fail("bad record file: record " + std::to_string(index) + " at offset " + std::to_string(at) +
                    " has the unknown kind " + std::to_string(record.kind));
    }
}

// Reads the complete body, then checks version, fields and leftover bytes in that order. The
// payload is attached after the last check, so a damaged body never reaches the record.
template <typename Body>
bool RecordFileReader::readExtension(WriterRecord& record, std::uint32_t length, int index, std::uint64_t at,
                                     const char* name, std::uint32_t version, bool keepBytes) {
    const std::string where =
        "record " + std::to_string(index) + " (" + name + ") at offset " + std::to_string(at);
    if (length > remaining()) {
        return fail("bad record file: " + where + " claims " + std::to_string(length) + " bytes, the file holds " +
                    std::to_string(remaining()) + " more");
    }
    std::vector<std::uint8_t> body(length);
    if (!take(body.data(), body.size(), name)) return false;
    FieldDecoder fields(body.data(), body.size(), keepBytes);
    std::uint32_t bodyVersion = 0;
    fields.u32(bodyVersion);
    // If even the version word could not be decoded, this test is passed over and the decoder's
    // own error is reported after describe.
    if (!fields.failed() && bodyVersion != version) {
        return fail("bad record file: " + where + " has version " + std::to_string(bodyVersion) +
                    ", this writer reads version " + std::to_string(version));
    }
    auto structure = std::make_unique<Body>();
    describe(fields, *structure);
    if (fields.failed()) return fail("bad record file: " + where + " is damaged: " + fields.error());
    // Leftover bytes mean that the length word and the fields disagree, even though each field
    // decoded.
    if (fields.left() != 0) {
        return fail("bad record file: " + where + " has " + std::to_string(fields.left()) +
                    " bytes beyond its fields");
    }
    record.payload = std::move(structure);
    return true;
}

// Null stands for both the end of the file and a failure; error() tells them apart, being empty
// after a regular end.
std::unique_ptr<WriterPage> RecordFileReader::readPage() {
    if (!error_.empty() || finished_ || (!file_ && !memory_)) return nullptr;
    std::uint64_t at = offset_;
    std::uint8_t head[kRecordPageHeadSize];
    if (!take(head, sizeof head, "page head")) return nullptr;
    auto page = std::make_unique<WriterPage>();
    page->width = intAt(head, 0);
    page->height = intAt(head, 4);
    page->dpi = intAt(head, 8);
    page->recordCount = intAt(head, 12);
    bool last = wordAt(head, 20) == 0;
    std::string where = "page " + std::to_string(pagesRead_ + 1) + " at offset " + std::to_string(at);
    if (page->recordCount < 0) {
        fail("bad record file: " + where + " has the negative record count " + std::to_string(page->recordCount));
        return nullptr;
    }
    // Every record needs at least its head: a count the rest of the file cannot hold is refused
    // before the record array is allocated.
    if (static_cast<std::uint64_t>(page->recordCount) > remaining() / kRecordHeadSize) {
        fail("bad record file: " + where + " claims " + std::to_string(page->recordCount) +
             " records, the file holds at most " + std::to_string(remaining() / kRecordHeadSize) + " more");
        return nullptr;
    }
    page->records.resize(static_cast<std::size_t>(page->recordCount));
    for (int i = 0; i < page->recordCount; ++i) {
        if (!readRecord(page->records[static_cast<std::size_t>(i)], i)) {
            // Appended directly, because fail() would ignore a second message; the text then names
            // both the record and its page.
            error_ += " (" + where + ")";
            return nullptr;
        }
    }
    // Counted before the end checks, so their messages give the one-based number of the page just
    // read.
    ++pagesRead_;
    if (last) {
        if (remaining() != 0) {
            fail("bad record file: " + std::to_string(remaining()) + " bytes follow the last page (page " +
                 std::to_string(pagesRead_) + ")");
            return nullptr;
        }
        // Makes the next call return null without an error, which is how a caller's loop ends
        // normally.
        finished_ = true;
    } else if (remaining() == 0) {
        fail("truncated record file: page " + std::to_string(pagesRead_) +
             " announces a following page but the file ends at offset " + std::to_string(offset_));
        return nullptr;
    }
    return page;
}

std::unique_ptr<WriterPage> readRecordFile(const std::string& path, std::string* error) {
    RecordFileReader reader;
    std::unique_ptr<WriterPage> first;
    WriterPage* tail = nullptr;
    bool opened = reader.open(path);
    while (opened) {
        std::unique_ptr<WriterPage> page = reader.readPage();
        if (!page) break;
        // The raw pointer is taken before ownership moves into the chain; each page is then owned
        // by its predecessor's next, and tail merely points at the last one.
        WriterPage* added = page.get();
        if (tail) tail->next = std::move(page);
        else first = std::move(page);
        tail = added;
    }
    // One bad page discards the whole chain, including the pages already read. The error pointer
    // may be null when the caller does not want the text.
    if (!reader.error().empty()) {
        if (error) *error = reader.error();
        return nullptr;
    }
    return first;
}

}  // namespace quillmark
