#include "pdfcore/core_diagnostics.h"

#include <Error.h>

namespace quillmark {

namespace {
void ignoreDiagnostic(ErrorCategory /*category*/, Goffset /*position*/, const char* /*message*/) {}
}  // namespace

void discardCoreDiagnostics() { setErrorCallback(ignoreDiagnostic); }

}  // namespace quillmark
