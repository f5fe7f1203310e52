#pragma once
// A private temporary directory for one test, removed with everything in it afterwards.

#include <string>
#include <vector>

namespace quillmark::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string file(const std::string& name) const;
    // Writes a file below the directory and returns its full path.
    std::string write(const std::string& name, const std::string& content) const;

private:
    std::string path_;
};

std::string readFile(const std::string& path);

// The names in a folder (not recursive), sorted; hidden names included.
std::vector<std::string> namesIn(const std::string& folder);

// Makes a folder read-only even for the superuser (immutable attribute) where plain permissions
// are not enough; undoes it on destruction. writable() tells whether that worked.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::string& path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool writable() const;

private:
    std::string path_;
    bool immutable_ = false;
};

}  // namespace quillmark::test
