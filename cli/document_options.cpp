/*
 * Turns the arguments of a one-document command into a path, an optional page range and two
 * passwords, and supplies the frame such a command runs in. Bad input is thrown as CliError from
 * wherever it is found, and runDocumentCommand turns it into a message and exit status 1, so
 * commands need no error path of their own. The page range is checked in two stages: its form
 * while parsing, its fit to the document in pagesToVisit, once the page count is known.
 */
#include "cli/document_options.h"

#include <charconv>
#include <cstdio>
#include <fstream>

#include "cli/password_source.h"

namespace quillmark::cli {
namespace {

// The whole text must be a number of at least 1: from_chars skips no spaces and takes no plus
// sign, and the end check rejects a tail, so "", "+3", "3x", "0" and a value too large for int all
// give nothing.
std::optional<int> parsePageNumber(const std::string& text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

void parsePages(const std::string& text, DocumentOptions& options) {
    const auto dash = text.find('-');
    // Without a dash, substr takes the whole text and last copies first, so "3" means 3 to 3.
    // "2-5" splits into "2" and "5"; "-5" and "2-" leave an empty half, which fails to parse.
    const auto first = parsePageNumber(text.substr(0, dash));
    const auto last = dash == std::string::npos ? first : parsePageNumber(text.substr(dash + 1));
    if (!first || !last || *last < *first) {
        throw CliError("--pages wants a page range such as 2-5 (first page 1, first not after last), not '" +
                       text + "'");
    }
    options.firstPage = first;
    options.lastPage = last;
}

void loadPasswordFile(const std::string& path, DocumentOptions& options) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw CliError("cannot read the password file '" + path + "'");
    PasswordLoad load = readPasswordFile(file);
    if (!load.passwords) throw CliError("password file '" + path + "': " + load.error);
    options.ownerPassword = std::move(load.passwords->owner);
    options.userPassword = std::move(load.passwords->user);
}

}  // namespace

DocumentOptions parseDocumentOptions(const std::vector<std::string>& arguments) {
    DocumentOptions options;
    bool havePath = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--pages" || argument == "--password-file") {
            if (i + 1 >= arguments.size()) throw CliError(argument + " needs a value");
            // Stepping i here consumes the value, so one that begins with a dash is not mistaken
            // for an option.
            const std::string& value = arguments[++i];
            if (argument == "--pages") {
                parsePages(value, options);
            } else {
                loadPasswordFile(value, options);
            }
        } else if (argument.size() > 1 && argument[0] == '-') {
            // A lone "-" is too short to count as an option and is taken as the path.
            throw CliError("unknown option '" + argument + "'");
        } else if (havePath) {
            throw CliError("one PDF file at a time, not also '" + argument + "'");
        } else {
            options.path = argument;
            havePath = true;
        }
    }
    if (!havePath) throw CliError("which PDF file? Usage: FILE.pdf [--pages A-B] [--password-file F]");
    return options;
}

PageSpan pagesToVisit(const DocumentOptions& options, int pageCount) {
    // In a document of 10 pages, no range gives 1 to 10 and 8-20 gives 8 to 10. With no range and
    // 0 pages the span is 1 to 0, which a loop from first to last visits zero times.
    PageSpan span{options.firstPage.value_or(1), options.lastPage.value_or(pageCount)};
    if (span.last > pageCount) span.last = pageCount;
    if (options.firstPage && *options.firstPage > pageCount) {
        throw CliError("the document has " + std::to_string(pageCount) + " pages; page " +
                       std::to_string(*options.firstPage) + " does not exist");
    }
    return span;
}

bool asksForHelp(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") return true;
    }
    return false;
}

std::string documentCommandHelpText(const std::string& command, const std::string& description) {
    return "usage: quillmark-cli " + command + " FILE.pdf [--pages A-B] [--password-file FILE]\n"
           "\n" + description + "\n"
           "\n"
           "Options:\n"
           "  --pages A-B\n"
           "      only these pages (\"2-5\", or \"3\" alone; pages count from 1); a range past the end stops\n"
           "      at the last page\n"
           "  --password-file FILE\n"
           "      the owner password on the first line, the user password on the second\n"
           "  -h, --help\n"
           "      print this help and exit\n";
}

int runDocumentCommand(const char* prefix, int (*command)(const std::vector<std::string>&),
                       const std::vector<std::string>& arguments) {
    try {
        return command(arguments);
    } catch (const std::exception& error) {
        // Standard output is buffered, so without this flush the error could appear ahead of
        // output printed before it when both go to the same place.
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", prefix, error.what());
        return 1;
    }
}

}  // namespace quillmark::cli
