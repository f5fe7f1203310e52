#pragma once
// The shell side of a conversion run: what the worker needs of the desktop form or the console.

#include <cstdint>
#include <string>
#include <vector>

#include "batch/file_report.h"
#include "settings/convert_settings.h"

namespace quillmark {

// One file of a run: its full path and the file list row it came from.
struct ConversionEntry {
    std::string path;
    int row = 0;
};

struct RowPasswords {
    std::string owner;  // process code page; empty when none was typed
    std::string user;
};

class ConversionHost {
public:
    virtual ~ConversionHost() = default;
    virtual RowPasswords rowPasswords(int row) = 0;
    // Overall progress of the run (0..100) and its text.
    virtual void showFileProgress(int position, const std::string& text) = 0;
    // Progress within the current file.
    virtual void showPageProgress(int position, const std::string& text) = 0;
    // Shows a message and returns when the user has dismissed it.
    virtual void showRunMessage(const std::string& text) = 0;
    // The shell returns to its idle state.
    virtual void endOfRun() = 0;
    // A file's outcome is final (once per file of the run, in list order for files that reach
    // the office phase together).
    virtual void showFileOutcome(const FileReport& report) { (void)report; }
    // The window handle handed to the companion writer; 0 where there is no window.
    virtual std::int64_t writerWindow() = 0;
    // The settings as the shell has them now, as a copy the worker keeps: asked for when a file
    // starts (its page range and zoom) and again before each page is laid out, so a change the user
    // makes during the run applies from the next file or page. The worker never holds a reference
    // to settings the shell may be changing.
    virtual ConvertSettings currentSettings() = 0;
};

}  // namespace quillmark
