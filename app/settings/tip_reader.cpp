/*
 * Reads tips from a text file, one line per tip, and keeps the place between showings in a profile
 * file. open() restores the stored offset, or takes 0 when the file's time stamp differs from the
 * stored one, and goes on to nextTip(), which leaves the file just behind the tip it found.
 * close() stores that offset, so the next showing continues with the following tip. The start-up
 * flag is read in open() but written only by saveShowAtStartup().
 */
#include "app/settings/tip_reader.h"

#include <sys/stat.h>

#include <utility>

#include "platform/profile_file.h"

namespace quillmark {

namespace {

constexpr const char* kTipOfDayKey = "TipOfDay";
constexpr const char* kFilePosKey = "FilePos";
constexpr const char* kTimeStampKey = "TimeStamp";
constexpr std::size_t kTimeStampBuffer = 128;
constexpr std::size_t kLongestTip = 999;

// Lines that begin with a tab, a blank, a line break or ";" are not tips.
bool isSkippedLine(const std::string& line) {
    if (line.empty()) return true;
    char first = line.front();
    return first == '\t' || first == ' ' || first == '\r' || first == ';';
}

}  // namespace

bool tipsShownAtStartup(const std::string& settingsFile) {
    return readProfileInt(settingsFile, kTipsSection, kTipOfDayKey, 1) != 0;
}

std::string tipsTimeStamp(std::time_t modified) {
    std::tm local{};
    if (!localtime_r(&modified, &local)) return "";
    char text[64];
    if (!asctime_r(&local, text)) return "";
    std::string stamp = text;
    // asctime_r ends its text with a line break, which has to go before the stamp is compared with
    // the value read from the profile file.
    while (!stamp.empty() && (stamp.back() == '\n' || stamp.back() == ' ' || stamp.back() == '\t' ||
                              stamp.back() == '\r')) {
        stamp.pop_back();
    }
    return stamp;
}

TipReader::TipReader(std::string settingsFile, std::string tipsFile)
    : settingsFile_(std::move(settingsFile)), tipsFile_(std::move(tipsFile)) {}

TipReader::~TipReader() { close(); }

TipReader::Status TipReader::open() {
    showAtStartup_ = readProfileInt(settingsFile_, kTipsSection, kTipOfDayKey, 1);
    long position = readProfileInt(settingsFile_, kTipsSection, kFilePosKey, 0);

    file_ = std::fopen(tipsFile_.c_str(), "r");
    if (!file_) {
        tip_ = kTipsMissingText;
        return Status::MissingFile;
    }
    struct stat info {};
    if (fstat(fileno(file_), &info) == 0) {
        std::string stamp = tipsTimeStamp(info.st_mtime);
        std::string stored = readProfileString(settingsFile_, kTipsSection, kTimeStampKey, "", kTimeStampBuffer);
        if (stamp != stored) {
            // Another tips file than the one read last time: start at its first tip.
            writeProfileString(settingsFile_, kTipsSection, kTimeStampKey, stamp);
            position = 0;
        }
    }
    // An offset beyond the end still seeks; the first read then meets the end of the file and
    // nextTip() wraps to the first tip.
    if (std::fseek(file_, position, SEEK_SET) != 0) return Status::Trouble;
    return nextTip();
}

bool TipReader::readLine(std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(file_)) != EOF) {
        any = true;
        if (c == '\n') return true;
        // Characters past the first 999 are read but dropped, so the next call begins on a new
        // line and not in the middle of an overlong one.
        if (line.size() < kLongestTip) line += static_cast<char>(c);
    }
    return any;
}

TipReader::Status TipReader::nextTip() {
    if (!file_) return Status::MissingFile;
    long start = std::ftell(file_);
    bool wrapped = false;
    std::string line;
    for (;;) {
        if (!readLine(line)) {
            // At the end of the file. Reading from the beginning once more finds the first tip; a
            // file that gave none over one whole pass holds none at all.
            std::clearerr(file_);
            if (std::fseek(file_, 0, SEEK_SET) != 0) return Status::Trouble;
            // A start at 0 means the pass just finished covered the whole file. From a later
            // offset one more pass is needed, and wrapped ends the loop after it.
            if (wrapped || start == 0) {
                tip_ = kTipsEmptyText;
                return Status::Ok;
            }
            wrapped = true;
            continue;
        }
        if (isSkippedLine(line)) continue;
        // The line is not empty here, and one that begins with a carriage return was skipped, so
        // the tip keeps at least one character.
        if (line.back() == '\r') line.pop_back();
        tip_ = line;
        return Status::Ok;
    }
}

void TipReader::saveShowAtStartup() {
    writeProfileInt(settingsFile_, kTipsSection, kTipOfDayKey, showAtStartup_);
}

void TipReader::close() {
    if (!file_) return;
    long position = std::ftell(file_);
    if (position >= 0) writeProfileInt(settingsFile_, kTipsSection, kFilePosKey, static_cast<int>(position));
    std::fclose(file_);
    // The null pointer makes a second close() do nothing, such as the destructor's after an
    // explicit one.
    file_ = nullptr;
}

}  // namespace quillmark
