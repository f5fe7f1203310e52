/*
 * Seals texts with libsodium's secretbox under a per-user key file and turns the result into
 * prefixed base64 text, and back. Both directions get the key from userKey(), which also creates
 * the key file when there is none. The sealed bytes are laid out as nonce, authentication tag and
 * ciphertext, and both functions must agree on that order. Each of them wipes its copy of the key
 * once the box is sealed or opened.
 */
#include "platform/secret_protection.h"

#include "platform/user_directories.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

namespace quillmark {
namespace {

constexpr const char* kPrefix = "qmsecret1:";
using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

bool readAll(int fd, unsigned char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads the user's key, creating it (exclusively, 0600, never through a symbolic link) on first use.
std::optional<Key> userKey() {
    if (sodium_init() < 0) return std::nullopt;
    auto directory = userConfigDirectory();
    if (!directory) return std::nullopt;
    std::string path = *directory + "/key";
    Key key{};
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            struct stat info {};
            // The key counts only when it is a regular file of this user without group or other
            // permission bits: 0640 & 077 is 040, so such a file is refused. A refused file is
            // left in place, not replaced.
            bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
                      (info.st_mode & 077) == 0 && readAll(fd, key.data(), key.size());
            close(fd);
            if (ok) return key;
            return std::nullopt;
        }
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;  // another process created it meanwhile: read that one
            return std::nullopt;
        }
        crypto_secretbox_keygen(key.data());
        bool written = write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
        // fsync() stands first so that it runs even after a short write; either failure removes
        // the file, so a partial key is not left for later calls.
        written = fsync(fd) == 0 && written;
        close(fd);
        if (!written) {
            unlink(path.c_str());
            return std::nullopt;
        }
        return key;
    }
    return std::nullopt;
}

}  // namespace

bool isProtectedSecret(const std::string& storedValue) { return storedValue.rfind(kPrefix, 0) == 0; }

std::optional<std::string> protectSecret(const std::string& plainText) {
    auto key = userKey();
    if (!key) return std::nullopt;
    // 24 bytes of nonce, 16 of tag and the text: 5 characters make 45 bytes, which become 60
    // base64 characters.
    std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plainText.size());
    unsigned char* nonce = sealed.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plainText.data()), plainText.size(), nonce,
                          key->data());
    sodium_memzero(key->data(), key->size());
    std::string encoded(sodium_base64_ENCODED_LEN(sealed.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(encoded.data(), encoded.size(), sealed.data(), sealed.size(), sodium_base64_VARIANT_ORIGINAL);
    // The computed size includes the terminating zero, which is cut off here.
    encoded.resize(encoded.find('\0'));
    return kPrefix + encoded;
}

std::string unprotectSecret(const std::string& storedValue) {
    if (!isProtectedSecret(storedValue)) return storedValue;
    std::string encoded = storedValue.substr(std::char_traits<char>::length(kPrefix));
    std::vector<unsigned char> sealed(encoded.size());
    size_t length = 0;
    // No characters are ignored and no end pointer is passed, so one stray character fails the
    // whole value. Anything shorter than nonce and tag, 40 bytes, is refused before the
    // subtractions below could wrap.
    if (sodium_init() < 0 ||
        sodium_base642bin(sealed.data(), sealed.size(), encoded.c_str(), encoded.size(), nullptr, &length,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        return {};
    }
    auto key = userKey();
    if (!key) return {};
    std::string plain(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    int result = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                            sealed.data() + crypto_secretbox_NONCEBYTES,
                                            length - crypto_secretbox_NONCEBYTES, sealed.data(), key->data());
    sodium_memzero(key->data(), key->size());
    // A wrong key or a changed byte fails the tag check.
    if (result != 0) return {};
    return plain;
}

}  // namespace quillmark
