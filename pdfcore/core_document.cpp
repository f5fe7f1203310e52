#include "pdfcore/core_document.h"

#include <functional>

#include <Stream.h>

#include "platform/code_page.h"

namespace quillmark {

namespace {

bool isAscii(const char* text) {
    for (; text && *text; ++text) {
        if (static_cast<unsigned char>(*text) >= 0x80) return false;
    }
    return true;
}

std::optional<GooString> utf8Password(const char* text) {
    if (!text || !*text) return std::nullopt;
    return GooString(codePageToUtf8(text));
}

using DocumentSource = std::function<std::unique_ptr<PDFDoc>(const std::optional<GooString>& ownerPassword,
                                                             const std::optional<GooString>& userPassword)>;

// Opens with the passwords as given and, for an encrypted file they do not open, once more with
// their UTF-8 form when that differs.
std::unique_ptr<PDFDoc> openWithPasswords(const DocumentSource& open, const char* ownerPassword,
                                          const char* userPassword) {
    std::unique_ptr<PDFDoc> document = open(corePassword(ownerPassword), corePassword(userPassword));
    bool needsUtf8Retry = processCodePageNumber() != 65001 && (!isAscii(ownerPassword) || !isAscii(userPassword));
    if (!document->isOk() && document->getErrorCode() == errEncrypted && needsUtf8Retry) {
        document = open(utf8Password(ownerPassword), utf8Password(userPassword));
    }
    return document;
}

}  // namespace

std::optional<GooString> corePassword(const char* text) {
    if (!text || !*text) return std::nullopt;
    return GooString(text);
}

std::unique_ptr<PDFDoc> openCoreDocument(const std::string& path, const char* ownerPassword,
                                         const char* userPassword) {
    auto open = [&path](const std::optional<GooString>& owner, const std::optional<GooString>& user) {
        return std::make_unique<PDFDoc>(std::make_unique<GooString>(path), owner, user);
    };
    return openWithPasswords(open, ownerPassword, userPassword);
}

std::unique_ptr<PDFDoc> openCoreDocumentFromMemory(const void* bytes, std::size_t size, const char* ownerPassword,
                                                   const char* userPassword) {
    auto open = [bytes, size](const std::optional<GooString>& owner, const std::optional<GooString>& user) {
        // The document owns the stream; the stream only points at the caller's bytes.
        auto* stream = new MemStream(static_cast<const char*>(bytes), 0, static_cast<Goffset>(size), Object(objNull));
        return std::make_unique<PDFDoc>(stream, owner, user);
    };
    return openWithPasswords(open, ownerPassword, userPassword);
}

}  // namespace quillmark
