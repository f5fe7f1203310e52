/*
 * The pool's side starts the worker programs, each joined to it by two pipes, sends each the run's
 * list and then answers requests and takes in messages line by line in one thread. An entry moves
 * from the claim order into a worker's unfinished set and from there to its final report, so
 * whatever is still in a set once the pipes are done belongs to a worker that ended early. The
 * worker's side wraps its two descriptors in a conversion host and run services, so that the
 * ordinary conversion worker runs against the pool. Its requests and answers alternate strictly,
 * since an answer carries no name of its request.
 */
#include "batch/worker_pool.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "batch/claim_order.h"
#include "batch/worker_messages.h"
#include "platform/descriptor_io.h"
#include "platform/process_runner.h"
#include "platform/program_directory.h"

namespace quillmark {
namespace {

// ---- The pool's side ------------------------------------------------------------------------

// While the pool runs, a worker that has gone makes a write to it fail with EPIPE instead of
// ending the whole program (the desktop program) with SIGPIPE: the signal is blocked in the pool's
// thread, and one it raised is taken back before the thread's mask is restored.
class BrokenPipesAreErrors {
public:
    BrokenPipesAreErrors() {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, &saved_);
    }
    ~BrokenPipesAreErrors() {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        // A zero timeout makes sigtimedwait a poll: it takes a pending SIGPIPE or fails at once,
        // which ends the loop. Restoring the mask first would deliver the pending signal and end
        // the program.
        const timespec none{0, 0};
        while (sigtimedwait(&pipe, nullptr, &none) == SIGPIPE) {
        }
        pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }
    BrokenPipesAreErrors(const BrokenPipesAreErrors&) = delete;
    BrokenPipesAreErrors& operator=(const BrokenPipesAreErrors&) = delete;

private:
    sigset_t saved_{};
};

struct PoolWorker {
    ChildProcess process;
    int requests = -1;  // what the worker writes; -1 once it is closed
    int answers = -1;   // what the pool writes to it
    std::unique_ptr<LineReader> reader;
    // Filled when a claim is answered and emptied by the Finished message. It also decides which
    // entries this worker may report on.
    std::set<std::size_t> unfinished;  // entries handed to it without an outcome yet
    std::optional<int> exitCode;
};

void closeDescriptor(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Codes above 128 are read as 128 plus a signal number: 137 gives 137 - 128 = 9, "it was killed by
// signal 9 (Killed)", while 2 gives "it exited with status 2".
std::string exitDescription(std::optional<int> code) {
    if (!code) return "it ended";
    if (*code > 128) {
        const int signalNumber = *code - 128;
        return "it was killed by signal " + std::to_string(signalNumber) + " (" + strsignal(signalNumber) + ")";
    }
    return "it exited with status " + std::to_string(*code);
}

class Pool {
public:
    Pool(ConversionRun& run, const WorkerPoolOptions& options) : run_(run), options_(options) {}

    int operator()();

private:
    bool start(std::string& error);
    void handle(PoolWorker& worker, const std::string& line);
    // A failed write closes only the answers. The requests stay open, so outcomes the worker wrote
    // before it went can still be read.
    void answer(PoolWorker& worker, const std::string& line) {
        if (!writeAll(worker.answers, line)) closeDescriptor(worker.answers);
    }
    // An entry's outcome is final.
    void record(std::size_t entry, const FileReport& report);
    void showOverallProgress();

    ConversionRun& run_;
    const WorkerPoolOptions& options_;
    std::vector<std::unique_ptr<PoolWorker>> workers_;
    std::vector<std::size_t> claimOrder_;  // the entries in the order the workers take them
    // An index into claimOrder_, not into the run's list. It only grows, so no entry is handed out
    // twice, not even after the worker holding it has died.
    std::size_t nextClaim_ = 0;
    // Set by the request of a single worker, it ends the claims of all of them.
    bool claimsEnded_ = false;
    // One flag per list entry, which lets the closing passes fill in the missing outcomes without
    // recording an entry twice.
    std::vector<bool> reported_;
    int finished_ = 0;
    // Ordered by list index, so its first element is the earliest file in progress, the one the
    // page bar follows.
    std::set<std::size_t> converting_;  // entries whose pages are being converted now
    bool officePhaseRan_ = false;
};

// A failure part way counts only while no worker is running. If the third of four workers cannot
// be started, the function returns true and the run goes on with two; error matters to the caller
// only on false.
bool Pool::start(std::string& error) {
    std::vector<std::string> command = options_.workerCommand;
    if (command.empty()) command = {joinPath(programDirectory(), "quillmark-cli"), "worker"};
    const std::string runLines = encodeRunLines(run_.conversionList, run_.services.rtfIsOutput);
    for (int w = 0; w < options_.workers; ++w) {
        int toWorker[2];
        int fromWorker[2];
        // Close-on-exec keeps these ends out of the workers started later. A later worker that
        // inherited the writing end of an earlier one's input would keep that input open after the
        // pool closed it, and the earlier worker would never see its end.
        if (pipe2(toWorker, O_CLOEXEC) != 0) {
            error = std::strerror(errno);
            return !workers_.empty();
        }
        if (pipe2(fromWorker, O_CLOEXEC) != 0) {
            error = std::strerror(errno);
            ::close(toWorker[0]);
            ::close(toWorker[1]);
            return !workers_.empty();
        }
        auto worker = std::make_unique<PoolWorker>();
        ProcessOptions processOptions;
        processOptions.inputDescriptor = toWorker[0];
        processOptions.outputDescriptor = fromWorker[1];
        // The pool gives up its copies of the worker's two ends whether or not the start
        // succeeded. With the writing end still open here, reading would not come to an end of
        // file when the worker exits.
        const bool started = worker->process.start(command, processOptions);
        ::close(toWorker[0]);
        ::close(fromWorker[1]);
        if (!started) {
            error = worker->process.errorText();
            ::close(toWorker[1]);
            ::close(fromWorker[0]);
            return !workers_.empty();
        }
        worker->answers = toWorker[1];
        worker->requests = fromWorker[0];
        worker->reader = std::make_unique<LineReader>(worker->requests);
        // A worker that has gone already fails its share at the first request, not here.
        answer(*worker, runLines);
        workers_.push_back(std::move(worker));
    }
    return true;
}

// Takes a report from a worker or one made up by the pool. Row and path are always filled in from
// the list, because a Finished message does not carry them. Leaving converting_ lets the page bar
// pass to the next earliest file. Must be called once per entry, or finished_ would exceed the
// list's length.
void Pool::record(std::size_t entry, const FileReport& report) {
    run_.reports[entry] = report;
    run_.reports[entry].row = run_.conversionList[entry].row;
    run_.reports[entry].path = run_.conversionList[entry].path;
    reported_[entry] = true;
    converting_.erase(entry);
    ++finished_;
    const FileReport& final = run_.reports[entry];
    // Files are added as their outcomes arrive, so with several workers this order can differ from
    // the list's.
    if (final.result == FileResult::Converted) run_.producedFiles.push_back(final.outputPath);
    if (final.result == FileResult::OfficeFailed) officePhaseRan_ = true;
    if (run_.services.fileFinished) run_.services.fileFinished(final);
    run_.host.showFileOutcome(final);
    showOverallProgress();
}

void Pool::showOverallProgress() {
    const int count = static_cast<int>(run_.conversionList.size());
    // Rounds down: 2 of 3 files give 200 / 3 = 66. The count is never zero here, because an empty
    // list returns before any progress is shown.
    const int position = finished_ * 100 / count;
    run_.host.showFileProgress(position, std::to_string(finished_) + " of " + std::to_string(count) +
                                             " files done, " + std::to_string(workers_.size()) + " worker processes");
}

// A line is tried as a request first and as a message second. One that is neither is dropped
// without an answer.
void Pool::handle(PoolWorker& worker, const std::string& line) {
    if (std::optional<WorkerRequest> request = decodeWorkerRequest(line)) {
        switch (request->kind) {
        case WorkerRequest::Kind::Claim: {
            std::optional<std::size_t> entry;
            // After a stop, after EndClaims or at the end of the order, the entry stays empty but
            // is still sent, because the worker is blocked waiting for a line. A claimed entry
            // goes into unfinished before the answer is written, so it is accounted for even if
            // that write fails.
            if (!claimsEnded_ && !run_.stopEvent.isSet() && nextClaim_ < claimOrder_.size()) {
                entry = claimOrder_[nextClaim_++];
                worker.unfinished.insert(*entry);
            }
            answer(worker, encodeClaimAnswer(entry));
            return;
        }
        // Entries already handed out still run to their outcome. An answer here would be taken by
        // the worker as the answer to its next request.
        case WorkerRequest::Kind::EndClaims: claimsEnded_ = true; return;
        case WorkerRequest::Kind::Settings: answer(worker, encodeSettingsAnswer(run_.host.currentSettings())); return;
        case WorkerRequest::Kind::Passwords:
            answer(worker, encodePasswordsAnswer(run_.host.rowPasswords(request->row)));
            return;
        case WorkerRequest::Kind::RunMessage:
            // This runs in the pool's only thread, so the requests of the other workers wait until
            // the host returns.
            run_.host.showRunMessage(request->text);
            answer(worker, kShownAnswer);
            return;
        }
    }
    std::optional<WorkerMessage> message = decodeWorkerMessage(line);
    // A worker can report only on entries it holds. A second Finished for the same entry is
    // dropped here, because the first removed it from unfinished; that keeps finished_ and the
    // reports from being counted twice.
    if (!message || message->entry >= run_.conversionList.size() || !worker.unfinished.count(message->entry)) return;
    const std::size_t entry = message->entry;
    const ConversionEntry& listed = run_.conversionList[entry];
    switch (message->kind) {
    // Nothing to do: the pool noted the claim itself when it answered the request.
    case WorkerMessage::Kind::Claimed: break;
    case WorkerMessage::Kind::Started:
        converting_.insert(entry);
        // Kept in the run's report at once, so that an entry whose worker dies later still shows
        // its page count.
        run_.reports[entry].pageCount = message->pageCount;
        if (run_.services.fileStarted) run_.services.fileStarted(listed.path, message->pageCount);
        break;
    case WorkerMessage::Kind::PageProgress:
        // One page bar: it follows the earliest file of the list being converted.
        if (!converting_.empty() && *converting_.begin() == entry) {
            run_.host.showPageProgress(message->pageCount, message->text);
        }
        break;
    case WorkerMessage::Kind::Finished: {
        worker.unfinished.erase(entry);
        record(entry, message->report);
        break;
    }
    }
}

int Pool::operator()() {
    run_.producedFiles.clear();
    run_.reports.assign(run_.conversionList.size(), FileReport{});
    reported_.assign(run_.conversionList.size(), false);
    for (std::size_t i = 0; i < run_.conversionList.size(); ++i) {
        run_.reports[i].path = run_.conversionList[i].path;
        run_.reports[i].row = run_.conversionList[i].row;
        // The result that stands for entries nobody claims. The closing pass adds only a reason to
        // it, unless the run was stopped.
        run_.reports[i].result = FileResult::NotReached;
    }
    if (run_.conversionList.empty()) {
        // No worker is started for an empty list, and the progress calculation, which divides by
        // its length, is never reached.
        run_.host.endOfRun();
        return 0;
    }

    claimOrder_ = claimOrder(run_.conversionList);
    std::string startError;
    if (!start(startError)) {
        // With no worker at all, each entry still gets an outcome through record(), so the host
        // and the services hear of each file as in any other run.
        for (std::size_t i = 0; i < run_.conversionList.size(); ++i) {
            FileReport report = run_.reports[i];
            report.result = FileResult::WriterFailed;
            report.reason = "no worker process could be started: " + startError;
            record(i, report);
        }
        showRunEnd(run_, false);
        return 0;
    }
    showOverallProgress();

    std::vector<WorkerPipe> pipes;
    for (auto& owned : workers_) {
        PoolWorker* worker = owned.get();
        // The descriptor is passed by address, so the -1 that closing stores is visible through
        // the pipe entry as well.
        pipes.push_back({&worker->requests, worker->reader.get(),
                         [this, worker](const std::string& line) { handle(*worker, line); },
                         [worker] {
                             closeDescriptor(worker->requests);
                             // Closing the answers gives a worker still waiting in ask() an end of
                             // file, so it stops; otherwise the wait() further down could block on
                             // it.
                             closeDescriptor(worker->answers);
                         },
                         [worker] {
                             // A process id that has already been waited for may belong to another
                             // process, so the signal goes only to one still running.
                             if (worker->process.running()) kill(worker->process.pid(), SIGTERM);
                         }});
    }
    readWorkerPipes(pipes, run_.stopEvent);

    // Read once, so that all entries left over are judged alike even if the event is set during
    // the closing passes.
    const bool stopped = run_.stopEvent.isSet();
    for (auto& worker : workers_) {
        worker->exitCode = worker->process.wait();
        // What a worker that died had in hand fails alone, with the reason.
        for (std::size_t entry : worker->unfinished) {
            if (reported_[entry]) continue;
            FileReport report = run_.reports[entry];
            markUnreported(report, stopped, exitDescription(worker->exitCode));
            record(entry, report);
        }
        worker->unfinished.clear();
    }
    // What remains was never handed to a worker: the claims ended, the run was stopped, or the
    // workers died before asking for it.
    for (std::size_t i = 0; i < run_.conversionList.size(); ++i) {
        if (reported_[i]) continue;
        FileReport report = run_.reports[i];
        if (stopped) {
            report.result = FileResult::Stopped;
            report.reason = "the run was stopped before it";
        } else {
            report.reason = "not reached: the run ended before it";
        }
        record(i, report);
    }
    if (!stopped) showRunEnd(run_, officePhaseRan_);
    return 0;
}

// ---- The worker's side ----------------------------------------------------------------------

// The host a pool worker sees: what needs an answer is asked of the pool; its page progress goes
// to the pool as messages about the entry in hand; the rest is the pool's to show.
class PoolWorkerHost final : public ConversionHost {
public:
    PoolWorkerHost(int output, LineReader& answers, ManualResetEvent& stopEvent)
        : output_(output), answers_(answers), stopEvent_(stopEvent) {}

    // Empty between two claims; page progress and start messages sent then are dropped rather than
    // put down to the previous file.
    void setCurrentEntry(std::optional<std::size_t> entry) { current_ = entry; }
    std::optional<std::size_t> currentEntry() const { return current_; }

    // Sends a line; a pool that is gone stops the worker.
    void send(const std::string& line) {
        if (!writeAll(output_, line)) stopEvent_.set();
    }
    // Asks and waits for the answer; nothing when the pool is gone (the worker stops).
    std::optional<std::string> ask(const WorkerRequest& request) {
        // The next line on the input is taken as the answer. This holds because the pool, once it
        // has sent the list, writes only in reply to a request.
        send(encodeWorkerRequest(request));
        std::optional<std::string> line = answers_.next();
        if (!line) stopEvent_.set();
        return line;
    }

    RowPasswords rowPasswords(int row) override {
        std::optional<std::string> line = ask({WorkerRequest::Kind::Passwords, row, {}});
        std::optional<RowPasswords> passwords = line ? decodePasswordsAnswer(*line) : std::nullopt;
        // A line that cannot be decoded is lost(), while no line at all means the pool has gone.
        // Either way the caller gets empty passwords, with the stop event already set.
        if (line && !passwords) lost();
        return passwords.value_or(RowPasswords{});
    }
    ConvertSettings currentSettings() override {
        std::optional<std::string> line = ask({WorkerRequest::Kind::Settings, 0, {}});
        std::optional<ConvertSettings> settings = line ? decodeSettingsAnswer(*line) : std::nullopt;
        if (settings) last_ = *settings;
        if (line && !settings) lost();
        // Without a usable answer the caller gets the settings last received, or the defaults
        // before the first.
        return last_;
    }
    void showRunMessage(const std::string& text) override {
        std::optional<std::string> line = ask({WorkerRequest::Kind::RunMessage, 0, text});
        // The reader hands over lines without their line feed, so it is put back before comparing
        // with kShownAnswer, which ends in one.
        if (line && *line + "\n" != kShownAnswer) lost();
    }
    void showPageProgress(int position, const std::string& text) override {
        if (current_) send(encodeWorkerMessage({WorkerMessage::Kind::PageProgress, *current_, position, text, {}}));
    }
    void showFileProgress(int, const std::string&) override {}
    void endOfRun() override {}
    std::int64_t writerWindow() override { return 0; }

    // An answer that is not one: the pool and this worker do not speak the same lines.
    void lost() {
        // The flag makes the process exit with 2. A pool that has merely gone sets only the stop
        // event, and the status stays 0.
        protocolLost_ = true;
        stopEvent_.set();
    }
    bool protocolLost() const { return protocolLost_; }

private:
    int output_;
    LineReader& answers_;
    ManualResetEvent& stopEvent_;
    std::optional<std::size_t> current_;
    ConvertSettings last_;
    bool protocolLost_ = false;
};

}  // namespace

int conversionWorkerPool(ConversionRun& run, const WorkerPoolOptions& options) {
    // Set up before the pool exists and undone after it is destroyed, so that each write to a
    // worker falls within it.
    BrokenPipesAreErrors pipes;
    return Pool(run, options)();
}

// The system ties the death signal to the thread that started the worker, not to the whole parent
// process. The pool's thread waits for its workers before it returns, so a normal run does not
// trigger it.
int serveAsPoolWorker(int input, int output, ManualResetEvent& stopEvent) {
    // A worker never outlives the program that started it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    LineReader reader(input);
    std::optional<std::string> headerLine = reader.next();
    std::optional<std::pair<std::size_t, bool>> header = headerLine ? decodeRunHeader(*headerLine) : std::nullopt;
    if (!header) return 2;
    std::vector<ConversionEntry> entries;
    // Exactly the announced number of lines is read, because what follows on the same input is
    // answers. A list that breaks off or holds an unreadable entry ends the worker with 2 before
    // anything is converted.
    for (std::size_t i = 0; i < header->first; ++i) {
        std::optional<std::string> line = reader.next();
        std::optional<ConversionEntry> entry = line ? decodeRunEntry(*line) : std::nullopt;
        if (!entry) return 2;
        entries.push_back(*entry);
    }

    PoolWorkerHost host(output, reader, stopEvent);
    ConversionRun run{host, std::move(entries), stopEvent, {}, {}, {}};
    run.services.rtfIsOutput = header->second;
    // The pool opens the results once the whole run has ended.
    run.services.shellOpen = [](const std::string&) {};
    run.services.shellExplore = [](const std::string&) {};
    run.services.claimEntry = [&]() -> std::optional<std::size_t> {
        host.setCurrentEntry(std::nullopt);
        std::optional<std::string> line = host.ask({WorkerRequest::Kind::Claim, 0, {}});
        if (!line) return std::nullopt;
        std::optional<std::optional<std::size_t>> claimed = decodeClaimAnswer(*line);
        // The outer optional is empty for an unreadable line, the inner one when no entry is left,
        // which is a normal end. An index beyond the list counts as unreadable too, since it would
        // be used to index the list.
        if (!claimed || (*claimed && **claimed >= run.conversionList.size())) {
            host.lost();
            return std::nullopt;
        }
        host.setCurrentEntry(*claimed);
        return *claimed;
    };
    run.services.endClaims = [&] { host.send(encodeWorkerRequest({WorkerRequest::Kind::EndClaims, 0, {}})); };
    run.services.fileStarted = [&](const std::string&, int pageCount) {
        if (host.currentEntry()) {
            host.send(encodeWorkerMessage({WorkerMessage::Kind::Started, *host.currentEntry(), pageCount, {}, {}}));
        }
    };
    // Outcomes name the entry by its index in the list; the rows of a run are its own.
    std::map<int, std::size_t> entryOfRow;
    for (std::size_t i = 0; i < run.conversionList.size(); ++i) entryOfRow.emplace(run.conversionList[i].row, i);
    // The entry is found by the report's row, not taken from currentEntry(), so an outcome is
    // assigned correctly even when another entry, or none, is in hand.
    run.services.fileFinished = [&](const FileReport& report) {
        auto found = entryOfRow.find(report.row);
        if (found != entryOfRow.end()) {
            host.send(encodeWorkerMessage({WorkerMessage::Kind::Finished, found->second, 0, {}, report}));
        }
    };
    // The services above capture locals by reference, so they may be used only until this call
    // returns.
    conversionWorker(run);
    return host.protocolLost() ? 2 : 0;
}

}  // namespace quillmark
