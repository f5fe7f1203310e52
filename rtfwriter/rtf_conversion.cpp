/*
 * Turns record data into an RTF file in two layers: convertRecordFile handles the files,
 * writeRtfDocument the content. Failures travel as text in ConversionResult, and standard
 * exceptions thrown while writing are caught in writeRtfDocument, so convertRecordFile still gets
 * to close and remove its temporary file.
 */
#include "rtfwriter/rtf_conversion.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/file_replacement.h"
#include "rtfwriter/rtf_document.h"
#include "rtfwriter/rtf_text.h"

namespace quillmark::rtf {

ConversionResult writeRtfDocument(RecordFileReader& firstPass, RecordFileReader& secondPass, companion::ByteOutput& out) {
    ConversionResult result;
    try {
        RtfTextEncoder text = RtfTextEncoder::forProcessCodePage();
        faces::FontCatalogue installed;
        // Without a usable font catalogue the document gets null and the conversion goes on, with
        // a warning at the end.
        RtfDocument document(out, text, installed.problem().empty() ? &installed : nullptr);
        // The first pass collects the text colours and faces.
        result.error = companion::readInTwoPasses(
            firstPass, secondPass, [&](const WriterPage& page) { document.collectColours(page); },
            [&](const WriterPage& page) {
                document.writePage(page);
                return std::string();
            },
            result);
        if (!result.error.empty()) return result;
        // Closes the outermost RTF group, after writing one default page if no page came.
        document.finish();
        result.warnings = document.warnings();
        if (!installed.problem().empty()) {
            result.warnings += "the PDF's faces were not matched to installed ones: " + installed.problem() + "\n";
        }
        result.ok = true;
    } catch (const std::bad_alloc&) {
        result.error = "out of memory while writing the RTF file";
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    return result;
}

ConversionResult convertRecordFile(const std::string& recordPath, const std::string& rtfPath) {
    ConversionResult result;
    RecordFileReader firstPass;
    RecordFileReader secondPass;
    if (!companion::openTwice(recordPath, firstPass, secondPass, result)) return result;

    std::string temporary;
    std::FILE* file = createFileBeside(rtfPath, temporary);
    if (!file) {
        result.error = "cannot create the RTF file " + rtfPath + ": " + std::strerror(errno);
        return result;
    }
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);

    companion::FileOutput output(file);
    result = writeRtfDocument(firstPass, secondPass, output);
    bool written = !output.failed();
    // Kept before fclose, which may change errno.
    int savedErrno = errno;
    // Closing flushes what is still buffered, up to 64 KB, so a full disk may show only here.
    if (std::fclose(file) != 0) {
        written = false;
        savedErrno = errno;
    }
    // An error from the conversion itself keeps its own message.
    if (result.ok && !written) {
        result.ok = false;
        result.error = "cannot write the RTF file " + rtfPath + ": " + std::strerror(savedErrno);
    }
    if (result.ok && !putFinishedFileInPlace(temporary, rtfPath)) {
        result.ok = false;
        result.error = "cannot create the RTF file " + rtfPath + ": " + std::strerror(errno);
    }
    // Also reached when the finished file could not be put in place; the message above has read
    // errno before unlink can change it.
    if (!result.ok) unlink(temporary.c_str());
    return result;
}

}  // namespace quillmark::rtf
