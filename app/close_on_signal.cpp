#include "app/close_on_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QWidget>

namespace quillmark {

namespace {

// A dialog that refuses to close (none does today) must not hold the program in a loop.
constexpr int kMostDialogs = 16;

}  // namespace

CloseOnSignal::CloseOnSignal(QObject* parent) : QObject(parent) {
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    writeEnd_ = pipe_[1];
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (read(pipe_[0], bytes, sizeof bytes) > 0) {
        }
        ending_ = true;
        closeWindows();
    });
    QCoreApplication::instance()->installEventFilter(this);
    struct sigaction action {};
    action.sa_handler = &CloseOnSignal::onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, &savedTerm_);
    sigaction(SIGHUP, &action, &savedHangUp_);
    sigaction(SIGINT, &action, &savedInterrupt_);
}

CloseOnSignal::~CloseOnSignal() {
    if (pipe_[0] < 0) return;
    sigaction(SIGTERM, &savedTerm_, nullptr);
    sigaction(SIGHUP, &savedHangUp_, nullptr);
    sigaction(SIGINT, &savedInterrupt_, nullptr);
    writeEnd_ = -1;
    delete notifier_;
    close(pipe_[0]);
    close(pipe_[1]);
}

void CloseOnSignal::onSignal(int signalNumber) {
    const char byte = static_cast<char>(signalNumber);
    if (writeEnd_ >= 0) (void)!write(writeEnd_, &byte, 1);
}

bool CloseOnSignal::eventFilter(QObject* watched, QEvent* event) {
    if (ending_ && event->type() == QEvent::Show && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow()) {
        QMetaObject::invokeMethod(this, &CloseOnSignal::closeWindows, Qt::QueuedConnection);
    }
    return false;
}

void CloseOnSignal::closeWindows() {
    // Dialogs first: each runs a loop of its own that must end before the program's can.
    for (int i = 0; i < kMostDialogs; ++i) {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) break;
        dialog->close();
    }
    // The main window may put the close off until a running conversion has stopped; it closes
    // itself then, and the program ends.
    bool windowKept = false;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !window->close()) windowKept = true;
    }
    // Every window closed: every event loop ends now, also that of a dialog about to open when the
    // signal came (the tip of the day at start-up), which would otherwise hold the program.
    if (!windowKept) QCoreApplication::exit(0);
}

}  // namespace quillmark
