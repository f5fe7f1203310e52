// The extraction engine: open, count, extract, free, close. Plain functions over handles that
// are validated by their magic word; failures are reported by null or -1 only.
#include "extract/engine.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "extract/current_page.h"
#include "extract/engine_document.h"
#include "extract/dense_drawings.h"
#include "extract/rendered_areas.h"
#include "extract/scanned_pages.h"
#include "pdfcore/core_configuration.h"
#include "pdfcore/core_document.h"
#include "pdfcore/page_display.h"
#include "pdfcore/pdf_version.h"
#include "pdfcore/resource_file.h"
#include "platform/file_info.h"

namespace quillmark {

namespace {

// The handles currently open. A handle is looked up here before its magic word is read, so a
// closed or foreign pointer is refused without touching memory it does not own.
std::set<const EngineDocument*>& openHandles() {
    static std::set<const EngineDocument*> handles;
    return handles;
}

bool isValid(const EngineDocument* document) {
    return document != nullptr && openHandles().count(document) != 0 && document->magic == kEngineDocumentMagic;
}

// The prefix of dump files of encoded stencil masks.
constexpr const char* kDumpPrefix = "tmp";

// The handle of a document the core has just opened (or failed to open): null when it is not OK.
// The configuration must already be installed.
EngineDocument* finishOpening(std::unique_ptr<EngineDocument> handle, float pdfVersion) {
    if (!handle->document->isOk()) return nullptr;
    handle->pdfVersion = pdfVersion;
    handle->device = std::make_unique<CaptureDevice>(nullptr, kDumpPrefix);
    handle->device->startDoc(handle->document->getXRef());
    openHandles().insert(handle.get());
    return handle.release();
}

// A handle with the passwords and resolution, the configuration installed for the open to come.
std::unique_ptr<EngineDocument> prepareOpening(const char* ownerPassword, const char* userPassword, int resolution) {
    auto handle = std::make_unique<EngineDocument>();
    handle->resolution = resolution;
    setCurrentPage(nullptr);
    createCoreConfiguration();
    handle->ownerPassword = corePassword(ownerPassword);
    handle->userPassword = corePassword(userPassword);
    return handle;
}

}  // namespace

EngineDocument* engineOpenDocument(const char* path, const char* ownerPassword, const char* userPassword,
                                   int resolution) {
    EngineOpenFailure failure = EngineOpenFailure::None;
    return engineOpenDocument(path, ownerPassword, userPassword, resolution, failure);
}

EngineDocument* engineOpenDocument(const char* path, const char* ownerPassword, const char* userPassword,
                                   int resolution, EngineOpenFailure& failure, std::string* unreadableReason) {
    failure = EngineOpenFailure::Unreadable;
    refreshExeDirectory();
    if (!path || !*path) return nullptr;
    // Poppler tells an unreadable file apart, but not why: the system does. Only a regular file is
    // opened at all: a named pipe called x.pdf would block the open forever.
    if (std::string problem = regularFileProblem(path); !problem.empty()) {
        if (unreadableReason) *unreadableReason = problem;
        return nullptr;
    }
    std::unique_ptr<EngineDocument> handle = prepareOpening(ownerPassword, userPassword, resolution);
    handle->document = openCoreDocument(path, ownerPassword, userPassword);
    if (!handle->document->isOk()) {
        switch (handle->document->getErrorCode()) {
            case errEncrypted: failure = EngineOpenFailure::WrongPassword; break;
            case errOpenFile:
            case errFileIO:
                failure = EngineOpenFailure::Unreadable;
                if (unreadableReason) *unreadableReason = "the file cannot be read";
                break;
            default: failure = EngineOpenFailure::Damaged; break;
        }
        return nullptr;
    }
    failure = EngineOpenFailure::None;
    return finishOpening(std::move(handle), static_cast<float>(pdfHeaderVersion(path)));
}

EngineDocument* engineOpenDocumentFromMemory(const void* bytes, std::size_t size, const char* ownerPassword,
                                             const char* userPassword, int resolution) {
    refreshExeDirectory();
    if (!bytes || size == 0) return nullptr;
    std::unique_ptr<EngineDocument> handle = prepareOpening(ownerPassword, userPassword, resolution);
    handle->document = openCoreDocumentFromMemory(bytes, size, ownerPassword, userPassword);
    std::string leading(static_cast<const char*>(bytes), std::min<std::size_t>(size, kPdfHeaderLeadingBytes));
    return finishOpening(std::move(handle), static_cast<float>(pdfHeaderVersionOf(leading)));
}

int engineGetPageCount(EngineDocument* document) {
    if (!isValid(document)) return -1;
    return document->document->getNumPages();
}

PageContent* engineExtractPage(EngineDocument* document, int pageNumber) {
    if (!isValid(document)) return nullptr;
    int pageCount = document->document->getNumPages();
    if (pageNumber < 1 || pageNumber > pageCount) return nullptr;
    auto content = std::make_unique<PageContent>();
    content->resolution = document->resolution;
    if (!document->structure) document->structure = readDocumentStructure(*document->document);
    document->device->setStructure(&*document->structure, pageNumber);
    setCurrentPage(content.get());
    displayPageForCapture(*document->document, pageNumber, *document->device, document->resolution);
    setCurrentPage(nullptr);
    document->device->setStructure(nullptr, 0);
    content->pageWidth = document->device->pageWidth();
    content->pageHeight = document->device->pageHeight();
    const bool denseDrawings = renderDenseDrawings(*content);
    if (document->device->hasPendingAreas() || denseDrawings) {
        renderPendingAreas(*document->document, pageNumber, document->resolution, *content);
    }
    content->pageNumber = pageNumber;
    content->pageCount = pageCount;
    content->pdfVersion = document->pdfVersion;
    content->links = pageLinks(*document->document, pageNumber, document->resolution);
    if (!document->outline) document->outline = documentOutline(*document->document, document->resolution);
    for (const OutlineEntry& entry : *document->outline) {
        if (entry.page == pageNumber) content->outline.push_back(entry);
    }
    useTextLayerOfScan(*content);
    return content.release();
}

void engineFreePage(PageContent* content) { delete content; }

RecognitionResult engineRecognisePage(EngineDocument* document, int pageNumber, PageContent& content,
                                      TextRecogniser& recogniser, const ManualResetEvent* stop, std::string& error) {
    if (!isValid(document)) {
        error = "no open document";
        return RecognitionResult::Failed;
    }
    if (content.scanText != ScanText::None || !isScannedPage(content)) return RecognitionResult::NoText;
    return recognisePageText(*document->document, pageNumber, content, recogniser, stop, error);
}

void engineCloseDocument(EngineDocument* document) {
    if (!isValid(document)) return;
    openHandles().erase(document);
    document->device.reset();
    document->userPassword.reset();
    document->ownerPassword.reset();
    document->document.reset();
    // A released handle must be refused if it is ever passed again.
    document->magic = 0;
    delete document;
    destroyCoreConfiguration();
}

}  // namespace quillmark
