#pragma once
// The PDF core's diagnostics are discarded: no message, no log line, no change of state.

namespace quillmark {

// Installs the core's error callback that ignores every diagnostic. Idempotent.
void discardCoreDiagnostics();

}  // namespace quillmark
