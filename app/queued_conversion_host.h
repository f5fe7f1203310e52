#pragma once
// The host a conversion worker sees when its shell is a window: every operation is carried out by
// the window's own host on the user-interface thread, reached through queued calls. Operations
// that need an answer (row passwords, the current settings, a message the user must dismiss) wait
// for it; progress reports do not. The settings are copied on the user-interface thread, the only
// thread that changes them, and handed over under the channel's lock: the worker never reads the
// object the settings page writes.
//
// Progress that the interface has not shown yet when the user stops the run is dropped, so
// "Convert stopped." stays on the bars; reports after the end of the file loop (the office
// phase) always show. Once detached (the window is going away), waiting operations return at once
// with empty answers and the settings last received.

#include <QObject>
#include <QPointer>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "batch/conversion_host.h"
#include "platform/manual_reset_event.h"

namespace quillmark {

class QueuedConversionHost final : public ConversionHost {
public:
    // Constructed on the user-interface thread, where it takes the first copy of the settings.
    // uiHost lives on that thread and is called only there; context is the object whose thread runs
    // the calls, and whose destruction discards calls not yet run.
    QueuedConversionHost(QObject& context, ConversionHost& uiHost, std::shared_ptr<const ManualResetEvent> stopEvent);
    ~QueuedConversionHost() override;

    // User-interface thread: no more calls reach the window; waiting operations return.
    void detach();

    RowPasswords rowPasswords(int row) override;
    void showFileProgress(int position, const std::string& text) override;
    void showPageProgress(int position, const std::string& text) override;
    void showRunMessage(const std::string& text) override;
    void endOfRun() override;
    void showFileOutcome(const FileReport& report) override;
    std::int64_t writerWindow() override;
    // The worker's thread only.
    ConvertSettings currentSettings() override;

private:
    struct Channel;

    std::shared_ptr<Channel> channel_;
    std::int64_t writerWindow_ = 0;
    ConvertSettings lastSettings_;  // the latest copy received; the worker's thread after construction
};

}  // namespace quillmark
