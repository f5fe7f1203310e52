#pragma once
// Where the body of a Word document goes while it is written: a file of the scratch folder while
// converting, memory in tests. Writes are buffered by the implementation; a failed write is
// remembered, not thrown.

#include <cstdio>
#include <string>
#include <string_view>

namespace quillmark::docx {

class PartOutput {
public:
    virtual ~PartOutput() = default;
    virtual void write(std::string_view bytes) = 0;
    virtual bool failed() const { return false; }
};

class FilePartOutput : public PartOutput {
public:
    explicit FilePartOutput(std::FILE* file) : file_(file) {}
    void write(std::string_view bytes) override {
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
    }
    bool failed() const override { return failed_; }

private:
    std::FILE* file_;
    bool failed_ = false;
};

class StringPartOutput : public PartOutput {
public:
    void write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

}  // namespace quillmark::docx
