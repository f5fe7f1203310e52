#pragma once
// The facts the PDF summary pane shows about a file: opened with its own document handle, queried
// and closed again. Needs no core configuration, so it may run beside an open engine document.

#include <string>

namespace quillmark {

struct DocumentSummary {
    bool valid = false;        // the file opened ("Not a valid pdf file!" otherwise)
    double pdfVersion = 0.0;   // from the "%PDF-" header within the first 1024 bytes; 0 without one
    double pageWidth = 0.0;    // drawing box of page 1 in points, page rotation not applied
    double pageHeight = 0.0;
    int pageCount = 0;
    // Each true when the owner password was verified at open (an absent owner password counts as
    // empty), or when the file's permission bit allows it; all true for an unencrypted file.
    bool canPrint = false;
    bool canChange = false;
    bool canCopy = false;
    bool canAddNotes = false;
};

// Passwords in the process code page; empty means none. The summary pane passes none.
DocumentSummary readDocumentSummary(const std::string& path, const std::string& ownerPassword = "",
                                    const std::string& userPassword = "");

}  // namespace quillmark
