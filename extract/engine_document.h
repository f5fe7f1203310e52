#pragma once
// The handle of one open document (see engine.h). Exposed for the engine's own files and tests.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <PDFDoc.h>
#include <goo/GooString.h>

#include "extract/capture_device.h"
#include "pdfcore/document_links.h"
#include "pdfcore/structure_roles.h"

namespace quillmark {

inline constexpr std::uint32_t kEngineDocumentMagic = 0x3FA66666;

struct EngineDocument {
    std::uint32_t magic = kEngineDocumentMagic;  // first word: every entry point checks it
    char versionText[12] = "20020108";
    std::uint32_t reserved = 0;
    std::unique_ptr<PDFDoc> document;            // owns the file name it was opened with
    std::optional<GooString> ownerPassword;      // none for an absent or empty password
    std::optional<GooString> userPassword;
    std::int32_t resolution = 72;
    std::unique_ptr<CaptureDevice> device;
    float pdfVersion = 0.0f;                     // header version, read once at open
    std::optional<std::vector<OutlineEntry>> outline;  // read with the first page extracted
    std::optional<DocumentStructure> structure;        // the structure tree, read before the first page
};

}  // namespace quillmark
