#include "pdfcore/core_document.h"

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

}  // namespace

std::optional<GooString> corePassword(const char* text) {
    if (!text || !*text) return std::nullopt;
    return GooString(text);
}

std::unique_ptr<PDFDoc> openCoreDocument(const std::string& path, const char* ownerPassword,
                                         const char* userPassword) {
    auto document = std::make_unique<PDFDoc>(std::make_unique<GooString>(path), corePassword(ownerPassword),
                                             corePassword(userPassword));
    bool needsUtf8Retry = processCodePageNumber() != 65001 && (!isAscii(ownerPassword) || !isAscii(userPassword));
    if (!document->isOk() && document->getErrorCode() == errEncrypted && needsUtf8Retry) {
        document = std::make_unique<PDFDoc>(std::make_unique<GooString>(path), utf8Password(ownerPassword),
                                            utf8Password(userPassword));
    }
    return document;
}

}  // namespace quillmark
