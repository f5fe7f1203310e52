#pragma once
// Tips of the day: reading "tips.txt" one tip at a time and remembering, in the "Tips" section of
// "Settings.ini", where the reader stopped ("FilePos"), whether tips open at start-up ("TipOfDay")
// and which version of the tips file was read ("TimeStamp"). The tip dialog drives one reader per
// showing.

#include <cstdio>
#include <ctime>
#include <string>

namespace quillmark {

inline constexpr const char* kTipsSection = "Tips";
inline constexpr const char* kTipsMissingText = "Tips file does not exist in the prescribed directory";
inline constexpr const char* kTipsTroubleText = "Trouble reading the tips file";
inline constexpr const char* kTipsEmptyText = "The tips file holds no tips.";

// "TipOfDay" (default 1) is not 0.
bool tipsShownAtStartup(const std::string& settingsFile);

// The modification time as the conventional 24-character date text, in local time
// ("Tue Dec 15 03:43:23 2026"), trailing blanks removed.
std::string tipsTimeStamp(std::time_t modified);

class TipReader {
public:
    enum class Status {
        Ok,           // a tip was read (or the file holds none: tip() says so)
        MissingFile,  // "tips.txt" cannot be opened; tip() is the missing-file text
        Trouble,      // seeking failed; the caller shows the trouble text
    };

    TipReader(std::string settingsFile, std::string tipsFile);
    // Writes the reading position when the file is still open, as a closing dialog does.
    ~TipReader();
    TipReader(const TipReader&) = delete;
    TipReader& operator=(const TipReader&) = delete;

    // Reads the "Tips" state, opens the tips file, restarts from its beginning when its time stamp
    // changed, seeks to the stored position and reads the first tip.
    Status open();
    // The next tip line after the current one; after the last, the first again. A file without any
    // tip line is read once and gives kTipsEmptyText.
    Status nextTip();

    const std::string& tip() const { return tip_; }
    bool hasFile() const { return file_ != nullptr; }

    int showAtStartup() const { return showAtStartup_; }
    void setShowAtStartup(int show) { showAtStartup_ = show; }
    // Writes "TipOfDay" (the dialog's Close button).
    void saveShowAtStartup();
    // Writes "FilePos" and closes the tips file (the dialog going away, by Close or Escape).
    void close();

private:
    // Reads one line (without its line end) from the current position; false at the end.
    bool readLine(std::string& line);

    std::string settingsFile_;
    std::string tipsFile_;
    std::FILE* file_ = nullptr;
    std::string tip_;
    int showAtStartup_ = 1;
};

}  // namespace quillmark
