#pragma once
// The extraction engine: a few plain entry points over handles. They never show messages and
// report every failure by null or -1. The engine is process-wide and single-document: at most
// one document is open at a time, and all calls come from one thread at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "extract/page_content.h"
#include "extract/text_recognition.h"

namespace quillmark {

struct EngineDocument;  // validated by its magic 0x3FA66666

// Opens a PDF file; passwords are texts in the process code page (null or empty: none).
EngineDocument* engineOpenDocument(const char* path, const char* ownerPassword, const char* userPassword,
                                   int resolution);
// Why a document could not be opened.
enum class EngineOpenFailure { None, Unreadable, WrongPassword, Damaged };
// The same, telling why when it returns null; unreadableReason receives the system's words for an
// unreadable file ("Permission denied", ...) when given.
EngineDocument* engineOpenDocument(const char* path, const char* ownerPassword, const char* userPassword,
                                   int resolution, EngineOpenFailure& failure, std::string* unreadableReason = nullptr);
// The same over a PDF file already in memory (null for null or empty bytes). The bytes are not
// copied: they must stay valid and unchanged until the document is closed.
EngineDocument* engineOpenDocumentFromMemory(const void* bytes, std::size_t size, const char* ownerPassword,
                                             const char* userPassword, int resolution);
// Number of pages, or -1 for a null or invalid handle.
int engineGetPageCount(EngineDocument* document);
// The page's content (1-based page number), or null. Free it with engineFreePage before the next
// extraction and before closing the document.
PageContent* engineExtractPage(EngineDocument* document, int pageNumber);
void engineFreePage(PageContent* content);
void engineCloseDocument(EngineDocument* document);
// Recognises the text of an extracted page of the document that is a scan without any text
// (extract/text_recognition.h); NoText for any other page, Failed (and why) for a bad handle.
RecognitionResult engineRecognisePage(EngineDocument* document, int pageNumber, PageContent& content,
                                      TextRecogniser& recogniser, const ManualResetEvent* stop, std::string& error);

// Owners that close a document and free a page when they go out of scope.
struct EngineDocumentCloser {
    void operator()(EngineDocument* document) const { engineCloseDocument(document); }
};
struct EnginePageFreer {
    void operator()(PageContent* content) const { engineFreePage(content); }
};
using OpenedDocument = std::unique_ptr<EngineDocument, EngineDocumentCloser>;
using ExtractedPage = std::unique_ptr<PageContent, EnginePageFreer>;

}  // namespace quillmark
