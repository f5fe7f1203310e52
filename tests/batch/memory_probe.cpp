// batch_memory_probe PDF: converts one file with the conversion worker and a silent host, the
// companion writer replaced by a stand-in that notes the size of the record file and deletes it.
// The memory test runs it as a child process. Prints "pages N record-bytes M peak-kb K", K being
// the peak resident set of this program image (VmHWM: it starts afresh at exec, unlike the
// rusage figure, which carries over the parent's peak).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "batch/conversion_worker.h"

namespace {

class SilentHost : public quillmark::ConversionHost {
public:
    quillmark::RowPasswords rowPasswords(int) override { return {}; }
    void showFileProgress(int, const std::string&) override {}
    void showPageProgress(int, const std::string&) override {}
    void showRunMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void endOfRun() override {}
    std::int64_t writerWindow() override { return 0; }
    quillmark::ConvertSettings currentSettings() override { return {}; }
};

}  // namespace

int main(int argc, char** argv) {
    using namespace quillmark;
    if (argc != 2) {
        std::fprintf(stderr, "usage: batch_memory_probe PDF\n");
        return 2;
    }
    SilentHost host;
    ManualResetEvent stopEvent;
    std::uintmax_t recordBytes = 0;
    int pages = 0;
    ConversionRun run{host, {{argv[1], 1}}, stopEvent, {}, {}, {}};
    run.services.runCompanionWriter = [&](const std::string& record, const std::string&, std::int64_t,
                                          const ManualResetEvent&) {
        recordBytes = std::filesystem::file_size(record);
        return CompanionWriterRun{1, false, {}};  // no RTF file: nothing for the office phase
    };
    run.services.fileFinished = [&](const FileReport& report) { pages = report.pagesConverted; };
    run.services.finishInWord = [](const std::vector<OfficeJob>&, std::vector<OfficeFileResult>&,
                                   const ManualResetEvent&, std::string&) { return false; };
    run.services.shellOpen = [](const std::string&) {};
    run.services.shellExplore = [](const std::string&) {};
    conversionWorker(run);
    long peakKilobytes = -1;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) peakKilobytes = std::stol(line.substr(6));
    }
    std::printf("pages %d record-bytes %ju peak-kb %ld\n", pages, recordBytes, peakKilobytes);
    return 0;
}
