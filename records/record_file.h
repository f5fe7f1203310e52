#pragma once
// The record file: the writer model stored as a little-endian dump, the one input of the companion
// writer. This header is the one definition of its layout; Quillmark writes it and the writer
// reads it through the same code.
//
// Layout, page after page with nothing before the first and nothing after the last (the words of
// the page head and of kinds 1, 2 and 4 are described once, in fixed_records.h):
//   page head, 24 bytes: width, height, dpi, recordCount, records word, next word
//   recordCount records, each an 8-byte head (kind, payload word) followed by
//     kind 1: the 56-byte text block, then textLength text bytes (no NUL)
//     kind 2: the 28-byte picture, then dataLength data bytes (a 32-bit bitmap; older layouts
//       wrote every picture so, and the companion writer still reads it)
//     kind 4: the 28-byte line
//     kind 0 and 3: nothing more
//     kind 5 and later kinds (extension records): the payload word is the length of the body that
//       follows; the body starts with a 4-byte version and holds the fields that
//       record_extensions.h describes for that kind and version, nothing less and nothing more:
//       kind 5 the text detail of the text block before it, kind 6 a shape (a filled and/or
//       stroked outline with its curves), kind 7 an encoded picture (placement, visible part, PNG
//       or JPEG bytes), which the layout writes instead of kind 2, kind 9 a link area of the page
//       and where it leads, kind 10 an entry of the document's outline that leads to the page
//     kind 8 (packed records, a form of the file only): a run of a page's records stored
//       deflated. Its body: u32 version (1), u32 record count, u32 unpacked length, then a zlib
//       stream of exactly that many bytes holding the records in the layout above (no kind 8
//       among them). The page head's record count counts a packed run as one record; read back,
//       the page holds the records of the run in their place. The writer packs runs of text,
//       lines and shapes that are large enough to gain (kPackedRunSmallest bytes); pictures,
//       already compressed, stay as they are.
// The pointer words (records, payload, text block offset 44, text, data) are written as 0; only
// `next` carries meaning: non-zero on every page but the last. A file without extension records
// is exactly what the first version of this format wrote, and is read as before.

#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "records/writer_model.h"

namespace quillmark {

constexpr std::size_t kRecordPageHeadSize = 24;
constexpr std::size_t kRecordHeadSize = 8;
constexpr std::size_t kRecordTextBlockSize = 56;
constexpr std::size_t kRecordPictureSize = 28;
constexpr std::size_t kRecordLineSize = 28;
constexpr std::int32_t kRecordPacked = 8;
constexpr std::uint32_t kPackedRecordsVersion = 1;
constexpr std::size_t kPackedRunSmallest = 4096;
constexpr std::size_t kPackedRunLargest = std::size_t{256} << 20;  // unpacked; larger runs stay as they are

// Writes the whole chain starting at firstPage. True when the file could be created (later write
// errors leave a short file, which the reader rejects as truncated).
bool writeRecordFile(const WriterPage* firstPage, const std::string& path);

// Writes a record file one page at a time, so the caller can release each page as soon as it is
// written. The bytes are exactly those of writeRecordFile over the same chain.
class RecordFileWriter {
public:
    RecordFileWriter() = default;
    RecordFileWriter(const RecordFileWriter&) = delete;
    RecordFileWriter& operator=(const RecordFileWriter&) = delete;
    ~RecordFileWriter();  // closes an open file

    // Creates (or truncates) the file. False when it cannot be created.
    bool open(const std::string& path);
    // Creates the file only when nothing of that name exists: never truncates a file, never
    // follows a link. False when the name is taken (errno EEXIST) or the file cannot be created.
    bool create(const std::string& path);
    bool isOpen() const { return file_ != nullptr; }
    // Appends one page and its records; the page's own `next` is ignored: isLastPage decides the
    // next word. False when the file is not open or a write failed.
    bool writePage(const WriterPage& page, bool isLastPage);
    // Appends the whole chain starting at firstPage, the last page marked as such.
    bool writeChain(const WriterPage* firstPage);
    // Flushes and closes. False when any write since open failed.
    bool close();
    // The errno of the first failed create, write or close (ENOSPC, EACCES, ...); 0 when none failed.
    int errorNumber() const { return errorNumber_; }

private:
    void put(const void* bytes, std::size_t size);
    // Puts one record in the file's layout (into sink_ while a run is gathered for packing).
    void putRecord(const WriterRecord& record);
    // An extension record: its head with the body's length, then the version and the fields.
    template <typename Body>
    void putExtension(std::int32_t kind, std::uint32_t version, const Body& structure);
    void fail() {
        if (!failed_) errorNumber_ = errno != 0 ? errno : EIO;
        failed_ = true;
    }
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    int errorNumber_ = 0;
    std::string* sink_ = nullptr;  // while records are gathered for packing
};

// Reads a record file page by page. Every count and length is checked against the bytes left in
// the file before anything is allocated, so a damaged file costs at most its own size in memory
// and never a read past its end.
class RecordFileReader {
public:
    RecordFileReader() = default;
    RecordFileReader(const RecordFileReader&) = delete;
    RecordFileReader& operator=(const RecordFileReader&) = delete;
    ~RecordFileReader();

    // Opens a file. False (and error()) when it cannot be opened or is empty.
    bool open(const std::string& path);
    // Reads from memory (the bytes must outlive the reader).
    bool openMemory(const void* bytes, std::size_t size);

    // The next page with its records (its `next` is null), or null when the last page has been
    // read or the file is bad; error() tells which.
    std::unique_ptr<WriterPage> readPage();

    // Leaves the data of pictures unread (a pass that needs only the rest of the records): the
    // lengths are still checked and dataLength is kept, but `data` stays empty; the body of an
    // encoded picture is read and checked whole, but its `bytes` stay empty.
    void setSkipPictureData(bool skip) { skipPictureData_ = skip; }

    // True once the page whose next word is zero has been read.
    bool finished() const { return finished_; }
    // Empty while nothing is wrong; otherwise one line describing the fault and its offset.
    const std::string& error() const { return error_; }
    // Pages read so far.
    int pagesRead() const { return pagesRead_; }

private:
    bool take(void* bytes, std::size_t size, const char* what);
    bool skip(std::uint64_t size, const char* what);
    bool fail(const std::string& message);
    std::uint64_t remaining() const { return size_ - offset_; }
    // Reads the next record of the page (a packed run: its records) onto the end of records.
    bool readRecord(std::vector<WriterRecord>& records, int index);
    bool readPackedRecords(std::vector<WriterRecord>& records, std::uint32_t length, int index, std::uint64_t at);
    // Reads an extension record's body of `length` bytes into the record: its version must be the
    // one given (or, where older ones are still read, from oldestVersion on) and its fields must use
    // it up exactly; keepBytes false leaves its byte fields empty.
    template <typename Body>
    bool readExtension(WriterRecord& record, std::uint32_t length, int index, std::uint64_t at, const char* name,
                       std::uint32_t version, bool keepBytes, std::uint32_t oldestVersion = 0);
    void reset();

    std::FILE* file_ = nullptr;
    const std::uint8_t* memory_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t offset_ = 0;
    bool finished_ = false;
    bool skipPictureData_ = false;
    bool insidePackedRun_ = false;  // a reader of a packed run's records
    int pagesRead_ = 0;
    std::string error_;
};

// Reads a whole record file into a chain (for tests and small tools). Null and the reader's error
// message when the file is bad.
std::unique_ptr<WriterPage> readRecordFile(const std::string& path, std::string* error = nullptr);

}  // namespace quillmark
