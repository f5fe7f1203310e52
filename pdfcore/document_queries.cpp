/*
 * Reads a file's summary through a document handle that lives only for the call, copying plain
 * values out before it closes. Each early return hands back the defaults, so valid stays false and
 * the permissions stay denied unless the core opened the file.
 */
#include "pdfcore/document_queries.h"

#include <memory>

#include <PDFDoc.h>
#include <goo/GooString.h>

#include "pdfcore/core_diagnostics.h"
#include "pdfcore/core_document.h"
#include "pdfcore/page_display.h"
#include "pdfcore/pdf_version.h"
#include "platform/file_info.h"

namespace quillmark {

DocumentSummary readDocumentSummary(const std::string& path, const std::string& ownerPassword,
                                    const std::string& userPassword) {
    // Precedes the open, which may itself report diagnostics.
    discardCoreDiagnostics();
    DocumentSummary summary;
    // Only a regular file is opened: a named pipe would block the open.
    if (!regularFileProblem(path).empty()) return summary;
    std::unique_ptr<PDFDoc> opened = openCoreDocument(path, ownerPassword.c_str(), userPassword.c_str());
    PDFDoc& document = *opened;
    if (!document.isOk()) return summary;
    summary.valid = true;
    summary.pdfVersion = pdfHeaderVersion(path);
    summary.pageCount = document.getNumPages();
    // Without a first page the size stays 0 by 0.
    if (summary.pageCount >= 1) {
        PDFRectangle box = drawingBox(document.getPage(1));
        summary.pageWidth = box.x2 - box.x1;
        summary.pageHeight = box.y2 - box.y1;
    }
    // Passing false lets a verified owner password override the permission bits.
    summary.canPrint = document.okToPrint(false);
    summary.canChange = document.okToChange(false);
    summary.canCopy = document.okToCopy(false);
    summary.canAddNotes = document.okToAddNotes(false);
    return summary;
}

}  // namespace quillmark
