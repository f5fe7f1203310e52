/*
 * Runs a scripted conversion against a form's host and pumps Qt events so that a test can wait for
 * it. A test sets the worker's flags, closes its gate through duringNextRun and gives the start
 * command; runToEnd then processes events, which runs the test's step and opens the gate. What the
 * worker saw is kept under a mutex or in atomics, since the test reads it while the run goes on.
 * The pixel helpers measure outcome marks in grabbed images, and the recorded services stand in
 * for dialogs, message boxes and the shell.
 */
#include "tests/app/desktop_test_support.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <chrono>

namespace quillmark::test {

namespace {
std::atomic<int> clock{0};
constexpr auto kGateLimit = std::chrono::seconds(20);  // a test that forgets to release still ends
}  // namespace

// The first tick is 1, so a returnedAt() of 0 means that the worker has not returned yet.
int tick() { return ++clock; }

// The function keeps a pointer to this worker, which must therefore outlive every form that holds
// it.
std::function<int(ConversionRun&)> FakeWorker::function() {
    return [this](ConversionRun& run) { return this->run(run); };
}

std::vector<ConvertedFile> FakeWorker::converted() const {
    std::lock_guard lock(mutex_);
    return converted_;
}

std::vector<ConvertSettings> FakeWorker::settingsSeen() const {
    std::lock_guard lock(mutex_);
    return settingsSeen_;
}

int FakeWorker::run(ConversionRun& run) {
    ++runs_;
    // One poll of the stop event. A true result makes run() return at once, without calling
    // endOfRun.
    const auto stopped = [&] {
        if (!run.stopEvent.isSet()) return false;
        sawStop_ = true;
        if (reportAfterStop) run.host.showPageProgress(50, "Page 9 of 9, 50%");
        returnedAt_ = tick();
        return true;
    };
    // Waits at the gate polling the stop event; false when stopped.
    const auto hold = [&] {
        const auto until = std::chrono::steady_clock::now() + kGateLimit;
        while (true) {
            if (stopped()) return false;
            // Waiting in slices of 5 ms lets a stop be noticed while the gate stays closed.
            if (gate_.waitFor(std::chrono::milliseconds(5)) || std::chrono::steady_clock::now() > until) break;
        }
        return !stopped();  // the next poll point
    };
    const int n = static_cast<int>(run.conversionList.size());
    for (int i = 0; i < n; ++i) {
        if (stopped()) return 0;
        const ConversionEntry& entry = run.conversionList[static_cast<std::size_t>(i)];
        // The host is asked before the mutex is taken, so a slow answer cannot block a test that
        // is reading the records.
        const ConvertSettings settings = run.host.currentSettings();
        const RowPasswords passwords = run.host.rowPasswords(entry.row);
        {
            std::lock_guard lock(mutex_);
            settingsSeen_.push_back(settings);
            converted_.push_back({entry.path, entry.row, passwords.owner, passwords.user});
        }
        // Whole percent, rounded down: the second of three files gives 2 * 100 / 3 = 66.
        const int f = i + 1, p = f * 100 / n;
        run.host.showFileProgress(p, "File " + std::to_string(f) + " of " + std::to_string(n) + ", " +
                                         std::to_string(p) + "%");
        run.host.showPageProgress(100, "Page 1 of 1, 100%");
        if (static_cast<std::size_t>(i) < results.size()) {
            FileReport report;
            report.path = entry.path;
            report.row = entry.row;
            report.result = results[static_cast<std::size_t>(i)];
            if (report.result == FileResult::Converted) {
                // Cuts four characters, so "/t/f1.pdf" becomes "/t/f1.doc".
                report.outputPath = entry.path.substr(0, entry.path.size() - 4) + ".doc";
            } else {
                report.reason = "reason " + std::to_string(f);
            }
            run.reports.push_back(report);
            run.host.showFileOutcome(report);
        }
        if (holdAfterFirstFile && i == 0 && !hold()) return 0;
    }
    if (holdInFileLoop && !hold()) return 0;
    if (!runMessage.empty()) {
        run.host.showRunMessage(runMessage);
        messageReturned_ = true;
    }
    run.host.endOfRun();
    // The end of the run is already reported here, so the form can be idle while this function is
    // still running.
    if (holdAfterFileLoop) gate_.waitFor(kGateLimit);
    returnedAt_ = tick();
    return 0;
}

bool waitUntil(const std::function<bool()>& condition, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds) return false;
        // Posted calls explicitly too: inside a callback that was itself a posted event, the event
        // source does not hand out calls that were queued before it started.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Gives the worker time to run between two rounds of events.
        QThread::msleep(2);
    }
    return true;
}

// The gate closes before the run starts, so the worker cannot slip past it. An ASSERT that fails
// in `during` leaves only that function, and the release still follows.
void duringNextRun(FakeWorker& worker, std::function<void()> during) {
    worker.closeGate();
    QTimer::singleShot(0, [&worker, during] {
        during();
        worker.release();
    });
}

bool runToEnd(FileListForm& form) {
    // Waits for the worker itself, because converting() already turns false when the file loop
    // ends.
    return waitUntil([&form] { return !form.workerRunning(); }, 60000);
}

QImage markArea(const QImage& image, const QRect& cell) {
    // A cell 18 pixels high gives an area of 22 by 16, without the top and bottom lines.
    return image.copy(QRect(cell.left(), cell.top() + 1, 22, cell.height() - 2));
}

int pixelsNotWhite(const QImage& area) {
    int count = 0;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) count += QColor(area.pixel(x, y)) != QColor(Qt::white);
    }
    return count;
}

// The bounds come from the first image, so the second must not be smaller.
int pixelsDiffering(const QImage& one, const QImage& other) {
    int count = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) count += one.pixel(x, y) != other.pixel(x, y);
    }
    return count;
}

// The callbacks write into this object, which must outlive the form that uses them.
FileListForm::Services RecordedServices::services(FakeWorker& worker) {
    FileListForm::Services services;
    services.chooseFiles = [this](QWidget*) {
        ++fileDialogs;
        return filesToChoose;
    };
    services.chooseFolder = [this](QWidget*) {
        ++folderDialogs;
        return folderToChoose;
    };
    services.showMessage = [this](QWidget*, const QString& text) { messages << text; };
    services.shellOpen = [this](const std::string& path) { opened.push_back(path); };
    services.shellExplore = [this](const std::string& folder) { explored.push_back(folder); };
    services.conversion = worker.function();
    return services;
}

}  // namespace quillmark::test
