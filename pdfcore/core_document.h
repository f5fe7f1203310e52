#pragma once
// Opening a document in the PDF core with passwords. An empty password is no password at all.
// Passwords arrive in the process code page. The older security handlers (RC4, AES-128) compare
// the bytes as given, which a user may have typed in UTF-8 or in a Windows code page; AES-256
// passwords verify only in UTF-8. So when the bytes as given do not open the file, the other form
// is tried as well: the UTF-8 form when the process code page is another, the Windows-1252 form
// (which agrees with the PDF's own 8-bit encoding on letters) when it is UTF-8, and the UTF-8 form
// prepared by SASLprep, as PDF 2.0 verifies AES-256 passwords ("S\u00AAS\u00ADL" is "SaSL"). Last, a file
// protected by an owner password alone opens with the empty user password, whatever user password
// was given.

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
