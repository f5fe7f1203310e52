#pragma once
// Ctrl+C and SIGTERM become a stop request, which ends the page loop, the companion writer and the
// office phase at once. The handler only writes the signal number into a pipe (all it may do
// safely); a watcher thread sets the stop event. The handler is installed for one signal only: a
// second Ctrl+C ends the program at once (the office instance's watchdog ends the suite then, and
// the next run removes the working files left).

#include <signal.h>

#include <atomic>
#include <thread>

#include "platform/manual_reset_event.h"

namespace quillmark::cli {

class StopOnSignal {
public:
    // Which signals stop: a worker process of a parallel run leaves Ctrl+C to the program that
    // started it (which passes the stop on as SIGTERM), so the terminal's second Ctrl+C never
    // kills a worker in the middle of its clean-up; such a worker stops without a word, the program
    // that started it tells the user.
    enum class Signals { InterruptAndTerminate, TerminateOnly };
    // When the watcher thread starts. A program that forks its workers starts it only once they are
    // forked: a fork copies the calling thread alone, and a lock another thread held at that moment
    // (a thread starting up holds the allocator's for a while) stays locked in the copy for good.
    // Signals that come before the watcher starts wait in the pipe and are acted on then.
    enum class Watch { Now, Later };

    explicit StopOnSignal(ManualResetEvent& stopEvent, Signals signals = Signals::InterruptAndTerminate,
                          Watch watching = Watch::Now);
    ~StopOnSignal();
    StopOnSignal(const StopOnSignal&) = delete;
    StopOnSignal& operator=(const StopOnSignal&) = delete;

    // Starts the watcher of one made with Watch::Later (once; later calls do nothing).
    void startWatching();

    // The signal that asked for the stop, 0 when none came.
    int signalNumber() const { return received_; }

private:
    static void onSignal(int signalNumber);
    void watch();

    ManualResetEvent& stopEvent_;
    Signals signals_;
    int pipe_[2] = {-1, -1};
    bool installed_ = false;
    static inline volatile sig_atomic_t writeEnd_ = -1;
    std::atomic<int> received_{0};
    struct sigaction savedInt_ {};
    struct sigaction savedTerm_ {};
    std::thread watcher_;
};

}  // namespace quillmark::cli
