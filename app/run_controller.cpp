#include "app/run_controller.h"

#include <QFile>
#include <atomic>
#include <string_view>
#include <system_error>
#include <thread>

#include "app/queued_conversion_host.h"
#include "batch/worker_count.h"
#include "batch/worker_pool.h"
#include "settings/output_format.h"

namespace quillmark {

namespace {

QString fromNative(const std::string& text) { return QFile::decodeName(QByteArray::fromStdString(text)); }

}  // namespace

RunTally tallyOf(const std::vector<FileReport>& reports) {
    RunTally tally;
    tally.files = static_cast<int>(reports.size());
    for (const FileReport& report : reports) {
        const std::string_view kind = fileResultKind(report.result);
        if (kind == "converted") {
            ++tally.converted;
        } else if (kind == "skipped") {
            ++tally.skipped;
        } else if (kind == "stopped") {
            ++tally.stopped;
        } else {
            ++tally.failed;
        }
    }
    return tally;
}

// One run: its thread and what the thread uses, alive until the thread has been joined.
struct RunController::ActiveRun {
    int id = 0;
    std::unique_ptr<QueuedConversionHost> host;
    std::unique_ptr<ConversionRun> run;
    std::thread thread;
};

RunController::RunController(ConvertSettings& settings, Window window, Conversion conversion,
                             ConversionServices services, QObject* parent)
    : QObject(parent),
      settings_(settings),
      window_(std::move(window)),
      conversion_(conversion ? std::move(conversion) : Conversion(&RunController::convertByPolicy)),
      services_(std::move(services)) {
    qRegisterMetaType<FileReport>();
    qRegisterMetaType<RunTally>();
}

RunController::~RunController() {
    if (!active_) return;
    // The window is going away during a run: no call reaches it any more, the worker is told to
    // stop and ends at its next poll point.
    active_->host->detach();
    stopEvent_->set();
    if (active_->thread.joinable()) active_->thread.join();
}

int RunController::convertByPolicy(ConversionRun& run) {
    // Documents the office suite saves start an office instance per worker: a further worker only
    // where the files waiting pay for it.
    const bool officePhase = savedByOfficeSuite(outputFormatFromSetting(run.host.currentSettings().outputFormat));
    const int workers = officePhase ? officeRunWorkerCount(0, run.conversionList)
                                    : runWorkerCount(0, run.conversionList.size());
    const bool inProcessServices = run.services.finishInWord || run.services.runCompanionWriter;
    if (workers <= 1 || inProcessServices) return conversionWorker(run);
    return conversionWorkerPool(run, WorkerPoolOptions{workers, {}});
}

RunController::Start RunController::start(std::vector<ConversionEntry> conversionList) {
    // The worker of the previous run still uses its lists and its stop event.
    if (active_) return Start::StillFinishing;

    stopEvent_ = std::make_shared<ManualResetEvent>();
    // Without a thread the run stays converting until it is stopped.
    converting_ = true;
    auto active = std::make_unique<ActiveRun>();
    active->id = ++nextRunId_;
    ConversionHost& uiHost = *this;
    active->host = std::make_unique<QueuedConversionHost>(*this, uiHost, stopEvent_);
    active->run.reset(new ConversionRun{*active->host, std::move(conversionList), *stopEvent_, {}, services_, {}});
    ActiveRun* raw = active.get();
    try {
        active->thread = std::thread([this, raw, conversion = conversion_] {
            try {
                conversion(*raw->run);
            } catch (...) {
                // A worker that fails still returns the window to idle.
                raw->run->host.endOfRun();
            }
            const int id = raw->id;
            QMetaObject::invokeMethod(this, [this, id] { workerEnded(id); }, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        return Start::NoThread;
    }
    active_ = std::move(active);
    return Start::Started;
}

void RunController::stop() {
    converting_ = false;
    if (stopEvent_) stopEvent_->set();
}

void RunController::workerEnded(int runId) {
    if (!active_ || active_->id != runId) return;
    active_->thread.join();
    RunTally tally = tallyOf(active_->run->reports);
    tally.stopRequested = stopEvent_->isSet();
    active_.reset();
    converting_ = false;
    emit runEnded(tally);
}

// ---- The controller as the window side of the run ------------------------------------------

RowPasswords RunController::rowPasswords(int row) {
    return window_.rowPasswords ? window_.rowPasswords(row) : RowPasswords{};
}

void RunController::showFileProgress(int position, const std::string& text) {
    emit fileProgress(position, fromNative(text));
}

void RunController::showPageProgress(int position, const std::string& text) {
    emit pageProgress(position, fromNative(text));
}

void RunController::showRunMessage(const std::string& text) { emit messageRequested(fromNative(text)); }

void RunController::endOfRun() {
    converting_ = false;
    emit fileLoopEnded();
}

void RunController::showFileOutcome(const FileReport& report) { emit fileFinished(report); }

std::int64_t RunController::writerWindow() { return window_.handle ? window_.handle() : 0; }

}  // namespace quillmark
