#include "rtfwriter/rtf_conversion.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "rtfwriter/rtf_document.h"
#include "rtfwriter/rtf_text.h"

namespace quillmark::rtf {

ConversionResult writeRtfDocument(RecordFileReader& firstPass, RecordFileReader& secondPass, RtfOutput& out) {
    ConversionResult result;
    try {
        RtfTextEncoder text = RtfTextEncoder::forProcessCodePage();
        faces::FontCatalogue installed;
        RtfDocument document(out, text, installed.problem().empty() ? &installed : nullptr);
        // The first pass checks the whole file and collects the text colours; pictures are only
        // needed in the second.
        firstPass.setSkipPictureData(true);
        while (std::unique_ptr<WriterPage> page = firstPass.readPage()) document.collectColours(*page);
        if (!firstPass.finished()) {
            result.error = firstPass.error().empty() ? "the record file cannot be read" : firstPass.error();
            return result;
        }
        while (std::unique_ptr<WriterPage> page = secondPass.readPage()) {
            document.writePage(*page);
            ++result.pages;
        }
        if (!secondPass.finished()) {
            result.error = secondPass.error().empty() ? "the record file changed while it was read" : secondPass.error();
            return result;
        }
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
    if (!firstPass.open(recordPath)) {
        result.error = firstPass.error();
        return result;
    }
    if (!secondPass.open(recordPath)) {
        result.error = secondPass.error();
        return result;
    }

    std::string temporary = rtfPath + ".XXXXXX";
    int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        result.error = "cannot create the RTF file " + rtfPath + ": " + std::strerror(errno);
        return result;
    }
    // mkstemp creates the file for its owner only; the finished document gets the permissions
    // any new file of the user gets.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    std::FILE* file = fdopen(descriptor, "wb");
    if (!file) {
        close(descriptor);
        unlink(temporary.c_str());
        result.error = "cannot write the RTF file " + rtfPath + ": " + std::strerror(errno);
        return result;
    }
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);

    FileOutput output(file);
    result = writeRtfDocument(firstPass, secondPass, output);
    bool written = !output.failed();
    int savedErrno = errno;
    if (std::fclose(file) != 0) {
        written = false;
        savedErrno = errno;
    }
    if (result.ok && !written) {
        result.ok = false;
        result.error = "cannot write the RTF file " + rtfPath + ": " + std::strerror(savedErrno);
    }
    if (result.ok && std::rename(temporary.c_str(), rtfPath.c_str()) != 0) {
        result.ok = false;
        result.error = "cannot create the RTF file " + rtfPath + ": " + std::strerror(errno);
    }
    if (!result.ok) unlink(temporary.c_str());
    return result;
}

}  // namespace quillmark::rtf
