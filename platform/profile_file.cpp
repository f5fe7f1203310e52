/*
 * Reads and writes single values in a text file of [section] headers and key=value lines. Each
 * call loads the file afresh into lines, and locate finds the section and key that readers and
 * writer both work from. Only the first matching section counts, and names match without regard to
 * case. The writer changes or adds its entry, keeps the text of the other lines, and swaps the
 * result in by rename.
 */
#include "platform/profile_file.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace quillmark {
namespace {

std::string trim(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

bool equalsIgnoreCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values other than EOF, so bytes above 127 need
               // the cast.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

struct ProfileText {
    std::vector<std::string> lines;  // without line terminators
    bool crlf = false;
};

std::optional<ProfileText> loadLines(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    ProfileText text;
    std::string line;
    while (std::getline(in, line)) {
        // One such line marks the whole file, and the writer then ends every line with CRLF.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
            text.crlf = true;
        }
        text.lines.push_back(line);
    }
    return text;
}

// "[name]" gives name; anything else gives nothing.
std::optional<std::string> sectionName(const std::string& line) {
    std::string t = trim(line);
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    size_t close = t.find(']');
    if (close == std::string::npos) return std::nullopt;
    // Text after the first ']' is ignored: "[ a ] x" gives a.
    return trim(t.substr(1, close - 1));
}

// "key=value" gives the trimmed key; comments and lines without '=' give nothing.
std::optional<std::string> keyName(const std::string& line) {
    std::string t = trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '#') return std::nullopt;
    size_t eq = line.find('=');
    if (eq == std::string::npos) return std::nullopt;
    return trim(line.substr(0, eq));
}

// Removes one matching outer pair; a lone or mismatched quote stays part of the value.
std::string unquote(std::string value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

struct Location {
    std::optional<size_t> sectionLine;  // header line of the first matching section
    std::optional<size_t> keyLine;      // the key inside it
    size_t sectionEnd = 0;              // one past the last non-blank line of the section
};

// For the lines "[a]", "x=1", "", "[b]", section a and key x give sectionLine 0, keyLine 1 and
// sectionEnd 2. A new key for a would thus go in at index 2, before the blank line.
Location locate(const ProfileText& text, const std::string& section, const std::string& key) {
    Location where;
    bool inside = false;
    for (size_t i = 0; i < text.lines.size(); ++i) {
        const std::string& line = text.lines[i];
        if (auto name = sectionName(line)) {
            if (inside) break;  // the first matching section ends here
            if (equalsIgnoreCase(*name, section)) {
                inside = true;
                where.sectionLine = i;
                where.sectionEnd = i + 1;
            }
            continue;
        }
        if (!inside) continue;
        if (!trim(line).empty()) where.sectionEnd = i + 1;
        // Of duplicate keys the first wins, for reading and writing alike.
        if (!where.keyLine) {
            if (auto name = keyName(line); name && equalsIgnoreCase(*name, key)) where.keyLine = i;
        }
    }
    return where;
}

}  // namespace

// Text after the digits is ignored, so " -12px" gives -12; without a leading number the result is
// 0.
int parseLeadingInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + (text[i] - '0');
        // Holding the value at 2147483648 keeps a long run of digits from overflowing, yet lets
        // "-2147483648" come out exactly.
        if (value > INT_MAX) value = static_cast<long long>(INT_MAX) + 1;  // saturate, keep sign room
        ++i;
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::optional<std::string> readProfileValue(const std::string& file, const std::string& section,
                                            const std::string& key) {
    auto text = loadLines(file);
    if (!text) return std::nullopt;
    Location where = locate(*text, section, key);
    if (!where.keyLine) return std::nullopt;
    const std::string& line = text->lines[*where.keyLine];
    // Only the first '=' separates, so "a=b=c" gives b=c. Trimming comes before unquoting, which
    // keeps blanks inside the quotes.
    return unquote(trim(line.substr(line.find('=') + 1)));
}

int readProfileInt(const std::string& file, const std::string& section, const std::string& key,
                   int defaultValue) {
    auto value = readProfileValue(file, section, key);
    // The default is for a key that was not found; one with an empty or non-numeric value gives 0.
    return value ? parseLeadingInt(*value) : defaultValue;
}

std::string readProfileString(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& defaultValue,
                              std::size_t bufferSize) {
    std::string value = readProfileValue(file, section, key).value_or(defaultValue);
    // One byte is set aside for a terminator, so a size of 4 returns at most 3 characters. Zero
    // must be handled first, because bufferSize - 1 would wrap around.
    if (bufferSize == 0) return {};
    if (value.size() > bufferSize - 1) value.resize(bufferSize - 1);
    return value;
}

bool writeProfileString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value) {
    // A missing file counts as having no lines and is created with this section and key.
    ProfileText text = loadLines(file).value_or(ProfileText{});
    Location where = locate(text, section, key);
    std::string entry = key + "=" + value;
    if (where.keyLine) {
        // The whole line is replaced, so the key takes the caller's spelling.
        text.lines[*where.keyLine] = entry;
    } else if (where.sectionLine) {
        text.lines.insert(text.lines.begin() + static_cast<long>(where.sectionEnd), entry);
    } else {
        if (!text.lines.empty() && !trim(text.lines.back()).empty()) text.lines.emplace_back();
        text.lines.push_back("[" + section + "]");
        text.lines.push_back(entry);
    }

    std::string eol = text.crlf ? "\r\n" : "\n";
    // Being in the same folder lets rename replace the file in one step; the pid keeps two
    // processes from sharing a name.
    std::string temporary = file + ".new" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        for (const std::string& line : text.lines) out << line << eol;
        // Flushing now makes a full disk show up while the old file is still in place.
        out.flush();
        if (!out) {
            out.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), file.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool writeProfileInt(const std::string& file, const std::string& section, const std::string& key,
                     int value) {
    return writeProfileString(file, section, key, std::to_string(value));
}

}  // namespace quillmark
