#pragma once
// Where a companion writer's bytes go: a file while converting (the RTF file, the body of a Word
// document in its scratch folder), memory or nowhere in tests and fuzzing. Writes are buffered by
// the implementation; a failed write is remembered, not thrown.

#include <cstdio>
#include <string>
#include <string_view>

namespace quillmark::companion {

class ByteOutput {
public:
    virtual ~ByteOutput() = default;
    virtual void write(std::string_view bytes) = 0;
    virtual bool failed() const { return false; }
    ByteOutput& operator<<(std::string_view bytes) {
        write(bytes);
        return *this;
    }
};

class FileOutput : public ByteOutput {
public:
    explicit FileOutput(std::FILE* file) : file_(file) {}
    void write(std::string_view bytes) override {
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
    }
    bool failed() const override { return failed_; }

private:
    std::FILE* file_;
    bool failed_ = false;
};

class StringOutput : public ByteOutput {
public:
    void write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

// Counts the bytes and forgets them (fuzzing, size measurements).
class CountingOutput : public ByteOutput {
public:
    void write(std::string_view bytes) override { size += bytes.size(); }
    unsigned long long size = 0;
};

}  // namespace quillmark::companion
