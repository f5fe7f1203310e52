/*
 * Converts text between UTF-16, UTF-8 and other code pages through iconv. The overloads that take
 * a code page do the work with convert; the others supply the process code page or go by way of
 * UTF-16. The process code page is read from the environment on first use and then kept, so a
 * later change to the variable has no effect. Input that cannot be converted yields "?", while a
 * conversion that iconv does not offer throws a runtime_error.
 */
#include "platform/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>

namespace quillmark {
namespace {

// iconv descriptors are costly to open and not thread-safe to share, so every thread keeps its
// own, one per direction and code page.
class IconvCache {
public:
    // The cache is thread-local, so this runs when its thread ends.
    ~IconvCache() {
        for (auto& entry : descriptors_) iconv_close(entry.second);
    }
    iconv_t get(const std::string& to, const std::string& from) {
        // The NUL between the names keeps two different pairs from joining into the same key.
        auto key = to + '\0' + from;
        auto found = descriptors_.find(key);
        if (found != descriptors_.end()) {
            iconv(found->second, nullptr, nullptr, nullptr, nullptr);  // reset shift state
            return found->second;
        }
        iconv_t cd = iconv_open(to.c_str(), from.c_str());
        // A failed open is not stored, so the destructor never closes an invalid descriptor and
        // the next call tries again.
        if (cd == reinterpret_cast<iconv_t>(-1)) return cd;
        descriptors_.emplace(key, cd);
        return cd;
    }

private:
    std::map<std::string, iconv_t> descriptors_;
};

iconv_t descriptor(const std::string& to, const std::string& from) {
    thread_local IconvCache cache;
    return cache.get(to, from);
}

// Converts with one replacement for every input unit the target cannot take.
// unitSize: bytes to skip over an unconvertible input unit; the caller passes a function that
// tells how many bytes form the offending unit.
template <typename SkipFn>
std::string convert(const char* input, size_t inputBytes, const std::string& to, const std::string& from,
                    const std::string& replacement, SkipFn skip) {
    iconv_t cd = descriptor(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error("code page conversion from " + from + " to " + to + " is not available");
    }
    std::string out;
    out.reserve(inputBytes * 2 + 8);
    char buffer[1024];
    char* in = const_cast<char*>(input);
    size_t inLeft = inputBytes;
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        // iconv may convert a good stretch before it stops at an error, so its output is kept
        // before the result is examined.
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        if (result != static_cast<size_t>(-1)) continue;
        // The buffer is full, which is no fault of the input; the next round goes on from the
        // advanced input pointer with an empty buffer.
        if (errno == E2BIG) continue;
        // EILSEQ (unmappable or invalid) or EINVAL (incomplete at the end): replace one unit.
        size_t bytes = std::min(inLeft, skip(in, inLeft));
        out += replacement;
        in += bytes;
        inLeft -= bytes;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    // With no input, iconv writes whatever returns a stateful encoding to its initial state; for
    // other encodings this adds nothing.
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    return out;
}

// A surrogate pair counts as one unit, so it gives one "?" instead of two. U+1F600 is stored as 3D
// D8 00 DE, read as D83D and DE00, and skipped as 4 bytes; a lone surrogate is skipped as 2.
size_t utf16UnitBytes(const char* at, size_t left) {
    if (left >= 4) {
        auto unit = static_cast<char16_t>(static_cast<unsigned char>(at[0]) |
                                          (static_cast<unsigned char>(at[1]) << 8));
        auto next = static_cast<char16_t>(static_cast<unsigned char>(at[2]) |
                                          (static_cast<unsigned char>(at[3]) << 8));
        if (unit >= 0xD800 && unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) return 4;
    }
    return 2;
}

}  // namespace

std::string codePageName(std::string_view setting) {
    // The empty setting has to be caught here, because the digit test below would accept it and
    // return a bare "CP".
    if (setting.empty() || setting == "65001" || setting == "utf-8" || setting == "UTF-8") return "UTF-8";
    bool digits = setting.find_first_not_of("0123456789") == std::string_view::npos;
    if (digits) return "CP" + std::string(setting);
    return std::string(setting);
}

const std::string& processCodePage() {
    // Initialised once even when several threads arrive together, and the returned reference stays
    // valid for later calls. An unset variable is treated like an empty one.
    static const std::string name = [] {
        const char* setting = std::getenv("QUILLMARK_CODEPAGE");
        return codePageName(setting ? setting : "");
    }();
    return name;
}

int processCodePageNumber() {
    const std::string& name = processCodePage();
    if (name == "UTF-8") return 65001;
    // "CP936" gives 936; letters after "CP" make atoi return 0, the same answer as for a name
    // without a number.
    if (name.size() > 2 && name.compare(0, 2, "CP") == 0) return std::atoi(name.c_str() + 2);
    return 0;
}

std::string utf16ToCodePage(std::u16string_view text, const std::string& codePage) {
    // iconv wants bytes; build little-endian UTF-16 explicitly.
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        // Low byte first whatever the machine's own order, to match the "UTF-16LE" named below;
        // U+20AC becomes AC 20.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return convert(bytes.data(), bytes.size(), codePage, "UTF-16LE", "?", utf16UnitBytes);
}

std::string utf16ToCodePage(std::u16string_view text) { return utf16ToCodePage(text, processCodePage()); }

std::u16string codePageToUtf16(std::string_view text, const std::string& codePage) {
    // The replacement is a whole UTF-16 unit, "?" and a zero byte. Its length is given explicitly
    // because a plain literal would end at the NUL, and one missing byte would shift every unit
    // after it. Skipping a single byte lets conversion resume at the next possible character.
    std::string bytes = convert(text.data(), text.size(), "UTF-16LE", codePage, std::string("?\0", 2),
                                [](const char*, size_t) { return size_t{1}; });
    std::u16string out;
    out.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // The casts to unsigned char stop bytes from 0x80 up being sign-extended into the other
        // half of the unit.
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return out;
}

std::u16string codePageToUtf16(std::string_view text) { return codePageToUtf16(text, processCodePage()); }

std::string codePageToUtf8(std::string_view text) {
    // Under UTF-8 the bytes are returned as they are, without validation or replacement.
    if (processCodePage() == "UTF-8") return std::string(text);
    return utf16ToCodePage(codePageToUtf16(text), "UTF-8");
}

std::string utf8ToCodePage(std::string_view text) {
    if (processCodePage() == "UTF-8") return std::string(text);
    return utf16ToCodePage(codePageToUtf16(text, "UTF-8"));
}

// The lead byte tells the length and each following byte carries six bits. U+20AC takes the
// three-byte branch: E0 | 2, 80 | 02 and 80 | 2C give E2 82 AC.
void appendCodePointAsUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace quillmark
