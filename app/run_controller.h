#pragma once
// The desktop program's run: one conversion at a time on a thread of its own, converting in this
// process or spreading the files over worker processes (the policy of batch/worker_count.h), with
// the host the worker reaches through queued calls and the stop event. The controller is the
// window's side of the run: it answers the worker on the user-interface thread (the settings, a
// row's passwords) and tells its views, by signals, the progress, each file's outcome, that the
// file loop is over and that the run has ended. Nothing here waits for the worker: start returns at
// once, and the end comes as runEnded.

#include <QMetaType>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "batch/conversion_host.h"
#include "batch/conversion_worker.h"
#include "batch/file_report.h"
#include "platform/manual_reset_event.h"

namespace quillmark {

// How the files of a finished run came out.
struct RunTally {
    int files = 0;
    int converted = 0;
    int skipped = 0;  // not opened, nothing in the page range, another file's document, not reached
    int failed = 0;   // the companion writer or the office suite did not make the document
    int stopped = 0;
    bool stopRequested = false;  // the user stopped the run (or the window closed)
};

// Counts the outcomes of a run's reports.
RunTally tallyOf(const std::vector<FileReport>& reports);

class RunController : public QObject, private ConversionHost {
    Q_OBJECT
public:
    // The conversion run on the run's thread; empty: the real worker, in this process or in worker
    // processes.
    using Conversion = std::function<int(ConversionRun& run)>;
    // What only the window knows, asked on the user-interface thread: the passwords typed in a row
    // (numbered as the entries of the list) and the window handle handed to the companion writer.
    struct Window {
        std::function<RowPasswords(int row)> rowPasswords;
        std::function<std::int64_t()> handle;
    };
    enum class Start { Started, StillFinishing, NoThread };

    // settings: what the settings page edits, on the user-interface thread; every file and page of
    // a run receives a copy of it.
    RunController(ConvertSettings& settings, Window window, Conversion conversion = {},
                  ConversionServices services = {}, QObject* parent = nullptr);
    // A run still going is stopped, no call of it reaches the views any more, and its thread is
    // joined.
    ~RunController() override;

    // Starts converting the entries. StillFinishing while the previous run's worker has not ended
    // (it finishes its documents in the office suite); NoThread when no thread could be started.
    Start start(std::vector<ConversionEntry> conversionList);
    // Sets the stop event: the worker ends at its next poll point. The run is no longer converting.
    void stop();

    // From start until the file loop is over or the run is stopped.
    bool converting() const { return converting_; }
    // From start until the worker has ended (also through the office phase).
    bool running() const { return active_ != nullptr; }

    // The default conversion: a run of several files goes to worker processes, one per core (for
    // documents the office suite saves, as many as the files waiting pay for: batch/worker_count.h),
    // each converting whole files with an office instance of its own; a single file is converted in this
    // process, and so is a run whose office phase or companion writer is a function of this process.
    static int convertByPolicy(ConversionRun& run);

signals:
    // Overall progress of the run (0..100) and within the current file.
    void fileProgress(int position, const QString& text);
    void pageProgress(int position, const QString& text);
    // A message of the run; the worker waits until the connected slot (a direct connection) returns.
    void messageRequested(const QString& text);
    // A file's outcome is final.
    void fileFinished(const quillmark::FileReport& report);
    // The file loop is over: the window returns to idle, though the worker may still be finishing.
    void fileLoopEnded();
    // The worker has ended; every outcome has been signalled before.
    void runEnded(const quillmark::RunTally& tally);

private:
    struct ActiveRun;

    // ConversionHost, on the user-interface thread.
    RowPasswords rowPasswords(int row) override;
    void showFileProgress(int position, const std::string& text) override;
    void showPageProgress(int position, const std::string& text) override;
    void showRunMessage(const std::string& text) override;
    void endOfRun() override;
    void showFileOutcome(const FileReport& report) override;
    std::int64_t writerWindow() override;
    ConvertSettings currentSettings() override { return settings_; }

    void workerEnded(int runId);

    ConvertSettings& settings_;
    Window window_;
    Conversion conversion_;
    ConversionServices services_;
    std::shared_ptr<ManualResetEvent> stopEvent_;
    std::unique_ptr<ActiveRun> active_;
    bool converting_ = false;
    int nextRunId_ = 0;
};

}  // namespace quillmark

Q_DECLARE_METATYPE(quillmark::FileReport)
Q_DECLARE_METATYPE(quillmark::RunTally)
