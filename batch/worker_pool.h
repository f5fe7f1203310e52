#pragma once
// A run spread over worker processes started as programs, for a shell whose own process must not
// fork (the desktop program: a fork of a process with a window and several threads is not safe).
// Each worker is `quillmark-cli worker`, speaking the lines of batch/worker_messages.h on its
// standard input and output: it receives the run's list, claims the next unconverted entry from
// the pool, asks for the settings and a row's passwords as it needs them (they never appear on a
// command line), reports its progress and each outcome, and finishes the documents it produced with
// an office instance of its own. A process per worker keeps the memory of every file bounded by
// its own pages and lets a file that brings Poppler down fail alone.
//
// The pool answers the workers from the thread that runs it, which calls the run's host as the
// conversion worker does; a stop is passed on to every worker as SIGTERM, and a worker whose
// parent dies is stopped by the system the same way.

#include <string>
#include <vector>

#include "batch/conversion_worker.h"
#include "platform/manual_reset_event.h"

namespace quillmark {

struct WorkerPoolOptions {
    int workers = 2;
    // The program and arguments that start one worker; empty: quillmark-cli worker from the
    // program directory.
    std::vector<std::string> workerCommand;
};

// Converts the run's list in worker processes and fills run.reports (one per entry, in list order)
// and run.producedFiles, telling the host what conversionWorker tells it. Entries no worker reached
// are NotReached (or Stopped after a stop); an entry a worker had in hand when it died fails alone,
// with the reason. Returns 0 on every path.
int conversionWorkerPool(ConversionRun& run, const WorkerPoolOptions& options);

// The worker's side: reads the run from `input`, converts the entries the pool hands it and
// reports on `output`, until the pool has none left or the stop event is set. Returns the
// process's exit status: 0, or 2 when the pool's lines cannot be read.
int serveAsPoolWorker(int input, int output, ManualResetEvent& stopEvent);

}  // namespace quillmark
