#pragma once
// An advisory lock on a file, held by this process until release or destruction. Used where
// two runs of the program must not share one private resource (the office profile).

#include <string>

namespace quillmark {

class FileLock {
public:
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    ~FileLock();

    // Creates the lock file when missing (mode 0600) and takes the lock without waiting. False when
    // another holder has it or the file cannot be opened.
    bool tryLock(const std::string& path);
    void release();
    bool held() const { return descriptor_ >= 0; }

private:
    int descriptor_ = -1;
};

}  // namespace quillmark
