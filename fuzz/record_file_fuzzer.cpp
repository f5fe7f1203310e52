// Feeds arbitrary bytes to the record file reader and, through it, to both companion writers (the
// RTF, and the body and pictures of a Word document): none may crash, read out of bounds, leak or
// allocate beyond the input's own size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "companion/byte_output.h"
#include "companion/record_passes.h"
#include "docxwriter/docx_document.h"
#include "docxwriter/media_store.h"
#include "docxwriter/scratch_folder.h"
#include "records/record_file.h"
#include "rtfwriter/rtf_conversion.h"

namespace {

// The Word document's pictures go to files of a scratch folder made once for the run.
const quillmark::docx::ScratchFolder& pictureFolder() {
    static const std::unique_ptr<quillmark::docx::ScratchFolder> folder = [] {
        auto made = std::make_unique<quillmark::docx::ScratchFolder>();
        std::string reason;
        if (!made->create("/tmp/record-file-fuzzer.docx", reason)) std::abort();
        return made;
    }();
    return *folder;
}

void checkRtf(const std::uint8_t* data, std::size_t size) {
    quillmark::RecordFileReader firstPass;
    quillmark::RecordFileReader secondPass;
    if (!firstPass.openMemory(data, size) || !secondPass.openMemory(data, size)) return;
    quillmark::companion::CountingOutput output;
    quillmark::rtf::ConversionResult result = quillmark::rtf::writeRtfDocument(firstPass, secondPass, output);
    // A file the reader accepts always gives a document; one it refuses gives an error and nothing.
    if (result.ok == result.error.empty() && (result.ok || output.size == 0)) return;
    __builtin_trap();
}

void checkDocx(const std::uint8_t* data, std::size_t size) {
    quillmark::RecordFileReader firstPass;
    quillmark::RecordFileReader secondPass;
    if (!firstPass.openMemory(data, size) || !secondPass.openMemory(data, size)) return;
    quillmark::companion::CountingOutput output;
    quillmark::docx::MediaStore media(pictureFolder());
    quillmark::docx::DocxDocument document(output, media);
    quillmark::companion::ConversionResult result;
    const std::string error = quillmark::companion::readInTwoPasses(
        firstPass, secondPass, [&](const quillmark::WriterPage& page) { document.collect(page); },
        [&](const quillmark::WriterPage& page) {
            document.writePage(page);
            return media.failed() ? media.error() : std::string();
        },
        result);
    if (error.empty()) document.finish();
    // A file the reader accepts always gives a body that ends the document.
    if (!error.empty() || output.size > 0) return;
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkRtf(data, size);
    checkDocx(data, size);
    return 0;
}
