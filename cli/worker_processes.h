#pragma once
// A run spread over several worker processes on this machine (--jobs N). Each worker is a fork of
// this program that converts entries of the one list, one at a time, claiming the next unclaimed
// entry from a counter they share (largest file first, batch/claim_order.h), and finishes the
// documents it produced with an office instance of its own (each takes its own office profile).
// A process per worker keeps the memory of every file bounded by its own pages and lets a file
// that brings Poppler down fail alone. Workers tell the parent what they claimed, opened and
// finished through a pipe each (batch/worker_messages.h).
//
// Ctrl+C reaches the parent only (workers ignore it); the parent passes a stop on to every worker
// as SIGTERM, and a worker whose parent dies is sent SIGTERM by the system, so a stop always
// stops everything and leaves nothing half-made.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "batch/conversion_host.h"
#include "batch/conversion_worker.h"
#include "batch/file_report.h"
#include "platform/manual_reset_event.h"

namespace quillmark::cli {

struct WorkerProcessRun {
    int workers = 2;
    std::vector<ConversionEntry> entries;  // entry i has row i + 1
    ManualResetEvent& stopEvent;           // set in the parent by its signal handler
    // Runs in each worker process: sets up its host and the rest of the services, and runs the
    // conversion worker with the services it is given (the claim and report hooks are set); its
    // host passes its page progress to pageProgress.
    std::function<void(ConversionServices services,
                       const std::function<void(int position, const std::string& text)>& pageProgress)>
        runWorker;
    // Told in the parent as the workers report (any may be empty).
    std::function<void(const ConversionEntry& entry, int pageCount)> fileStarted;
    std::function<void(const ConversionEntry& entry, int position, const std::string& text)> pageProgress;
    std::function<void(const FileReport& report)> fileFinished;
    // Called in the parent once every worker is forked (may be empty). The parent starts its
    // threads here and never before: a fork copies the calling thread alone, and a lock another
    // thread held at that moment stays locked in the copy, which then hangs at its first use.
    std::function<void()> workersForked;
};

// Runs the workers until every one has ended and returns one report per entry, in list order:
// entries no worker reached are NotReached (or Stopped after a stop), entries a worker claimed but
// did not finish because it died are WriterFailed with the reason. Called while the process runs
// more than one thread, it forks nothing and fails every entry with the reason.
std::vector<FileReport> convertInWorkerProcesses(const WorkerProcessRun& run);

}  // namespace quillmark::cli
