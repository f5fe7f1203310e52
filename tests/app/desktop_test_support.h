#pragma once
// Helpers for the desktop program's widget tests: a conversion worker that behaves like the real
// one towards its host (stop polls, settings and row passwords at each file, progress, end of run)
// and can be held at a gate so a test acts while the run goes on.

#include <QImage>
#include <QRect>
#include <QStringList>
#include <ostream>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/file_list_form.h"
#include "batch/conversion_worker.h"
#include "platform/manual_reset_event.h"

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace quillmark::test {

struct ConvertedFile {
    std::string path;
    int row = 0;
    std::string owner;
    std::string user;
    bool operator==(const ConvertedFile&) const = default;
};

class FakeWorker {
public:
    // Hold before the end of the file loop, polling the stop event, until released or stopped.
    bool holdInFileLoop = false;
    // The same after the first file, before the second asks for its settings.
    bool holdAfterFirstFile = false;
    // Hold after reporting the end of the run (the office phase, which polls nothing) until released.
    bool holdAfterFileLoop = false;
    // Report page progress once more after seeing the stop request, before returning.
    bool reportAfterStop = false;
    // A message the run shows after its files (the worker waits until it has been dismissed).
    std::string runMessage;
    // The outcome of each file in list order, reported as the file is done and kept in the run's
    // reports: a converted file's document is its path with ".doc" for ".pdf", every other
    // outcome's reason "reason N" for the N-th file of the run. Empty: no outcomes are reported.
    std::vector<FileResult> results;

    // The function for FileListForm::Services::conversion.
    std::function<int(ConversionRun&)> function();

    void closeGate() { gate_.reset(); }
    void release() { gate_.set(); }
    std::vector<ConvertedFile> converted() const;
    // The settings the host answered at the start of each file.
    std::vector<ConvertSettings> settingsSeen() const;
    int runs() const { return runs_.load(); }
    bool sawStop() const { return sawStop_.load(); }
    bool messageReturned() const { return messageReturned_.load(); }
    // A count taken when the worker returned, from the shared clock below.
    int returnedAt() const { return returnedAt_.load(); }

private:
    int run(ConversionRun& run);

    mutable std::mutex mutex_;
    std::vector<ConvertedFile> converted_;
    std::vector<ConvertSettings> settingsSeen_;
    ManualResetEvent gate_;
    std::atomic<int> runs_{0};
    std::atomic<bool> sawStop_{false};
    std::atomic<bool> messageReturned_{false};
    std::atomic<int> returnedAt_{0};
};

// A clock shared by the worker and the test: each tick returns the next number.
int tick();

// Processes events until the condition holds or the time is up; returns the condition.
bool waitUntil(const std::function<bool()>& condition, int milliseconds = 5000);

// Schedules `during` to run while the next run goes on, once the start command has returned and
// events are processed (runToEnd); the worker is released afterwards.
void duringNextRun(FakeWorker& worker, std::function<void()> during);

// Processes events until the form's run has ended (its worker too); false if it has not in a minute.
bool runToEnd(FileListForm& form);

// The pixels of a grid row's name cell where its outcome mark is drawn: the cell's first 22 columns
// inside the row's lines. The cell in the image's coordinates.
QImage markArea(const QImage& image, const QRect& cell);
int pixelsNotWhite(const QImage& area);
// Pixels that differ between two areas of one size.
int pixelsDiffering(const QImage& one, const QImage& other);

// Services whose dialogs and message boxes record instead of showing anything.
struct RecordedServices {
    QStringList filesToChoose;
    std::optional<std::string> folderToChoose;
    int fileDialogs = 0;
    int folderDialogs = 0;
    QStringList messages;
    std::vector<std::string> opened;
    std::vector<std::string> explored;

    FileListForm::Services services(FakeWorker& worker);
};

}  // namespace quillmark::test
