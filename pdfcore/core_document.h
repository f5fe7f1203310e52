#pragma once
// Opening a document in the PDF core with passwords. An empty password is no password at all.
// Passwords arrive in the process code page. The older security handlers compare the bytes as
// given; AES-256 passwords verify only in UTF-8, so when the process code page is not UTF-8 and
// the bytes as given do not open the file, the UTF-8 form is tried as well.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include <PDFDoc.h>
#include <goo/GooString.h>

namespace quillmark {

// The password as the core should receive it first, or none for an absent or empty text.
std::optional<GooString> corePassword(const char* text);

// Opens the file; the result may be not OK (check isOk()). Never null.
std::unique_ptr<PDFDoc> openCoreDocument(const std::string& path, const char* ownerPassword,
                                         const char* userPassword);

// The same over a file already in memory. The bytes are not copied: they must stay valid and
// unchanged until the document is destroyed.
std::unique_ptr<PDFDoc> openCoreDocumentFromMemory(const void* bytes, std::size_t size, const char* ownerPassword,
                                                   const char* userPassword);

}  // namespace quillmark
