// quillmark-cli dump-content FILE.pdf [--pages A-B] [--password-file F]
// Prints each extracted page as JSON Lines (see extract/content_json.h). The arguments are those
// of every one-document command (cli/document_options.h).
#include "cli/cli_command.h"

#include <cstdio>
#include <memory>
#include <string>

#include "cli/document_options.h"
#include "extract/content_json.h"
#include "extract/engine.h"

namespace quillmark::cli {

namespace {

// Handles one page at a time: extract, format, write. Pages before a failing one have therefore
// already been handed to stdout when CliError is thrown, so a failed run can leave partial output.
int dumpContent(const std::vector<std::string>& arguments) {
    const DocumentOptions options = parseDocumentOptions(arguments);
    OpenedDocument document(
        engineOpenDocument(options.path.c_str(), options.ownerPassword.c_str(), options.userPassword.c_str(), 72));
    if (!document) {
        throw CliError("cannot open '" + options.path + "': not a readable PDF file, or a wrong password");
    }
    const PageSpan pages = pagesToVisit(options, engineGetPageCount(document.get()));
    for (int number = pages.first; number <= pages.last; ++number) {
        ExtractedPage content(engineExtractPage(document.get(), number));
        // Unlike dump-layout, which prints a default page and goes on, the first page that cannot
        // be extracted ends this command.
        if (!content) throw CliError("page " + std::to_string(number) + " could not be extracted");
        const std::string lines = pageContentJsonLines(*content);
        // The explicit length writes the string whole, even if it held a zero byte, where fputs
        // would stop.
        std::fwrite(lines.data(), 1, lines.size(), stdout);
    }
    // stdout is buffered, so a full disk may show only at this flush; its result becomes the exit
    // status.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int runDumpContent(const std::vector<std::string>& arguments) {
    if (asksForHelp(arguments)) {
        std::fputs(documentCommandHelpText("dump-content",
                                           "Prints the items captured on each page (text runs, pictures, paths, clip\n"
                                           "regions) as JSON Lines, one page object and then its items.")
                       .c_str(),
                   stdout);
        return 0;
    }
    return runDocumentCommand("quillmark-cli dump-content", dumpContent, arguments);
}

}  // namespace quillmark::cli
