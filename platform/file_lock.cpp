/*
 * Owns at most one exclusive flock through descriptor_, where -1 means nothing is held; locking,
 * moving and releasing all come down to which object has that number.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quillmark {

FileLock::FileLock(FileLock&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = -1; }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        descriptor_ = other.descriptor_;
        // Two owners of one number would close it twice.
        other.descriptor_ = -1;
    }
    return *this;
}

FileLock::~FileLock() { release(); }

bool FileLock::tryLock(const std::string& path) {
    // A lock already held is dropped first, so a failed attempt leaves nothing held.
    release();
    int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) return false;
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        close(descriptor);
        return false;
    }
    descriptor_ = descriptor;
    return true;
}

void FileLock::release() {
    if (descriptor_ < 0) return;
    // Closing the descriptor drops the lock.
    close(descriptor_);
    descriptor_ = -1;
}

}  // namespace quillmark
