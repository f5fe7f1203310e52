/*
 * Carries a worker's host calls to the window's thread as queued Qt calls. Operations that need an
 * answer go through Channel::call, which sleeps until the answer is stored or detach() is called;
 * the others go through Channel::post and return at once. Queued lambdas hold their own reference
 * to the Channel, so it outlives this object while they are pending. The stop event is tested when
 * a progress report arrives on the window's thread, not when it is sent.
 */
#include "app/queued_conversion_host.h"

#include <atomic>
#include <optional>

namespace quillmark {

struct QueuedConversionHost::Channel {
    QPointer<QObject> context;
    ConversionHost* uiHost = nullptr;
    std::shared_ptr<const ManualResetEvent> stopEvent;
    std::atomic<bool> fileLoopEnded{false};

    std::mutex mutex;
    std::condition_variable answered;
    bool detached = false;

    // Runs work on the context's thread and waits for its answer; the fallback when detached.
    template <class Result, class Work>
    Result call(Work work, Result fallback, const std::shared_ptr<Channel>& self) {
        // Shared with the queued lambda because a detached caller may return first; the lambda can
        // then still write its answer without touching a dead stack frame.
        auto answer = std::make_shared<std::optional<Result>>();
        std::unique_lock lock(mutex);
        if (detached || !context) return fallback;
        // The lock is held from the detached check until wait releases it, so neither a detach nor
        // the answer can slip in unnoticed.
        QMetaObject::invokeMethod(
            context.data(),
            [self, answer, work] {
                // Runs without the lock: the window may call detach() from inside this work, and
                // detach() takes the same mutex.
                Result result = work(*self);
                {
                    std::lock_guard done(self->mutex);
                    *answer = std::move(result);
                }
                self->answered.notify_all();
            },
            Qt::QueuedConnection);
        answered.wait(lock, [&] { return answer->has_value() || detached; });
        return answer->has_value() ? std::move(**answer) : fallback;
    }

    // Runs work on the context's thread without waiting.
    template <class Work>
    void post(Work work, const std::shared_ptr<Channel>& self) {
        std::lock_guard lock(mutex);
        if (detached || !context) return;
        QMetaObject::invokeMethod(context.data(), [self, work] { work(*self); }, Qt::QueuedConnection);
    }
};

QueuedConversionHost::QueuedConversionHost(QObject& context, ConversionHost& uiHost,
                                           std::shared_ptr<const ManualResetEvent> stopEvent)
    : channel_(std::make_shared<Channel>()) {
    channel_->context = &context;
    channel_->uiHost = &uiHost;
    channel_->stopEvent = std::move(stopEvent);
    // Read once here, so writerWindow() needs no round trip to the window's thread.
    writerWindow_ = uiHost.writerWindow();
    lastSettings_ = uiHost.currentSettings();
}

QueuedConversionHost::~QueuedConversionHost() = default;

// Must come before the context is destroyed while a worker may be waiting: destruction discards
// the queued call but does not wake the waiter.
void QueuedConversionHost::detach() {
    {
        std::lock_guard lock(channel_->mutex);
        channel_->detached = true;
    }
    channel_->answered.notify_all();
}

RowPasswords QueuedConversionHost::rowPasswords(int row) {
    return channel_->call<RowPasswords>(
        [row](Channel& channel) { return channel.uiHost->rowPasswords(row); }, RowPasswords{}, channel_);
}

void QueuedConversionHost::showFileProgress(int position, const std::string& text) {
    // Sampled when the report is made, so one sent inside the file loop is still dropped after a
    // stop even if it arrives after endOfRun().
    const bool afterFileLoop = channel_->fileLoopEnded.load();
    channel_->post(
        [position, text, afterFileLoop](Channel& channel) {
            if (!afterFileLoop && channel.stopEvent->isSet()) return;
            channel.uiHost->showFileProgress(position, text);
        },
        channel_);
}

void QueuedConversionHost::showPageProgress(int position, const std::string& text) {
    const bool afterFileLoop = channel_->fileLoopEnded.load();
    channel_->post(
        [position, text, afterFileLoop](Channel& channel) {
            if (!afterFileLoop && channel.stopEvent->isSet()) return;
            channel.uiHost->showPageProgress(position, text);
        },
        channel_);
}

void QueuedConversionHost::showRunMessage(const std::string& text) {
    // The bool carries no meaning; it gives call() an answer to wait for, which holds the worker
    // until the message returns.
    channel_->call<bool>(
        [text](Channel& channel) {
            channel.uiHost->showRunMessage(text);
            return true;
        },
        false, channel_);
}

void QueuedConversionHost::endOfRun() {
    // Set before posting, so the worker's later reports count as office phase.
    channel_->fileLoopEnded.store(true);
    channel_->post([](Channel& channel) { channel.uiHost->endOfRun(); }, channel_);
}

// Outcomes always show, also after a stop: they say what became of each file.
void QueuedConversionHost::showFileOutcome(const FileReport& report) {
    channel_->post([report](Channel& channel) { channel.uiHost->showFileOutcome(report); }, channel_);
}

std::int64_t QueuedConversionHost::writerWindow() { return writerWindow_; }

ConvertSettings QueuedConversionHost::currentSettings() {
    // The previous copy is the fallback, so a detached worker keeps its last settings.
    lastSettings_ = channel_->call<ConvertSettings>(
        [](Channel& channel) { return channel.uiHost->currentSettings(); }, lastSettings_, channel_);
    return lastSettings_;
}

}  // namespace quillmark
