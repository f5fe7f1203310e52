#include "cli/cli_command.h"

#include <cstdio>


#include "summary/file_summary.h"

namespace quillmark::cli {

// quillmark-cli info FILE.pdf...: the summary the desktop shows for a clicked file, as plain text.
// A file that does not open without passwords prints what is known up to "PDF Description:" and
// "Not a valid pdf file!" on standard error. Exit status 0, 1 when a file was not valid, 2 on a
// usage error.
int runInfo(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments.front() == "--help" || arguments.front() == "-h") {
        std::fprintf(arguments.empty() ? stderr : stdout, "usage: quillmark-cli info FILE.pdf...\n");
        return arguments.empty() ? 2 : 0;
    }
    int status = 0;
    bool first = true;
    for (const std::string& path : arguments) {
        if (!first) std::fputs("\n", stdout);
        first = false;
        FileFacts file = readFileFacts(path);
        std::fputs(summaryPlainText(fileSummaryHead(file)).c_str(), stdout);
        DocumentSummary document = readDocumentSummary(file.longPath);
        if (!document.valid) {
            std::fflush(stdout);
            std::fprintf(stderr, "%s: Not a valid pdf file!\n", path.c_str());
            status = 1;
            continue;
        }
        std::fputs(summaryPlainText(documentSummaryBody(document)).c_str(), stdout);
        std::fputs("\n", stdout);  // the summary's last line has no line end of its own
    }
    return status;
}

}  // namespace quillmark::cli
