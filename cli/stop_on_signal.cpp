/*
 * Carries a signal out of the handler, where few calls are allowed, to an ordinary thread through
 * a pipe. onSignal writes the signal's number; watch reads it, records the first one and sets the
 * stop event. A zero byte, which is no signal's number, is the destructor's order to the thread to
 * end.
 */
#include "cli/stop_on_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace quillmark::cli {

StopOnSignal::StopOnSignal(ManualResetEvent& stopEvent, Signals signals, Watch watching)
    : stopEvent_(stopEvent), signals_(signals) {
    // Without a pipe no handler is installed: signals keep the effect they had, and startWatching
    // and the destructor do nothing.
    if (pipe2(pipe_, O_CLOEXEC) != 0) return;
    installed_ = true;
    // Set before the handlers go in, because onSignal drops a signal while this is -1.
    writeEnd_ = pipe_[1];
    struct sigaction action {};
    action.sa_handler = &StopOnSignal::onSignal;
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    if (signals == Signals::InterruptAndTerminate) {
        sigaction(SIGINT, &action, &savedInt_);
    } else {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &savedInt_);
    }
    sigaction(SIGTERM, &action, &savedTerm_);
    if (watching == Watch::Now) startWatching();
}

void StopOnSignal::startWatching() {
    if (installed_ && !watcher_.joinable()) watcher_ = std::thread([this] { watch(); });
}

StopOnSignal::~StopOnSignal() {
    if (!installed_) return;
    // The old handlers return before the pipe closes, or a late signal could write to a descriptor
    // number already reused.
    sigaction(SIGINT, &savedInt_, nullptr);
    sigaction(SIGTERM, &savedTerm_, nullptr);
    if (watcher_.joinable()) {
        char done = 0;
        (void)!write(pipe_[1], &done, 1);
        watcher_.join();
    }
    writeEnd_ = -1;
    close(pipe_[0]);
    close(pipe_[1]);
}

void StopOnSignal::onSignal(int signalNumber) {
    char byte = static_cast<char>(signalNumber);
    if (writeEnd_ >= 0) (void)!write(writeEnd_, &byte, 1);
}

void StopOnSignal::watch() {
    char byte = 0;
    while (read(pipe_[0], &byte, 1) == 1) {
        if (byte == 0) return;
        if (received_ == 0) {
            // Recorded before the event is set, so a thread woken by it already finds the number.
            received_ = byte;
            stopEvent_.set();
            if (signals_ == Signals::TerminateOnly) continue;
            const std::string text = byte == SIGINT ? "\nStopping; nothing half-made is kept (Ctrl+C again ends at once)...\n"
                                                    : "\nStopping; nothing half-made is kept...\n";
            (void)!write(STDERR_FILENO, text.data(), text.size());
        }
    }
}

}  // namespace quillmark::cli
