#include "pdfcore/core_document.h"

#include <algorithm>
#include <functional>

#include <Stream.h>
#include <unicode/usprep.h>
#include <unicode/ustring.h>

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

// The 8-bit form of a password typed in UTF-8.
std::optional<GooString> windowsLatinPassword(const char* text) {
    if (!text || !*text) return std::nullopt;
    return GooString(utf16ToCodePage(codePageToUtf16(text), "CP1252"));
}

// The password of an AES-256 file as PDF 2.0 has it verified: its UTF-8 form prepared by SASLprep
// (a compatibility character becomes its plain form, a soft hyphen goes, a non-ASCII space becomes
// a space). Nothing when there is none or it is refused (a character SASLprep forbids).
std::optional<GooString> saslPreparedPassword(const char* text) {
    if (!text || !*text) return std::nullopt;
    const std::string utf8 = codePageToUtf8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::u16string typed(utf8.size() + 1, u'\0');
    int32_t typedLength = 0;
    u_strFromUTF8(typed.data(), static_cast<int32_t>(typed.size()), &typedLength, utf8.data(),
                  static_cast<int32_t>(utf8.size()), &status);
    UStringPrepProfile* profile = usprep_openByType(USPREP_RFC4013_SASLPREP, &status);
    std::u16string prepared(4 * typed.size() + 16, u'\0');
    int32_t preparedLength = 0;
    if (U_SUCCESS(status)) {
        preparedLength = usprep_prepare(profile, typed.data(), typedLength, prepared.data(),
                                        static_cast<int32_t>(prepared.size()), USPREP_DEFAULT, nullptr, &status);
    }
    if (profile) usprep_close(profile);
    std::string out(4 * static_cast<std::size_t>(std::max(preparedLength, 0)) + 1, '\0');
    int32_t outLength = 0;
    if (U_SUCCESS(status)) {
        u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &outLength, prepared.data(), preparedLength, &status);
    }
    if (U_FAILURE(status) || outLength == 0) return std::nullopt;
    return GooString(out.substr(0, static_cast<std::size_t>(outLength)));
}

using DocumentSource = std::function<std::unique_ptr<PDFDoc>(const std::optional<GooString>& ownerPassword,
                                                             const std::optional<GooString>& userPassword)>;

// Opens with the passwords as given and, for an encrypted file they do not open, with their other
// forms and then with the empty user password alone.
std::unique_ptr<PDFDoc> openWithPasswords(const DocumentSource& open, const char* ownerPassword,
                                          const char* userPassword) {
    std::unique_ptr<PDFDoc> document = open(corePassword(ownerPassword), corePassword(userPassword));
    auto refused = [&document] { return !document->isOk() && document->getErrorCode() == errEncrypted; };
    if (refused() && (!isAscii(ownerPassword) || !isAscii(userPassword))) {
        if (processCodePageNumber() != 65001) {
            document = open(utf8Password(ownerPassword), utf8Password(userPassword));
        } else {
            document = open(windowsLatinPassword(ownerPassword), windowsLatinPassword(userPassword));
        }
        if (refused()) document = open(saslPreparedPassword(ownerPassword), saslPreparedPassword(userPassword));
    }
    // A file protected by an owner password alone: the empty user password opens it.
    if (refused() && userPassword && *userPassword) document = open(std::nullopt, std::nullopt);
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
