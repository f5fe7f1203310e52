#pragma once
// The host a conversion worker sees when its shell is a window: every operation is carried out by
// the window's own host on the user-interface thread, reached through queued calls. Operations
// that need an answer (row passwords, a message the user must dismiss, the settings page's
// editors) wait for it; progress reports do not.
//
// Progress that the interface has not shown yet when the user stops the run is dropped, so
// "Convert stopped." stays on the bars; reports after the end of the file loop (the office
// phase) always show. Once detached (the window is going away), waiting operations return at once
// with empty answers and the settings values the page showed when the run started.

#include <QObject>
#include <QPointer>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "app/settings/settings_page.h"
#include "batch/conversion_host.h"
#include "platform/manual_reset_event.h"

namespace quillmark {

class QueuedConversionHost final : public ConversionHost {
public:
    // Constructed on the user-interface thread. uiHost and page (may be null) live on that thread
    // and are called only there; context is the object whose thread runs the calls, and whose
    // destruction discards calls not yet run.
    QueuedConversionHost(QObject& context, ConversionHost& uiHost, const SettingsPage* page,
                         std::shared_ptr<const ManualResetEvent> stopEvent);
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
    const SettingsPage* settingsPage() override;

private:
    struct Channel;
    class QueuedSettingsPage;

    std::shared_ptr<Channel> channel_;
    std::unique_ptr<QueuedSettingsPage> page_;
    std::int64_t writerWindow_ = 0;
};

}  // namespace quillmark
