#pragma once
// A Word document's package: a zip archive of parts, written with libzip. The large parts (the
// document body, the pictures) come from files the writer filled page by page; libzip reads them
// only while it writes the archive, one at a time, so memory never holds the document. The small
// parts come from texts.

#include <deque>
#include <string>

struct zip;
struct zip_source;

namespace quillmark::docx {

class PackageWriter {
public:
    PackageWriter() = default;
    PackageWriter(const PackageWriter&) = delete;
    PackageWriter& operator=(const PackageWriter&) = delete;
    ~PackageWriter();  // an archive not closed is discarded: nothing is written

    // Starts a new archive at `path`, written when closed (a file there is then replaced).
    bool open(const std::string& path, std::string& error);
    // Adds a part, deflated, from a text / from a file (stored as it is when compress is false:
    // pictures are compressed already). The file is read when the archive is closed.
    bool addText(const std::string& name, std::string text, std::string& error);
    bool addFile(const std::string& name, const std::string& file, bool compress, std::string& error);
    // Writes the archive. False and libzip's reason when it cannot be written.
    bool close(std::string& error);

private:
    bool add(const std::string& name, struct zip_source* source, bool compress, std::string& error);

    struct zip* archive_ = nullptr;
    std::deque<std::string> texts_;  // the sources of text parts, alive until the archive is written
};

}  // namespace quillmark::docx
