// Feeds arbitrary bytes to the record file reader and, through it, to the companion writer's RTF
// output: neither may crash, read out of bounds, leak or allocate beyond the input's own size.
#include <cstddef>
#include <cstdint>

#include "output/record_file.h"
#include "rtfwriter/rtf_conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quillmark::RecordFileReader firstPass;
    quillmark::RecordFileReader secondPass;
    if (!firstPass.openMemory(data, size) || !secondPass.openMemory(data, size)) return 0;
    quillmark::rtf::CountingOutput output;
    quillmark::rtf::ConversionResult result = quillmark::rtf::writeRtfDocument(firstPass, secondPass, output);
    // A file the reader accepts always gives a document; one it refuses gives an error and nothing.
    if (result.ok == result.error.empty() && (result.ok || output.size == 0)) return 0;
    __builtin_trap();
}
