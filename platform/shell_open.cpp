/*
 * Both verbs run the same xdg-open command, and runProcess() returning 0 counts as success.
 */
#include "platform/shell_open.h"

#include "platform/process_runner.h"

namespace quillmark {

bool shellOpen(const std::string& path) { return runProcess({"xdg-open", path, "&"}) == 0; }

bool shellExplore(const std::string& folder) { return runProcess({"xdg-open", folder, "&"}) == 0; }

}  // namespace quillmark
