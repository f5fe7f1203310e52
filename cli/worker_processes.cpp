/*
 * Converts a list of files in several forked processes and gathers one report per entry. The
 * workers coordinate through a claim counter in shared memory, and each tells the parent over its
 * own pipe what it claimed, started and finished. The parent reads the pipes, then waits for the
 * workers and settles the entries a worker claimed but did not finish. Order matters: the thread
 * check and the shared mapping come before the first fork, and the workersForked callback comes
 * after the last.
 */
#include "cli/worker_processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "batch/claim_order.h"
#include "batch/worker_messages.h"
#include "platform/descriptor_io.h"

namespace quillmark::cli {
namespace {

// The claim counter the workers share, in memory mapped into every one of them.
struct SharedClaims {
    // A position in the claim order, not an entry; it may run past the end once the list is used
    // up.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> ended{false};
};
// An atomic built on a lock may keep that lock in each process's own memory, where it would not
// hold off the others.
static_assert(std::atomic<std::size_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the claim counter must work between processes");

// A message to the parent. A write fails only when the parent is gone, and then the worker is
// being stopped anyway.
void tellParent(int fd, const std::string& message) { writeAll(fd, message); }

[[noreturn]] void workerProcess(const WorkerProcessRun& run, const std::vector<std::size_t>& order, SharedClaims& claims,
                                int messageFd, pid_t parent) {
    // A worker never outlives the run: when the parent dies, it is stopped like on Ctrl+C.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have died between the fork and the prctl call, and then no death signal would
    // come; a changed parent id shows it.
    if (getppid() != parent) _exit(1);
    std::optional<std::size_t> current;
    ConversionServices services;
    services.claimEntry = [&]() -> std::optional<std::size_t> {
        // Once the list is used up, what the worker shows is no longer about one file.
        current.reset();
        if (claims.ended.load()) return std::nullopt;
        // Each worker draws a different number without a lock. With the order {2, 0, 1}, the first
        // claim takes entry 2, and a fourth draws 3 and gets nothing.
        const std::size_t claim = claims.next.fetch_add(1);
        if (claim >= order.size()) return std::nullopt;
        const std::size_t index = order[claim];
        current = index;
        // Sent before the conversion starts, so the parent knows what the worker had in hand if it
        // dies.
        tellParent(messageFd, encodeWorkerMessage({WorkerMessage::Kind::Claimed, index, 0, {}, {}}));
        return index;
    };
    // The flag is shared, so one worker's call keeps all of them from claiming more.
    services.endClaims = [&] { claims.ended.store(true); };
    services.fileStarted = [&](const std::string&, int pageCount) {
        if (current) tellParent(messageFd, encodeWorkerMessage({WorkerMessage::Kind::Started, *current, pageCount, {}, {}}));
    };
    services.fileFinished = [&](const FileReport& report) {
        // The entry is worked out from the 1-based row (row 3 is entry 2), so rows must follow the
        // list's positions. A report without a row fits no entry and is not sent.
        if (report.row < 1) return;
        tellParent(messageFd, encodeWorkerMessage({WorkerMessage::Kind::Finished, static_cast<std::size_t>(report.row - 1),
                                                 0, {}, report}));
    };
    run.runWorker(services, [&](int position, const std::string& text) {
        if (current) {
            WorkerMessage message{WorkerMessage::Kind::PageProgress, *current, position, text, {}};
            tellParent(messageFd, encodeWorkerMessage(message));
        }
    });
    ::close(messageFd);
    // _exit does not flush stdio buffers, so it is done by hand.
    std::fflush(stderr);
    // The parent's state (its open files, Poppler's globals) is the parent's to tear down.
    _exit(0);
}

struct Worker {
    pid_t pid = -1;
    int fd = -1;  // read end of its messages; -1 once it is closed
    LineReader messages;
    std::set<std::size_t> unfinished;  // claimed entries without an outcome yet
};

std::string exitDescription(int status) {
    if (WIFSIGNALED(status)) return std::string("it was killed by signal ") + std::to_string(WTERMSIG(status)) +
                                    " (" + strsignal(WTERMSIG(status)) + ")";
    if (WIFEXITED(status)) return "it exited with status " + std::to_string(WEXITSTATUS(status));
    return "it ended";
}

// Threads of this process, from /proc; 0 when that cannot be read.
std::size_t threadsRunning() {
    std::error_code error;
    std::size_t count = 0;
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
         it.increment(error)) {
        ++count;
    }
    return error ? 0 : count;
}

}  // namespace

std::vector<FileReport> convertInWorkerProcesses(const WorkerProcessRun& run) {
    std::vector<FileReport> reports(run.entries.size());
    std::vector<bool> reported(run.entries.size(), false);
    for (std::size_t i = 0; i < run.entries.size(); ++i) {
        reports[i].path = run.entries[i].path;
        reports[i].row = run.entries[i].row;
        reports[i].result = FileResult::NotReached;
    }

    // A count of 0, when /proc cannot be read, lets the run go ahead. On this early return, as on
    // the next one, fileFinished is not called; the caller learns of the failures from the
    // returned reports alone.
    if (threadsRunning() > 1) {
        for (FileReport& report : reports) {
            report.result = FileResult::WriterFailed;
            report.reason = "no worker process was started: the program already runs other threads, which a worker "
                            "copied from it could wait for forever";
        }
        return reports;
    }
    // Shared, so that the processes forked below count on the same memory; with a private mapping
    // each worker would have its own counter and convert the whole list.
    void* mapped = mmap(nullptr, sizeof(SharedClaims), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        for (FileReport& report : reports) {
            report.result = FileResult::WriterFailed;
            report.reason = std::string("no worker process could be set up: ") + std::strerror(errno);
        }
        return reports;
    }
    auto* claims = new (mapped) SharedClaims;
    // Made before the forks, so a claim number means the same entry in every worker.
    const std::vector<std::size_t> order = claimOrder(run.entries);

    // Nothing buffered may be written twice by the copies.
    std::fflush(stdout);
    std::fflush(stderr);
    std::vector<Worker> workers;
    const pid_t parent = getpid();
    std::string startError;
    for (int w = 0; w < run.workers; ++w) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            // A failed pipe or fork does not end the run: the workers already started draw from
            // the whole list, and this text is used only when there are none.
            startError = std::strerror(errno);
            break;
        }
        pid_t pid = fork();
        if (pid == 0) {
            ::close(fds[0]);
            // These are the read ends of earlier workers' pipes. Their write ends were closed in
            // the parent before this fork, so no later worker can hold an earlier one's pipe open
            // and delay its end of file.
            for (const Worker& other : workers) ::close(other.fd);
            workerProcess(run, order, *claims, fds[1], parent);
        }
        ::close(fds[1]);
        if (pid < 0) {
            startError = std::strerror(errno);
            ::close(fds[0]);
            break;
        }
        workers.push_back({pid, fds[0], LineReader(fds[0]), {}});
    }
    if (run.workersForked) run.workersForked();

    auto handle = [&](Worker& worker, const std::string& line) {
        std::optional<WorkerMessage> message = decodeWorkerMessage(line);
        // The entry is used as an index below, so one outside the list is dropped like an
        // unreadable line.
        if (!message || message->entry >= run.entries.size()) return;
        const std::size_t entry = message->entry;
        switch (message->kind) {
        case WorkerMessage::Kind::Claimed: worker.unfinished.insert(entry); break;
        case WorkerMessage::Kind::Started:
            reports[entry].pageCount = message->pageCount;
            if (run.fileStarted) run.fileStarted(run.entries[entry], message->pageCount);
            break;
        case WorkerMessage::Kind::PageProgress:
            if (run.pageProgress) run.pageProgress(run.entries[entry], message->pageCount, message->text);
            break;
        case WorkerMessage::Kind::Finished: {
            FileReport report = message->report;
            report.path = run.entries[entry].path;
            report.row = run.entries[entry].row;
            reports[entry] = report;
            reported[entry] = true;
            // What is still in the set when the worker has ended is what it left undone.
            worker.unfinished.erase(entry);
            if (run.fileFinished) run.fileFinished(report);
            break;
        }
        }
    };

    std::vector<WorkerPipe> pipes;
    for (Worker& worker : workers) {
        // The callbacks keep pointers into workers, so that vector must not grow or move from here
        // on.
        Worker* each = &worker;
        pipes.push_back({&each->fd, &each->messages, [&handle, each](const std::string& line) { handle(*each, line); },
                         [each] {
                             ::close(each->fd);
                             each->fd = -1;
                         },
                         [each] { kill(each->pid, SIGTERM); }});
    }
    readWorkerPipes(pipes, run.stopEvent);

    // Read once, so all leftover entries are judged alike even if a stop is requested during the
    // waits.
    const bool stopped = run.stopEvent.isSet();
    for (Worker& worker : workers) {
        int status = 0;
        // A signal can interrupt the wait; giving up then would lose the exit status that the
        // reasons below need.
        while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
        }
        // What a worker that died had in hand fails alone, with the reason.
        for (std::size_t entry : worker.unfinished) {
            if (reported[entry]) continue;
            FileReport& report = reports[entry];
            markUnreported(report, stopped, exitDescription(status));
            reported[entry] = true;
            if (run.fileFinished) run.fileFinished(report);
        }
    }
    munmap(mapped, sizeof(SharedClaims));

    // Left here are entries for which neither a claim nor an outcome came in. In the last case the
    // result stays NotReached, as set at the start, and only the reason is added.
    for (std::size_t i = 0; i < reports.size(); ++i) {
        if (reported[i]) continue;
        FileReport& report = reports[i];
        if (workers.empty()) {
            report.result = FileResult::WriterFailed;
            report.reason = "no worker process could be started: " + startError;
        } else if (stopped) {
            report.result = FileResult::Stopped;
            report.reason = "the run was stopped before it";
        } else {
            report.reason = "not reached: the run ended before it";
        }
        if (run.fileFinished) run.fileFinished(report);
    }
    return reports;
}

}  // namespace quillmark::cli
