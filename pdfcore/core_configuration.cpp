#include "pdfcore/core_configuration.h"

#include <memory>

#include <GlobalParams.h>

#include "pdfcore/core_diagnostics.h"

namespace quillmark {

void createCoreConfiguration() {
    discardCoreDiagnostics();
    globalParams.reset();
    globalParams = std::make_unique<GlobalParams>();
}

void destroyCoreConfiguration() { globalParams.reset(); }

}  // namespace quillmark
