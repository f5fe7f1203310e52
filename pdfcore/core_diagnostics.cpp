#include "pdfcore/core_diagnostics.h"

#include <mutex>

#include <Error.h>

namespace quillmark {

namespace {
void ignoreDiagnostic(ErrorCategory /*category*/, Goffset /*position*/, const char* /*message*/) {}
}  // namespace

void discardCoreDiagnostics() {
    // Installed once: the summary pane may open documents on another thread than the engine.
    static std::once_flag installed;
    std::call_once(installed, [] { setErrorCallback(ignoreDiagnostic); });
}

}  // namespace quillmark
