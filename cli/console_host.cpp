/*
 * Shows the progress of a run on one stream: Live redraws a single line in place, Lines prints a
 * plain line per tenth, and Quiet shows no progress but still prints notes. Progress calls store
 * their texts in members, and redraw builds the bar from all of them, so a call that changes one
 * part keeps the others. liveShown_ records whether the bar stands on the current line; note and
 * finishDisplay erase it through clearLive before other output follows.
 */
#include "cli/console_host.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

namespace quillmark::cli {
namespace {

std::string baseName(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr int kBarWidth = 24;

}  // namespace

// The minimum of 20 columns keeps the width in redraw positive; with 0 columns, columns_ - 1 would
// turn into a huge unsigned size.
ConsoleHost::ConsoleHost(std::FILE* out, Display display, ConvertSettings settings, std::vector<RowPasswords> passwords,
                         int terminalColumns)
    : out_(out),
      display_(display),
      settings_(std::move(settings)),
      passwords_(std::move(passwords)),
      columns_(std::max(terminalColumns, 20)) {}

RowPasswords ConsoleHost::rowPasswords(int row) {
    // Rows count from 1, so row 1 reads passwords_[0]; a row outside the list gets empty
    // passwords.
    if (row < 1 || row > static_cast<int>(passwords_.size())) return {};
    return passwords_[static_cast<std::size_t>(row - 1)];
}

// Only stores the text; the bar shows it at the next redraw.
void ConsoleHost::showFileProgress(int, const std::string& text) { fileText_ = text; }

void ConsoleHost::showPageProgress(int position, const std::string& text) {
    pageText_ = text;
    pagePosition_ = position;
    if (display_ == Display::Live) {
        redraw();
    } else if (display_ == Display::Lines) {
        // A line for the first page and then one for every further tenth of the file.
        int bucket = position / 10;
        if (bucket != lastPageBucket_) {
            lastPageBucket_ = bucket;
            std::fprintf(out_, "  %s\n", text.c_str());
            std::fflush(out_);
        }
    }
}

void ConsoleHost::showPageProgressOf(const std::string& path, int position, const std::string& text) {
    if (display_ == Display::Live) {
        currentName_ = baseName(path);
        pageText_ = text;
        pagePosition_ = position;
        redraw();
    } else if (display_ == Display::Lines) {
        // A file seen for the first time starts at -1, so its first report prints even at position
        // 0. Later calls find the stored tenth: 12 and 19 share tenth 1 and print once.
        auto [bucket, added] = pageBuckets_.try_emplace(path, -1);
        if (position / 10 != bucket->second) {
            bucket->second = position / 10;
            std::fprintf(out_, "  %s: %s\n", baseName(path).c_str(), text.c_str());
            std::fflush(out_);
        }
    }
}

void ConsoleHost::fileStarted(const std::string& path, int pageCount) {
    currentName_ = baseName(path);
    lastPageBucket_ = -1;
    if (display_ == Display::Lines) {
        std::fprintf(out_, "Converting %s (%d page%s)\n", path.c_str(), pageCount, pageCount == 1 ? "" : "s");
        std::fflush(out_);
    }
}

void ConsoleHost::showRunMessage(const std::string& text) { note(text); }

void ConsoleHost::endOfRun() { finishDisplay(); }

void ConsoleHost::note(const std::string& text) {
    clearLive();
    std::fprintf(out_, "%s\n", text.c_str());
    std::fflush(out_);
}

void ConsoleHost::finishDisplay() { clearLive(); }

void ConsoleHost::clearLive() {
    if (!liveShown_) return;
    std::fputs("\r\033[K", out_);
    liveShown_ = false;
}

void ConsoleHost::redraw() {
    // Position 50 fills 50 * 24 / 100 = 12 of the 24 cells. The clamp keeps both repeat counts
    // below from going negative.
    int filled = std::clamp(pagePosition_, 0, 100) * kBarWidth / 100;
    std::string line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "] " + fileText_ + "  " +
                       pageText_ + "  " + currentName_;
    // One line that never wraps, so "\r" always returns to its start.
    std::size_t width = static_cast<std::size_t>(columns_ - 1);
    if (line.size() > width) line.resize(width);
    std::fprintf(out_, "\r\033[K%s", line.c_str());
    std::fflush(out_);
    liveShown_ = true;
}

bool isTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

int terminalColumns(std::FILE* stream) {
    winsize size{};
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

}  // namespace quillmark::cli
