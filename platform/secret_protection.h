#pragma once
// Per-user protection of stored secrets (the two default passwords in "Settings.ini").
// A protected value is "qmsecret1:" followed by base64 of nonce + secretbox(text), sealed with a
// random key kept in the user's private configuration directory ("key", mode 0600). Only the
// same user on the same machine can read it back.

#include <optional>
#include <string>

namespace quillmark {

// The protected form of the text; nothing when no key can be created or read (the caller then
// stores nothing rather than the secret in clear).
std::optional<std::string> protectSecret(const std::string& plainText);

// A value in protected form is decrypted; any other value is taken as plain text (a file written
// before protection was used). A protected value that does not decrypt (another user's key, a
// damaged value) gives an empty text.
std::string unprotectSecret(const std::string& storedValue);

bool isProtectedSecret(const std::string& storedValue);

}  // namespace quillmark
