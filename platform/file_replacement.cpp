#include "platform/file_replacement.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace quillmark {

std::FILE* createFileBeside(const std::string& path, std::string& temporaryName) {
    temporaryName = path + ".XXXXXX";
    const int descriptor = mkstemp(temporaryName.data());
    if (descriptor < 0) return nullptr;
    std::FILE* file = fdopen(descriptor, "wb");
    if (!file) {
        const int saved = errno;
        close(descriptor);
        unlink(temporaryName.c_str());
        errno = saved;
    }
    return file;
}

bool createPrivateFolder(std::string& name) { return mkdtemp(name.data()) != nullptr; }

bool createPrivateFile(std::string& name) {
    const int descriptor = mkstemp(name.data());
    if (descriptor < 0) return false;
    close(descriptor);
    return true;
}

bool putFinishedFileInPlace(const std::string& finished, const std::string& target) {
    // mkstemp and the scratch folders make files for their owner only; the finished document gets
    // the permissions any new file of the user gets.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(finished.c_str(), 0666 & ~mask);
    return std::rename(finished.c_str(), target.c_str()) == 0;
}

}  // namespace quillmark
