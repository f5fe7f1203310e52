#pragma once
// The arguments shared by the commands that read one PDF file page by page:
// FILE.pdf [--pages A-B] [--password-file F]. The password file holds the owner password on its
// first line and the user password on its second, so no password ever appears in the argument
// list, where other users of the machine could read it.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillmark::cli {

// A usage or input error: its text is the one line the command prints before exiting with 1.
class CliError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DocumentOptions {
    std::string path;
    std::optional<int> firstPage;  // --pages A-B (or A); nothing: every page
    std::optional<int> lastPage;
    std::string ownerPassword;     // process code page, as read from the password file
    std::string userPassword;
};

// Throws CliError for a missing file argument, an unknown option, a malformed page range or an
// unreadable password file.
DocumentOptions parseDocumentOptions(const std::vector<std::string>& arguments);

// The pages to visit in a document of pageCount pages: the given range with its end cut to the
// last page. Throws CliError when the range starts behind the last page.
struct PageSpan {
    int first = 1;
    int last = 0;
};
PageSpan pagesToVisit(const DocumentOptions& options, int pageCount);

// True when the arguments ask for the command's help ("--help" or "-h" anywhere).
bool asksForHelp(const std::vector<std::string>& arguments);

// The help of a one-document command: its usage line, what it does, and the options above.
std::string documentCommandHelpText(const std::string& command, const std::string& description);

// Runs a one-document command: whatever it printed is flushed, and an error it throws becomes one
// line "<prefix>: <message>" on standard error and exit status 1.
int runDocumentCommand(const char* prefix, int (*command)(const std::vector<std::string>&),
                       const std::vector<std::string>& arguments);

}  // namespace quillmark::cli
