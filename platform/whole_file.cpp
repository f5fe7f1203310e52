/*
 * Reads or writes a complete file in one call, with C++ streams for the plain cases and with POSIX
 * calls where an existing file must not be replaced.
 */
#include "platform/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace quillmark {

std::optional<std::string> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    // An empty file sets the fail state of text, not of in, and gives an empty string.
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

bool writeWholeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // close() flushes the buffer, so a late write error shows in the state tested next.
    out.close();
    return static_cast<bool>(out);
}

bool writeNewFile(const std::string& path, const std::string& content, unsigned mode) {
    // Written under a private name first and linked to its own name: link() never replaces a file.
    const std::string temporary = path + ".~new" + std::to_string(getpid());
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return false;
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < content.size()) {
        ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    ok = close(fd) == 0 && ok;
    ok = ok && link(temporary.c_str(), path.c_str()) == 0;
    // After a successful link() the file lives on under path; otherwise this removes its only
    // name.
    unlink(temporary.c_str());
    return ok;
}

}  // namespace quillmark
