// quillmark-cli dump-content FILE.pdf [--pages A-B] [--password-file F]
// Prints each extracted page as JSON Lines (see extract/content_json.h). The password file holds
// the owner password on its first line and the user password on its second.
#include "cli/cli_command.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "extract/content_json.h"
#include "extract/engine.h"

namespace quillmark::cli {

namespace {

struct PageRange {
    int first = 1;
    int last = -1;  // -1: to the last page
};

std::optional<int> parsePositive(const std::string& text) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    int value = std::stoi(text);
    return value >= 1 ? std::optional<int>(value) : std::nullopt;
}

std::optional<PageRange> parseRange(const std::string& text) {
    size_t dash = text.find('-');
    std::optional<int> first = parsePositive(text.substr(0, dash));
    std::optional<int> last = dash == std::string::npos ? first : parsePositive(text.substr(dash + 1));
    if (!first || !last || *last < *first) return std::nullopt;
    return PageRange{*first, *last};
}

std::string trimLineEnd(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return line;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "quillmark-cli dump-content: %s\n", message.c_str());
    return 1;
}

}  // namespace

int runDumpContent(const std::vector<std::string>& arguments) {
    std::optional<std::string> path;
    PageRange range;
    std::string owner;
    std::string user;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--pages" || argument == "--password-file") {
            if (i + 1 >= arguments.size()) return fail(argument + " needs a value");
            const std::string& value = arguments[++i];
            if (argument == "--pages") {
                std::optional<PageRange> parsed = parseRange(value);
                if (!parsed) return fail("page range must be A-B with 1 <= A <= B, not \"" + value + "\"");
                range = *parsed;
            } else {
                std::ifstream file(value, std::ios::binary);
                if (!file) return fail("cannot read the password file \"" + value + "\"");
                std::getline(file, owner);
                std::getline(file, user);
                owner = trimLineEnd(owner);
                user = trimLineEnd(user);
            }
        } else if (!argument.empty() && argument[0] == '-' && argument != "-") {
            return fail("unknown option \"" + argument + "\"");
        } else if (path) {
            return fail("only one PDF file can be dumped at a time");
        } else {
            path = argument;
        }
    }
    if (!path) return fail("usage: quillmark-cli dump-content FILE.pdf [--pages A-B] [--password-file F]");

    EngineDocument* document = engineOpenDocument(path->c_str(), owner.c_str(), user.c_str(), 72);
    if (!document) return fail("cannot open \"" + *path + "\": not a readable PDF file, or a wrong password");
    int pageCount = engineGetPageCount(document);
    int last = range.last < 0 ? pageCount : range.last;
    if (range.first > pageCount || last > pageCount) {
        engineCloseDocument(document);
        return fail("page range " + std::to_string(range.first) + "-" + std::to_string(last) +
                    " lies outside the document's " + std::to_string(pageCount) + " pages");
    }
    int status = 0;
    for (int page = range.first; page <= last; ++page) {
        PageContent* content = engineExtractPage(document, page);
        if (!content) {
            status = fail("page " + std::to_string(page) + " could not be extracted");
            break;
        }
        std::string lines = pageContentJsonLines(*content);
        engineFreePage(content);
        std::fwrite(lines.data(), 1, lines.size(), stdout);
    }
    engineCloseDocument(document);
    std::fflush(stdout);
    return status;
}

}  // namespace quillmark::cli
