/*
 * Guards one flag with a mutex and wakes all waiters when it is set.
 */
#include "platform/manual_reset_event.h"

namespace quillmark {

void ManualResetEvent::set() {
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    changed_.notify_all();
}

void ManualResetEvent::reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool ManualResetEvent::isSet() const {
    std::lock_guard lock(mutex_);
    return set_;
}

bool ManualResetEvent::waitFor(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The predicate absorbs spurious wakeups and skips waiting when the flag is already set.
    return changed_.wait_for(lock, timeout, [this] { return set_; });
}

}  // namespace quillmark
