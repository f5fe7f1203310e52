/*
 * Writes a chain of pages as one little-endian record stream and reads such a stream back page by
 * page. The writer first gathers a page's records into runs broken by pictures, deflates a run
 * where that gains, and only then writes the page head, because the head holds the number of
 * record heads that follow. The reader measures lengths and counts against the bytes left, keeps
 * its first error and then returns no further page. Fixed structures and extension bodies are
 * walked through a description shared by encoder and decoder, so both directions follow one field
 * order. A packed run is inflated and given to a second, in-memory reader that appends to the same
 * page's records.
 */
#include "records/record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include <zlib.h>

#include "records/fixed_records.h"
#include "records/record_extensions.h"

namespace quillmark {
namespace {

// A fixed-size structure assembled word by word in little-endian order, written as one block.
template <std::size_t N>
class Block {
public:
    // Splitting by shifts makes the layout independent of the host's byte order: 0x01020304 is
    // stored as 04 03 02 01. A block of N bytes takes at most N / 4 calls, as used_ is not
    // compared with N.
    Block& word(std::uint32_t value) {
        bytes_[used_++] = static_cast<std::uint8_t>(value);
        bytes_[used_++] = static_cast<std::uint8_t>(value >> 8);
        bytes_[used_++] = static_cast<std::uint8_t>(value >> 16);
        bytes_[used_++] = static_cast<std::uint8_t>(value >> 24);
        return *this;
    }
    // The conversion keeps the bit pattern, so -1 is stored as FF FF FF FF and intAt turns it back
    // into -1.
    Block& word(std::int32_t value) { return word(static_cast<std::uint32_t>(value)); }
    const std::uint8_t* data() const { return bytes_.data(); }
    static constexpr std::size_t size() { return N; }

private:
    // Zeroed at the start, so words that are never added are written as zero rather than as stray
    // memory.
    std::array<std::uint8_t, N> bytes_{};
    std::size_t used_ = 0;
};

// Reads the little-endian word at byte offset `at`.
std::uint32_t wordAt(const std::uint8_t* bytes, std::size_t at) {
    // Each byte is widened to 32 unsigned bits before the shift; as a promoted int, a byte of 0x80
    // or more shifted by 24 would run into the sign bit. The caller must hold four bytes from `at`
    // on.
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}
std::int32_t intAt(const std::uint8_t* bytes, std::size_t at) {
    return static_cast<std::int32_t>(wordAt(bytes, at));
}

// The number of payload bytes that can actually be written: the length field, bounded by what the
// model holds, never negative. The length word in the file always equals the bytes that follow it.
std::int32_t writableLength(std::int32_t declared, std::size_t held) {
    // Negative lengths end here, before the cast to an unsigned size would make them huge. A
    // declared length of 10 with 4 bytes held gives 4, and 3 with 4 held gives 3; the result never
    // exceeds `declared`, so it fits back into 32 bits.
    if (declared <= 0) return 0;
    return static_cast<std::int32_t>(std::min<std::size_t>(static_cast<std::size_t>(declared), held));
}

// Stored in the head of every page but the last. The reader takes any value other than 0 as the
// announcement of another page.
constexpr std::uint32_t kNextPageMarker = 1;

// The words of a fixed structure (fixed_records.h), assembled little-endian and written as one block.
template <std::size_t N>
class WordEncoder {
public:
    // The encoder takes its fields by value and the decoder by reference, which lets one
    // description serve both.
    void word(const char*, std::uint32_t value) { block_.word(value); }
    void word(const char*, std::int32_t value) { block_.word(value); }
    void zero() { block_.word(0u); }
    // Stores the clamped length, not the declared one, so the word matches the payload bytes that
    // putRecord appends after the block.
    void length(const char*, std::int32_t declared, std::size_t held) { block_.word(writableLength(declared, held)); }
    const Block<N>& block() const { return block_; }

private:
    Block<N> block_;
};

// Reads the words of a fixed structure from its bytes.
class WordDecoder {
public:
    // The decoder knows no end: the caller must first fill a buffer of the structure's full size,
    // as the readers here do with take().
    explicit WordDecoder(const std::uint8_t* bytes) : bytes_(bytes) {}
    void word(const char*, std::uint32_t& field) { field = next(); }
    void word(const char*, std::int32_t& field) { field = static_cast<std::int32_t>(next()); }
    // Passes over the reserved word without looking at it; a value other than 0 is not refused.
    void zero() { next(); }
    // Hands over the stored length unchecked, possibly negative. readRecord tests its sign and
    // compares it with the bytes left before using it.
    void length(const char*, std::int32_t& field, std::size_t) { field = static_cast<std::int32_t>(next()); }

private:
    std::uint32_t next() {
        const std::uint32_t value = wordAt(bytes_, at_);
        at_ += 4;
        return value;
    }
    const std::uint8_t* bytes_;
    std::size_t at_ = 0;
};

// Writes the fixed words of a structure the writer only reads.
template <std::size_t N, typename Structure>
Block<N> fixedBlock(const Structure& structure) {
    // The cast is needed because the shared description must also accept a structure that a
    // decoder fills. WordEncoder receives values only, so nothing is changed through it, not even
    // the constant defaults in putRecord.
    WordEncoder<N> words;
    describeFixed(words, const_cast<Structure&>(structure));
    return words.block();
}

// A body of the given version: only the text detail has more than one.
template <typename Fields, typename Body>
void describeVersion(Fields& io, Body& body, std::uint32_t /*version*/) {
    // The version can be ignored here: the writer has one number for such a body, and
    // readExtension has already refused any other.
    describe(io, body);
}
template <typename Fields>
void describeVersion(Fields& io, WriterTextDetail& detail, std::uint32_t version) {
    // Overload resolution prefers this more specialised template for text details, so their
    // version reaches describe() and selects the fields that exist in it.
    describe(io, detail, version);
}

// The body of an extension record: its version, then the fields its description names. The
// encoder only reads the structure; the description is shared with the decoder.
template <typename Body>
std::string extensionBody(std::uint32_t version, const Body& structure) {
    // The version comes first so that the reader can choose the layout before it meets any field
    // that depends on it.
    std::string body;
    FieldEncoder fields(body);
    fields.u32(version);
    describeVersion(fields, const_cast<Body&>(structure), version);
    return body;
}

}  // namespace


// ---- writing ----

RecordFileWriter::~RecordFileWriter() {
    // The result of this close is lost, so a caller that must know whether the last buffered bytes
    // were written calls close() itself.
    if (file_) close();
}

// Replaces the contents of an existing file, unlike create(). A file still open from earlier use
// is closed first, and its failure state is then cleared for the new one.
bool RecordFileWriter::open(const std::string& path) {
    if (file_) close();
    failed_ = false;
    errorNumber_ = 0;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    // The buffer has to be set before the first write to the stream; it gathers many small heads
    // and bodies into writes of 64 KiB.
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
    return true;
}

bool RecordFileWriter::create(const std::string& path) {
    if (file_) close();
    failed_ = false;
    errorNumber_ = 0;
    // O_EXCL makes the call fail when the path already exists, so create() never overwrites a
    // file; errno then tells that case from others and is kept in errorNumber_.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        errorNumber_ = errno;
        return false;
    }
    file_ = ::fdopen(fd, "wb");
    // When fdopen fails the descriptor still belongs to this function, so it is closed here. The
    // new empty file is removed as well, or a second create() for the same path would find it and
    // fail.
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
        // writePage stands left of && so that it runs for every page even after one has failed;
        // the failure stays in `ok`. A null first page writes nothing and returns true.
        ok = writePage(*page, page->next == nullptr) && ok;
    }
    return ok;
}

void RecordFileWriter::put(const void* bytes, std::size_t size) {
    // An empty vector may give a null pointer, so nothing is passed on for zero bytes.
    if (size == 0) return;
    // While writePage gathers a run, sink_ diverts everything putRecord writes into the run's
    // string; otherwise the bytes go to the file.
    if (sink_) {
        sink_->append(static_cast<const char*>(bytes), size);
        return;
    }
    if (std::fwrite(bytes, 1, size, file_) != size) fail();
}

// Writes one extension record. Here the second word of the head is the body's length, counting the
// version word as well as the fields. A body that does not fit still yields a head, so the page's
// record count stays right.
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

namespace {

// A run of consecutive records of a page other than pictures, gathered in the file's layout, and
// its deflated form where packing it gains.
struct RecordRun {
    std::size_t first = 0;  // the index of a picture record when count is 0
    std::int32_t count = 0;
    std::string bytes;
    std::string packed;  // the packed record's body; empty: written as the records themselves
};

// Both picture kinds end the current run and are stored as records of their own.
bool packable(const WriterRecord& record) {
    return record.kind != kWriterPicture && record.kind != kWriterEncodedPicture;
}

// The packed record's body for a run, or nothing when deflating does not make it smaller.
std::string packedBody(const RecordRun& run) {
    // The upper limit must stay the one the reader applies, since readPackedRecords refuses a run
    // that claims more than kPackedRunLargest. Runs outside the limits are stored as plain
    // records.
    if (run.bytes.size() < kPackedRunSmallest || run.bytes.size() > kPackedRunLargest) {
        return {};
    }
    // compressBound gives the worst case, so the output cannot run out of room; compress2 then
    // replaces packedLength with the real size. The first 12 bytes are kept free for three words:
    // version, record count and unpacked length.
    uLongf packedLength = compressBound(static_cast<uLong>(run.bytes.size()));
    std::string body(12 + packedLength, '\0');
    if (compress2(reinterpret_cast<Bytef*>(body.data() + 12), &packedLength,
                  reinterpret_cast<const Bytef*>(run.bytes.data()), static_cast<uLong>(run.bytes.size()),
                  Z_BEST_SPEED) != Z_OK) {
        return {};
    }
    // The comparison includes the prefix and the extra record head that packing costs. For a run
    // of 1000 bytes, the deflated data, the 12 bytes and the head must together come to 999 or
    // less.
    if (12 + packedLength + kRecordHeadSize >= run.bytes.size()) return {};
    body.resize(12 + packedLength);
    std::string prefix;
    FieldEncoder fields(prefix);
    fields.u32(kPackedRecordsVersion);
    fields.u32(static_cast<std::uint32_t>(run.count));
    fields.u32(static_cast<std::uint32_t>(run.bytes.size()));
    // The prefix is exactly three 4-byte words, so it fills the reserved place without moving the
    // deflated data.
    body.replace(0, 12, prefix);
    return body;
}

}  // namespace

bool RecordFileWriter::writePage(const WriterPage& page, bool isLastPage) {
    if (!file_) return false;
    // Exactly recordCount heads follow the page head, so the count written is the number of
    // records (packed runs counting one) the page really holds.
    const std::size_t held =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(page.recordCount, 0)), page.records.size());
    std::vector<RecordRun> runs;
    for (std::size_t i = 0; i < held; ++i) {
        const WriterRecord& record = page.records[i];
        if (!packable(record)) {
            // A count of 0 marks a picture: only its index is kept, and its bytes are not copied
            // into memory here.
            runs.push_back({i, 0, {}, {}});
            continue;
        }
        // A last entry with count 0 can only be a picture, because a new run is counted up to 1
        // before the next record is looked at. So a new run starts at the head of the page and
        // after each picture.
        if (runs.empty() || runs.back().count == 0) runs.push_back({i, 0, {}, {}});
        RecordRun& run = runs.back();
        // sink_ must be cleared again after the call, or the page head and the pictures would land
        // in a run instead of the file. `run` refers into the vector and is valid only until the
        // next push_back.
        sink_ = &run.bytes;
        putRecord(record);
        sink_ = nullptr;
        ++run.count;
    }
    std::int32_t count = 0;
    for (RecordRun& run : runs) {
        run.packed = run.count > 0 ? packedBody(run) : std::string();
        // Counts heads in the file, not records. For text, text, picture, line the runs hold 2, 0
        // and 1 records: if only the first is packed the count is 1 + 1 + 1 = 3, and if none is
        // packed it is 2 + 1 + 1 = 4.
        count += run.count == 0 || !run.packed.empty() ? 1 : run.count;
    }

    const RecordPageHead pageHead{page.width, page.height, page.dpi, count, isLastPage ? 0u : kNextPageMarker};
    const Block<kRecordPageHeadSize> head = fixedBlock<kRecordPageHeadSize>(pageHead);
    put(head.data(), head.size());
    // The runs lie in page order, so the records come back in the order they had.
    for (const RecordRun& run : runs) {
        if (run.count == 0) {
            putRecord(page.records[run.first]);
        } else if (run.packed.empty()) {
            put(run.bytes.data(), run.bytes.size());
        } else {
            Block<kRecordHeadSize> recordHead;
            // The size fits the word, since a packed body is smaller than its run and the run is
            // limited by kPackedRunLargest.
            recordHead.word(kRecordPacked).word(static_cast<std::uint32_t>(run.packed.size()));
            put(recordHead.data(), recordHead.size());
            put(run.packed.data(), run.packed.size());
        }
    }
    // failed_ is reset by open() and create(), not per page, so a page after an earlier failure
    // reports false too. Bytes may still wait in the stream's buffer; only close() settles whether
    // they were written.
    return !failed_;
}

// Must write exactly one record head for any input, because writePage counts one for each record
// outside a packed run.
void RecordFileWriter::putRecord(const WriterRecord& record) {
    // Kinds no builder produces are stored as empty records, so every file this writes is one
    // the reader accepts.
    std::int32_t kind = record.kind;
    // kRecordPacked is refused as a record's kind because its head would make the reader inflate
    // what follows; only writePage writes that kind.
    if (kind < kWriterEmpty || kind > kWriterOutlineEntry || kind == kRecordPacked) kind = kWriterEmpty;
    // An extension kind without its structure becomes an empty record, as putExtension needs a
    // structure to describe. Text blocks, pictures and lines are instead written with default
    // values further down.
    if (kind == kWriterTextDetail && !record.textDetail()) kind = kWriterEmpty;
    if (kind == kWriterShape && !record.shape()) kind = kWriterEmpty;
    if (kind == kWriterEncodedPicture && !record.encodedPicture()) kind = kWriterEmpty;
    if (kind == kWriterLink && !record.link()) kind = kWriterEmpty;
    if (kind == kWriterOutlineEntry && !record.outlineEntry()) kind = kWriterEmpty;
    if (kind == kWriterLink) {
        putExtension(kind, kLinkVersion, *record.link());
        return;
    }
    if (kind == kWriterOutlineEntry) {
        putExtension(kind, kOutlineEntryVersion, *record.outlineEntry());
        return;
    }
    if (kind == kWriterTextDetail) {
        // The version is chosen per detail: 3 when it has no roles, 4 when it has some.
        putExtension(kind, textDetailVersionFor(*record.textDetail()), *record.textDetail());
        return;
    }
    if (kind == kWriterShape) {
        putExtension(kind, kShapeVersion, *record.shape());
        return;
    }
    if (kind == kWriterEncodedPicture) {
        putExtension(kind, kEncodedPictureVersion, *record.encodedPicture());
        return;
    }
    // For these kinds the second head word is 0 and the reader does not use it: their size follows
    // from the kind and, for text and pictures, from the length inside the fixed block. A kind
    // without a branch below is stored as its head alone.
    Block<kRecordHeadSize> recordHead;
    recordHead.word(kind).word(0u);
    put(recordHead.data(), recordHead.size());

    if (kind == kWriterTextBlock) {
        static const WriterTextBlock defaults;
        const WriterTextBlock& block = record.textBlock() ? *record.textBlock() : defaults;
        // This has to be the same clamp that the length word in the fixed block gets. With a
        // textLength of 10 and 4 bytes held, both the word and the bytes written come to 4; if
        // they differed, the next head would be read from the wrong place.
        const std::int32_t length = writableLength(block.textLength, block.text.size());
        const Block<kRecordTextBlockSize> body = fixedBlock<kRecordTextBlockSize>(block);
        put(body.data(), body.size());
        put(block.text.data(), static_cast<std::size_t>(length));
    } else if (kind == kWriterPicture) {
        static const WriterPicture defaults;
        const WriterPicture& picture = record.picture() ? *record.picture() : defaults;
        const std::int32_t length = writableLength(picture.dataLength, picture.data.size());
        const Block<kRecordPictureSize> body = fixedBlock<kRecordPictureSize>(picture);
        put(body.data(), body.size());
        put(picture.data.data(), static_cast<std::size_t>(length));
    } else if (kind == kWriterLine) {
        static const WriterLine defaults;
        const WriterLine& line = record.line() ? *record.line() : defaults;
        const Block<kRecordLineSize> body = fixedBlock<kRecordLineSize>(line);
        put(body.data(), body.size());
    }
}

bool RecordFileWriter::close() {
    if (!file_) return false;
    // fclose writes out the buffer, so a full disk may show only here. The stream is gone even
    // when the call fails, hence file_ is cleared in either case.
    if (std::fclose(file_) != 0) fail();
    file_ = nullptr;
    return !failed_;
}

// The result says only whether the file could be opened for writing. A caller that must learn of
// write errors uses RecordFileWriter and checks writeChain() and close().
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

// Leaves skipPictureData_ and insidePackedRun_ as they are, since they belong to the reader and
// not to one input.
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
    // All bounds checks rest on the size taken here, which a pipe or device does not give, so
    // anything but a regular file is refused. After a failure the stream stays open until the next
    // reset() or the destructor, but error_ keeps readPage from using it.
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
    // The bytes are borrowed, not copied: they must outlive the reader, which never frees them.
    memory_ = static_cast<const std::uint8_t*>(bytes);
    size_ = size;
    if (size_ == 0) return fail("the record file is empty");
    return true;
}

// Always returns false so that callers can write `return fail(...)`. The first message wins,
// because later ones are usually consequences of it.
bool RecordFileReader::fail(const std::string& message) {
    if (error_.empty()) error_ = message;
    finished_ = false;
    return false;
}

bool RecordFileReader::take(void* bytes, std::size_t size, const char* what) {
    // Checked before any byte is touched, so a failed take() for lack of bytes leaves offset_ in
    // place and the message names where the item began.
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
    // Calls take() only for its truncation message; the same test fails there first, so the null
    // pointer is never written to. The check is needed because fseeko moves past the end of a file
    // without an error.
    if (size > remaining()) return take(nullptr, static_cast<std::size_t>(size), what);
    if (!memory_ && fseeko(file_, static_cast<off_t>(size), SEEK_CUR) != 0) {
        return fail(std::string("cannot read the record file: ") + what + " at offset " + std::to_string(offset_));
    }
    offset_ += size;
    return true;
}

// Reads one head and what belongs to it. A packed run appends several records, any other kind one.
// `index` serves only the messages. On failure an unfinished record may remain in the vector;
// readPage then drops the whole page.
bool RecordFileReader::readRecord(std::vector<WriterRecord>& records, int index) {
    std::uint64_t at = offset_;
    std::uint8_t head[kRecordHeadSize];
    if (!take(head, sizeof head, "record head")) return false;
    if (intAt(head, 0) == kRecordPacked) {
        // Refusing a run within a run limits the recursion between readRecord and
        // readPackedRecords to one level.
        if (insidePackedRun_) {
            return fail("bad record file: record " + std::to_string(index) + " at offset " + std::to_string(at) +
                        " is a packed run inside a packed run");
        }
        return readPackedRecords(records, wordAt(head, 4), index, at);
    }
    WriterRecord& record = records.emplace_back();
    record.kind = intAt(head, 0);
    switch (record.kind) {
    case kWriterEmpty:
    case kWriterReserved:
        return true;
    case kWriterTextBlock: {
        std::uint8_t body[kRecordTextBlockSize];
        if (!take(body, sizeof body, "text block")) return false;
        auto block = std::make_unique<WriterTextBlock>();
        WordDecoder words(body);
        describeFixed(words, *block);
        // Tested before the unsigned conversion below, where -1 would turn into a huge length and
        // give a misleading message.
        if (block->textLength < 0) {
            return fail("bad record file: text block of record " + std::to_string(index) + " at offset " +
                        std::to_string(at) + " has the negative length " + std::to_string(block->textLength));
        }
        // Comes before the resize so that a false length cannot cause an allocation larger than
        // the rest of the input.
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
        WordDecoder words(body);
        describeFixed(words, *picture);
        if (picture->dataLength < 0) {
            return fail("bad record file: picture of record " + std::to_string(index) + " at offset " +
                        std::to_string(at) + " has the negative length " + std::to_string(picture->dataLength));
        }
        if (static_cast<std::uint64_t>(picture->dataLength) > remaining()) {
            return fail("bad record file: picture of record " + std::to_string(index) + " at offset " +
                        std::to_string(at) + " claims " + std::to_string(picture->dataLength) +
                        " data bytes, the file holds " + std::to_string(remaining()) + " more");
        }
        // When skipped, data stays empty while dataLength keeps the stored value, so code that
        // uses such a page must not take dataLength as the size of data.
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
        WordDecoder words(body);
        describeFixed(words, *line);
        record.payload = std::move(line);
        return true;
    }
    case kWriterTextDetail:
        if (!readExtension<WriterTextDetail>(record, wordAt(head, 4), index, at, "text detail", kTextDetailVersion,
                                             true, kOldestTextDetailVersion)) {
            return false;
        }
        // The field description cannot check this, as spans are read before the roles. With 2
        // roles, 0 (none), 1 and 2 are accepted and 3 is refused.
        if (!textDetailRolesValid(*record.textDetail())) {
            return fail("bad record file: record " + std::to_string(index) + " (text detail) at offset " +
                        std::to_string(at) + " has a span naming a role it does not hold");
        }
        return true;
    case kWriterShape: {
        if (!readExtension<WriterShape>(record, wordAt(head, 4), index, at, "shape", kShapeVersion, true)) return false;
        const WriterShape& shape = *record.shape();
        const long long needed = shapePointsNeeded(shape.verbs);
        // A negative result is tested first, because converted to an unsigned size it would become
        // a large number; the message then says that the verbs take none.
        if (needed < 0 || static_cast<std::size_t>(needed) != shape.points.size()) {
            return fail("bad record file: record " + std::to_string(index) + " (shape) at offset " +
                        std::to_string(at) + " has " + std::to_string(shape.points.size()) +
                        " points where its verbs take " + (needed < 0 ? std::string("none") : std::to_string(needed)));
        }
        return true;
    }
    case kWriterEncodedPicture:
        // With picture data skipped, the encoded bytes are still read and their length checked,
        // but they are not kept in the structure.
        return readExtension<WriterEncodedPicture>(record, wordAt(head, 4), index, at, "encoded picture",
                                                   kEncodedPictureVersion, !skipPictureData_);
    case kWriterLink:
        return readExtension<WriterLink>(record, wordAt(head, 4), index, at, "link", kLinkVersion, true);
    case kWriterOutlineEntry:
        return readExtension<WriterOutlineEntry>(record, wordAt(head, 4), index, at, "outline entry",
                                                 kOutlineEntryVersion, true);
    // An unknown kind cannot be passed over: the second head word is a length only for some kinds,
    // so the start of the next record would be a guess.
    default:
        return fail("bad record file: record " + std::to_string(index) + " at offset " + std::to_string(at) +
                    " has the unknown kind " + std::to_string(record.kind));
    }
}

bool RecordFileReader::readPackedRecords(std::vector<WriterRecord>& records, std::uint32_t length, int index,
                                         std::uint64_t at) {
    const std::string where = "record " + std::to_string(index) + " (packed records) at offset " + std::to_string(at);
    if (length > remaining()) {
        return fail("bad record file: " + where + " claims " + std::to_string(length) + " bytes, the file holds " +
                    std::to_string(remaining()) + " more");
    }
    if (length < 12) return fail("bad record file: " + where + " is too short for its head");
    std::vector<std::uint8_t> body(length);
    if (!take(body.data(), body.size(), "packed records")) return false;
    const std::uint32_t version = wordAt(body.data(), 0);
    const std::uint32_t count = wordAt(body.data(), 4);
    const std::uint32_t unpacked = wordAt(body.data(), 8);
    if (version != kPackedRecordsVersion) {
        return fail("bad record file: " + where + " has version " + std::to_string(version) +
                    ", this writer reads version " + std::to_string(kPackedRecordsVersion));
    }
    // Every record takes at least a head, which bounds the count by the unpacked size. An unpacked
    // size of 0 is refused too, as no count satisfies both tests, so the buffer below is never
    // empty.
    if (count == 0 || unpacked > kPackedRunLargest || count > unpacked / kRecordHeadSize) {
        return fail("bad record file: " + where + " claims " + std::to_string(count) + " records in " +
                    std::to_string(unpacked) + " bytes");
    }

    // Inflated as the stream gives bytes, never beyond the length it claims: a damaged run costs
    // no more memory than its stream really holds.
    std::vector<std::uint8_t> bytes(std::min<std::size_t>(unpacked, std::max<std::size_t>(1 << 16, 4 * body.size())));
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return fail("bad record file: " + where + ": cannot start inflating");
    stream.next_in = body.data() + 12;
    stream.avail_in = static_cast<uInt>(body.size() - 12);
    int status = Z_OK;
    while (status == Z_OK) {
        // A full buffer doubles up to the claimed size: a 1000-byte body claiming 300000 bytes
        // starts at 65536 and grows to 131072, 262144 and 300000. If the claimed size is full and
        // the stream has not ended, the loop stops with Z_OK and the run is refused below.
        if (stream.total_out == bytes.size()) {
            if (bytes.size() == unpacked) break;
            bytes.resize(std::min<std::size_t>(unpacked, bytes.size() * 2));
        }
        // Set anew on each round, because resize may have moved the buffer.
        stream.next_out = bytes.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(bytes.size() - stream.total_out);
        status = inflate(&stream, Z_NO_FLUSH);
    }
    // The stream must end, which includes zlib's own checksum, give exactly the claimed bytes and
    // use up the whole body; bytes after the stream are a fault as well.
    const bool whole = status == Z_STREAM_END && stream.total_out == unpacked && stream.avail_in == 0;
    // Every call has room for output, so Z_BUF_ERROR here means that the input ran out. The text
    // is copied before inflateEnd releases the stream's state.
    const std::string problem = stream.msg ? stream.msg : status == Z_BUF_ERROR ? "the stream ends early" : "";
    inflateEnd(&stream);
    if (!whole) {
        return fail("bad record file: " + where + " does not inflate to its " + std::to_string(unpacked) +
                    " bytes" + (problem.empty() ? std::string() : ": " + problem));
    }

    // The second reader borrows `bytes`, which lives until this function returns. It takes over
    // the picture setting, and its offsets and record numbers in messages count within the
    // inflated run.
    RecordFileReader run;
    run.openMemory(bytes.data(), bytes.size());
    run.skipPictureData_ = skipPictureData_;
    run.insidePackedRun_ = true;
    for (std::uint32_t k = 0; k < count; ++k) {
        if (!run.readRecord(records, static_cast<int>(k))) return fail(run.error() + " inside " + where);
    }
    if (run.remaining() != 0) {
        return fail("bad record file: " + where + " has " + std::to_string(run.remaining()) +
                    " bytes beyond its records");
    }
    return true;
}

template <typename Body>
bool RecordFileReader::readExtension(WriterRecord& record, std::uint32_t length, int index, std::uint64_t at,
                                     const char* name, std::uint32_t version, bool keepBytes,
                                     std::uint32_t oldestVersion) {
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
    // An oldestVersion of 0 means that only `version` itself is accepted.
    if (oldestVersion == 0) oldestVersion = version;
    // A body under 4 bytes has already failed in the decoder. It skips this test, since its
    // version reads as 0, and is reported as damaged below.
    if (!fields.failed() && (bodyVersion < oldestVersion || bodyVersion > version)) {
        return fail("bad record file: " + where + " has version " + std::to_string(bodyVersion) +
                    ", this writer reads version " +
                    (oldestVersion == version ? "" : std::to_string(oldestVersion) + " to ") + std::to_string(version));
    }
    auto structure = std::make_unique<Body>();
    // Uses the version found in the body, so an older text detail is read by its own layout and
    // the fields it lacks are not looked for.
    describeVersion(fields, *structure, bodyVersion);
    if (fields.failed()) return fail("bad record file: " + where + " is damaged: " + fields.error());
    // Leftover bytes mean that the body and its description disagree, even though every field
    // could be read.
    if (fields.left() != 0) {
        return fail("bad record file: " + where + " has " + std::to_string(fields.left()) +
                    " bytes beyond its fields");
    }
    record.payload = std::move(structure);
    return true;
}

// Returns null both at the regular end and on a fault; error() is empty only when there was no
// fault. After either, further calls return null again.
std::unique_ptr<WriterPage> RecordFileReader::readPage() {
    if (!error_.empty() || finished_ || (!file_ && !memory_)) return nullptr;
    std::uint64_t at = offset_;
    std::uint8_t head[kRecordPageHeadSize];
    if (!take(head, sizeof head, "page head")) return nullptr;
    RecordPageHead pageHead;
    WordDecoder words(head);
    describeFixed(words, pageHead);
    auto page = std::make_unique<WriterPage>();
    page->width = pageHead.width;
    page->height = pageHead.height;
    page->dpi = pageHead.dpi;
    page->recordCount = pageHead.recordCount;
    bool last = pageHead.nextPage == 0;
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
    page->records.reserve(static_cast<std::size_t>(page->recordCount));
    // Here recordCount still counts heads in the file, so it must not be changed inside the loop.
    // Packed runs may append more records than were reserved, and the vector then grows.
    for (int i = 0; i < page->recordCount; ++i) {
        if (!readRecord(page->records, i)) {
            // Adds the page to the message directly, since fail() would keep the first text
            // unchanged.
            error_ += " (" + where + ")";
            return nullptr;
        }
    }
    // A packed run counts one in the file and its records in the page.
    page->recordCount = static_cast<std::int32_t>(page->records.size());
    ++pagesRead_;
    if (last) {
        // The end is checked from both sides: a last page must use up the input exactly, and a
        // page that announces another must leave bytes for it.
        if (remaining() != 0) {
            fail("bad record file: " + std::to_string(remaining()) + " bytes follow the last page (page " +
                 std::to_string(pagesRead_) + ")");
            return nullptr;
        }
        finished_ = true;
    } else if (remaining() == 0) {
        fail("truncated record file: page " + std::to_string(pagesRead_) +
             " announces a following page but the file ends at offset " + std::to_string(offset_));
        return nullptr;
    }
    return page;
}

// Gives all pages or none: a fault on a later page also discards those already read. `error` is
// written only on failure and may be null.
std::unique_ptr<WriterPage> readRecordFile(const std::string& path, std::string* error) {
    RecordFileReader reader;
    std::unique_ptr<WriterPage> first;
    WriterPage* tail = nullptr;
    bool opened = reader.open(path);
    while (opened) {
        std::unique_ptr<WriterPage> page = reader.readPage();
        if (!page) break;
        // The raw pointer is taken before the move empties `page`; it becomes the tail, so each
        // page is linked without walking the chain.
        WriterPage* added = page.get();
        if (tail) tail->next = std::move(page);
        else first = std::move(page);
        tail = added;
    }
    if (!reader.error().empty()) {
        if (error) *error = reader.error();
        return nullptr;
    }
    return first;
}

}  // namespace quillmark
