#pragma once
// The console as the shell of a conversion run: progress and messages on standard error (a live
// bar redrawn in place on a terminal, plain lines otherwise), passwords from the password sources,
// and the settings loaded for the run, which nothing changes while it goes on.

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "batch/conversion_host.h"

namespace quillmark::cli {

class ConsoleHost : public ConversionHost {
public:
    enum class Display { Live, Lines, Quiet };

    // rowPasswords(r) answers passwords[r - 1]; rows without an entry have none. currentSettings()
    // answers settings.
    ConsoleHost(std::FILE* out, Display display, ConvertSettings settings, std::vector<RowPasswords> passwords,
                int terminalColumns = 80);

    RowPasswords rowPasswords(int row) override;
    void showFileProgress(int position, const std::string& text) override;
    void showPageProgress(int position, const std::string& text) override;
    void showRunMessage(const std::string& text) override;
    void endOfRun() override;
    std::int64_t writerWindow() override { return 0; }
    ConvertSettings currentSettings() override { return settings_; }

    // A file has been opened: its name shows beside the progress from now on.
    void fileStarted(const std::string& path, int pageCount);
    // Page progress of one of several files converted at once (by worker processes): plain lines
    // name the file, and each file has its own tenths.
    void showPageProgressOf(const std::string& path, int position, const std::string& text);
    // A line of its own, e.g. a note on a file or the office phase; the live bar is redrawn below it.
    void note(const std::string& text);
    // Ends the live bar's line so later output starts on a fresh one.
    void finishDisplay();

private:
    void redraw();
    void clearLive();

    std::FILE* out_;
    Display display_;
    ConvertSettings settings_;
    std::vector<RowPasswords> passwords_;
    int columns_;
    std::string fileText_;
    std::string pageText_;
    int pagePosition_ = 0;
    std::string currentName_;
    int lastPageBucket_ = -1;
    std::map<std::string, int> pageBuckets_;  // by file, for showPageProgressOf
    bool liveShown_ = false;
};

// Whether a stream is a terminal, and how wide it is (80 when it cannot be told).
bool isTerminal(std::FILE* stream);
int terminalColumns(std::FILE* stream);

}  // namespace quillmark::cli
