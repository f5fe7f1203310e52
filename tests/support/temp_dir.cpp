/*
 * Gives tests a scratch directory that removes itself, small file helpers, and a guard that keeps
 * a folder unwritable while it lives. A ReadOnlyFolder inside a TempDir must be destroyed first,
 * because an immutable folder cannot be emptied or removed by the directory's clean-up.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <algorithm>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillmark::test {

TempDir::TempDir() {
    // mkdtemp replaces the six X's in place, so the pattern holds the real, unique path
    // afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmark-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Tests may leave read-only folders behind; make them writable so they can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // The permissions are added before the iterator advances, since only the next increment
        // opens this folder to descend into it.
        if (it->is_directory(ignored)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
    }
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

std::string TempDir::write(const std::string& name, const std::string& content) const {
    std::string full = file(name);
    // The name may contain subfolders: "a/b.txt" creates "a" first.
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream out(full, std::ios::binary);
    out << content;
    return full;
}

std::string readFile(const std::string& path) {
    // A file of /proc whose process ends while it is read fails the read; that reads as empty.
    try {
        // A file that cannot be opened also yields an empty string, so callers cannot tell it from
        // an empty file.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    } catch (const std::ios_base::failure&) {
        return {};
    }
}

}  // namespace quillmark::test

namespace quillmark::test {

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

ReadOnlyFolder::ReadOnlyFolder(const std::string& path) : path_(path) {
    chmod(path.c_str(), 0555);
    // Permission bits do not bind the superuser, so a probe decides whether the immutable
    // attribute is needed too.
    if (writable()) {
        pid_t child = fork();
        if (child == 0) {
            execlp("chattr", "chattr", "+i", path.c_str(), static_cast<char*>(nullptr));
            // Reached only when chattr could not be started; _exit skips the exit handlers
            // inherited from the test process.
            _exit(127);
        }
        int status = 0;
        if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            immutable_ = true;
        }
    }
}

// The attribute has to go before the chmod, because an immutable folder refuses mode changes;
// waiting for the child ensures that order.
ReadOnlyFolder::~ReadOnlyFolder() {
    if (immutable_) {
        pid_t child = fork();
        if (child == 0) {
            execlp("chattr", "chattr", "-i", path_.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        if (child > 0) waitpid(child, &status, 0);
    }
    chmod(path_.c_str(), 0755);
}

bool ReadOnlyFolder::writable() const {
    std::string probe = path_ + "/.probe";
    // The temporary stream closes at the end of this statement, before the probe is removed.
    bool created = std::ofstream(probe).good();
    std::error_code ignored;
    std::filesystem::remove(probe, ignored);
    return created;
}

}  // namespace quillmark::test
