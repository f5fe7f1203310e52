#pragma once
// Private-profile (INI) files, with the semantics the settings and tip state rely on:
// section and key names compare case-insensitively; the first matching section and key win;
// an integer is read from the leading decimal digits of its value (none gives 0, a missing key
// or file gives the default); a string read is cut to the buffer size less one; writing one key
// rewrites it in place and leaves every other section, key, comment and blank line as it was,
// and creates the file on the first write.

#include <cstddef>
#include <optional>
#include <string>

namespace quillmark {

// The raw value of section/key, trimmed of surrounding blanks and of one pair of surrounding
// double or single quotes; nothing when the file, the section or the key is missing.
std::optional<std::string> readProfileValue(const std::string& file, const std::string& section,
                                            const std::string& key);

int readProfileInt(const std::string& file, const std::string& section, const std::string& key,
                   int defaultValue);

// At most bufferSize - 1 characters, like a read into a zero-terminated buffer of that size.
std::string readProfileString(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& defaultValue,
                              std::size_t bufferSize = 1024);

// Writes key=value into the section. The file is replaced atomically (written beside it and
// renamed), so a failure leaves the previous file untouched. Returns false when it cannot write.
bool writeProfileString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value);

bool writeProfileInt(const std::string& file, const std::string& section, const std::string& key,
                     int value);

// The leading-decimal-digits rule on its own: optional blanks, an optional sign, then digits.
// "250" gives 250, "12abc" gives 12, "abc" and "" give 0.
int parseLeadingInt(const std::string& text);

}  // namespace quillmark
