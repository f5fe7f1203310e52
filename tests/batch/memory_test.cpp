// Peak memory of a conversion does not grow with the number of pages: each page is written to the
// record file as soon as it is laid out and released.
#include <gtest/gtest.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "tests/support/pdf_builder.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace quillmark {
namespace {

constexpr int kImageSide = 600;  // 1.44 MB once decoded to 32-bit pixels

std::string deflate(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), 6);
    out.resize(size);
    return out;
}

// Pages that each draw a large RGB image over most of the page, plus a line of text. The pages
// share one image object (the PDF core decodes it afresh for every page that draws it), so the
// file stays small and quick to write.
void writeImagePdf(const std::string& path, int pages) {
    test::PdfBuilder pdf;
    int font = pdf.addStandardFont("Helvetica");
    std::string pixels(static_cast<std::size_t>(kImageSide) * kImageSide * 3, '\0');
    for (int y = 0; y < kImageSide; ++y) {
        for (int x = 0; x < kImageSide; ++x) {
            std::size_t at = (static_cast<std::size_t>(y) * kImageSide + x) * 3;
            pixels[at] = static_cast<char>(y / 8);
            pixels[at + 1] = static_cast<char>(x / 100);
            pixels[at + 2] = static_cast<char>(128);
        }
    }
    int image = pdf.addStream("/Type /XObject /Subtype /Image /Width " + std::to_string(kImageSide) + " /Height " +
                                  std::to_string(kImageSide) +
                                  " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
                              deflate(pixels));
    for (int p = 0; p < pages; ++p) {
        test::PdfPage page;
        page.fonts = {{"F1", font}};
        page.xObjects = {{"Im1", image}};
        page.content = "q 540 0 0 540 36 200 cm /Im1 Do Q BT /F1 12 Tf 72 100 Td (Page " + std::to_string(p + 1) +
                       ") Tj ET";
        pdf.addPage(page);
    }
    pdf.write(path);
}

struct ProbeResult {
    long peakKilobytes = -1;
    std::string output;
};

// Runs the probe as a child process; it reports its own peak resident set.
template <typename Dir>
ProbeResult runProbe(const std::string& pdf, const Dir& dir) {
    std::string probe = std::string(QUILLMARK_PROGRAM_DIR) + "batch_memory_probe";
    std::string outputFile = dir.file("probe-output.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Under AddressSanitizer freed blocks would otherwise wait in its quarantine and count as resident.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        if (std::string(*e).rfind("ASAN_OPTIONS=", 0) != 0) environment.push_back(*e);
    }
    const char* asan = std::getenv("ASAN_OPTIONS");
    environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                          "quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv = {probe.data(), const_cast<char*>(pdf.c_str()), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, probe.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ProbeResult result;
    result.output = test::readFile(outputFile);
    if (std::size_t at = result.output.find("peak-kb "); at != std::string::npos) {
        result.peakKilobytes = std::stol(result.output.substr(at + 8));
    }
    return result;
}

// The record files go to memory-backed /dev/shm where there is one: writing them costs no disk time
// (and tmpfs pages are not part of the probe's resident set).
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = "/dev/shm/quillmark-memory-XXXXXX";
        if (access("/dev/shm", W_OK) == 0 && mkdtemp(pattern.data())) {
            path_ = pattern;
        } else {
            fallback_ = std::make_unique<test::TempDir>();
            path_ = fallback_->path();
        }
    }
    ~ScratchDir() {
        if (!fallback_) std::filesystem::remove_all(path_);
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::unique_ptr<test::TempDir> fallback_;
};

TEST(ConversionMemory, PeakStaysNearOnePageWhateverTheNumberOfPages) {
    ScratchDir dir;
    std::string one = dir.file("one.pdf");
    std::string many = dir.file("many.pdf");
    writeImagePdf(one, 1);
    writeImagePdf(many, 500);

    ProbeResult small = runProbe(one, dir);
    ProbeResult large = runProbe(many, dir);
    const long imageKilobytes = 4L * kImageSide * kImageSide / 1024;  // one decoded page
    std::printf("peak resident set: 1 page %ld kB, 500 pages %ld kB; one decoded image %ld kB\n",
                small.peakKilobytes, large.peakKilobytes, imageKilobytes);
    std::printf("probe: %s", large.output.c_str());
    EXPECT_NE(large.output.find("pages 500 "), std::string::npos) << large.output;
    ASSERT_GT(small.peakKilobytes, 0);
    // Every page's picture went through the record file: the long document's record file is 500
    // times the one-page file (each page its encoded picture and its line of text).
    auto recordBytesOf = [](const ProbeResult& probe) {
        return std::stoull(probe.output.substr(probe.output.find("record-bytes ") + 13));
    };
    EXPECT_GE(recordBytesOf(large), 500u * recordBytesOf(small) * 99 / 100);
    EXPECT_GT(recordBytesOf(small), 1000u) << "the page's picture is in the record file";

    // Holding the pages until the end would need 500 images (about 720 MB); one page at a time needs
    // the same as a one-page file, give or take a few images of allocator slack.
    EXPECT_LT(large.peakKilobytes, small.peakKilobytes + 8 * imageKilobytes);
}

}  // namespace
}  // namespace quillmark
