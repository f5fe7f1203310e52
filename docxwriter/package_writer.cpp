/*
 * Builds a zip package with libzip: open first, then the adds, then close. Adding only registers a
 * source; libzip reads the data and writes the archive during close, so the added texts and files
 * must last until then. An archive not closed successfully is discarded by the destructor.
 */
#include "docxwriter/package_writer.h"

#include <zip.h>

namespace quillmark::docx {
namespace {

std::string reasonOf(zip_t* archive) { return zip_strerror(archive); }

}  // namespace

PackageWriter::~PackageWriter() {
    if (archive_) zip_discard(archive_);
}

bool PackageWriter::open(const std::string& path, std::string& error) {
    int code = 0;
    archive_ = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive_) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, code);
        error = zip_error_strerror(&reason);
        zip_error_fini(&reason);
        return false;
    }
    return true;
}

bool PackageWriter::add(const std::string& name, zip_source_t* source, bool compress, std::string& error) {
    if (!source) {
        error = reasonOf(archive_);
        return false;
    }
    // Once this succeeds the archive owns the source, so it is freed here only on failure, and not
    // when setting the compression fails below.
    const zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        error = reasonOf(archive_);
        zip_source_free(source);
        return false;
    }
    if (zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 0) != 0) {
        error = reasonOf(archive_);
        return false;
    }
    return true;
}

bool PackageWriter::addText(const std::string& name, std::string text, std::string& error) {
    // The source points into the kept string without copying it, so texts_ must not move its
    // elements as it grows.
    const std::string& kept = texts_.emplace_back(std::move(text));
    return add(name, zip_source_buffer(archive_, kept.data(), kept.size(), 0), true, error);
}

bool PackageWriter::addFile(const std::string& name, const std::string& file, bool compress, std::string& error) {
    // Start 0 and length -1 take the file from its beginning to its end.
    return add(name, zip_source_file(archive_, file.c_str(), 0, -1), compress, error);
}

bool PackageWriter::close(std::string& error) {
    if (zip_close(archive_) != 0) {
        error = reasonOf(archive_);
        return false;  // the destructor discards it
    }
    // zip_close has freed the archive, so the destructor must not see the pointer again; only now
    // may the texts go.
    archive_ = nullptr;
    texts_.clear();
    return true;
}

}  // namespace quillmark::docx
