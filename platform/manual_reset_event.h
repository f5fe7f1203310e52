#pragma once
// A manual-reset event: once set it stays set until reset. The conversion worker polls it with a
// zero timeout before every file and page; the stop command sets it.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quillmark {

class ManualResetEvent {
public:
    explicit ManualResetEvent(bool initiallySet = false) : set_(initiallySet) {}
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    void set();
    void reset();
    // Zero-timeout wait: true when the event is set.
    bool isSet() const;
    // Waits up to the timeout; true when the event is set.
    bool waitFor(std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool set_;
};

}  // namespace quillmark
