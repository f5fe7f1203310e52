#pragma once
// The conversion worker: converts the files of one run one after the other, page by page, and
// finishes the produced RTF files in the office suite. It polls the stop event before every file
// and every page and reports progress and messages to its host.

#include <functional>
#include <string>
#include <vector>

#include "app/settings/convert_settings.h"
#include "batch/conversion_host.h"
#include "platform/manual_reset_event.h"

namespace quillmark {

// What the worker calls outside the conversion core; injectable so tests can watch the decisions.
struct ConversionServices {
    // Turns every produced RTF file into a ".doc" beside it; false when the office suite cannot be
    // started. Empty: the LibreOffice back end.
    std::function<bool(const std::vector<std::string>& producedFiles)> finishInWord;
    // The shell's "open" verb on a file and "explore" verb on a folder. Empty: the platform's.
    std::function<void(const std::string& path)> shellOpen;
    std::function<void(const std::string& folder)> shellExplore;
};

struct ConversionRun {
    ConversionHost& host;
    ConvertSettings& settings;                   // read afresh at each file and page
    std::vector<ConversionEntry> conversionList; // not changed during the run
    ManualResetEvent& stopEvent;
    std::vector<std::string> producedFiles;      // RTF paths of this run, in conversion order
    ConversionServices services;
};

// The thread procedure of a run; returns 0 on every path.
int conversionWorker(ConversionRun& run);

}  // namespace quillmark
