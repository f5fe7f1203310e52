#pragma once
// The desktop program ends as File > Exit ends it when the system asks it to (SIGTERM at log-out
// or from a service manager, SIGHUP when its terminal goes, Ctrl+C in it): open dialogs are closed,
// then the windows, so a run stops cleanly, the tips remember their place and the settings are
// saved. Without this the process would die at once and lose the session's settings.
//
// The handler only writes into a pipe (all it may do safely); the event loop reads the other end.
// Signals that come before the loop runs are acted on as soon as it does. Once the program is
// ending, a window that opens afterwards (the tip of the day, queued at start-up) is closed as it
// shows, so nothing holds the program open.

#include <QObject>
#include <signal.h>

class QSocketNotifier;

namespace quillmark {

class CloseOnSignal : public QObject {
    Q_OBJECT
public:
    explicit CloseOnSignal(QObject* parent = nullptr);
    ~CloseOnSignal() override;
    CloseOnSignal(const CloseOnSignal&) = delete;
    CloseOnSignal& operator=(const CloseOnSignal&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void onSignal(int signalNumber);
    void closeWindows();

    bool ending_ = false;
    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    static inline volatile sig_atomic_t writeEnd_ = -1;
    struct sigaction savedTerm_ {};
    struct sigaction savedHangUp_ {};
    struct sigaction savedInterrupt_ {};
};

}  // namespace quillmark
