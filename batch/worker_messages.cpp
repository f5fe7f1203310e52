/*
 * Turns worker messages, requests, run lists and answers into lines of text and back. A line is a
 * keyword, any tab-separated fields and a closing newline; free text is escaped so that raw tabs
 * and newlines only separate. The decoders expect a line without its newline, split it, check the
 * keyword and the number of fields, and parse the fields before they return a value, so a
 * malformed line yields an empty optional instead of a half-filled result. A change to a line's
 * fields has to be made in its encoder and decoder together.
 */
#include "batch/worker_messages.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <vector>

namespace quillmark {
namespace {

// The backslash is escaped as well; otherwise a text holding a backslash followed by the letter t
// would come back as a tab.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// Accepts just the four pairs that escaped writes; a backslash before any other character makes
// the whole text invalid.
std::optional<std::string> unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Steps onto the character after the backslash. A text that ends in a lone backslash has
        // none and is refused.
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

// Empty fields are kept, so an empty text still holds its place: "passwords" followed by two tabs
// gives three parts, the last two empty. An empty line gives one empty part, so callers can read
// part[0] without checking the size.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return parts;
        start = tab + 1;
    }
}

// The whole text must be one number of the given type: "12x", " 12", "+12", empty text and values
// out of range are refused. "-1" passes for an int but not for an unsigned entry number.
template <typename Number>
std::optional<Number> number(const std::string& text) {
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Page numbers as "3,7,12".
std::string pageList(const std::vector<int>& pages) {
    std::string text;
    for (int page : pages) text += (text.empty() ? "" : ",") + std::to_string(page);
    return text;
}

// Empty text is the empty list, which is what pageList writes for no pages. Otherwise each piece
// between commas must be a number, so "3,,7" and "3," are refused.
std::optional<std::vector<int>> pagesOf(const std::string& text) {
    std::vector<int> pages;
    if (text.empty()) return pages;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = text.find(',', start);
        std::optional<int> page = number<int>(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!page) return std::nullopt;
        pages.push_back(*page);
        if (comma == std::string::npos) return pages;
        start = comma + 1;
    }
}

}  // namespace

// A report's path and row are not written; the entry number is what ties a message to its file.
std::string encodeWorkerMessage(const WorkerMessage& message) {
    const std::string entry = std::to_string(message.entry);
    switch (message.kind) {
    case WorkerMessage::Kind::Claimed: return "claimed\t" + entry + "\n";
    case WorkerMessage::Kind::Started: return "started\t" + entry + "\t" + std::to_string(message.pageCount) + "\n";
    case WorkerMessage::Kind::PageProgress:
        return "page\t" + entry + "\t" + std::to_string(message.pageCount) + "\t" + escaped(message.text) + "\n";
    case WorkerMessage::Kind::Finished: {
        const FileReport& r = message.report;
        char seconds[32];
        // Three decimals are kept: 1.23456 is sent as 1.235.
        std::snprintf(seconds, sizeof seconds, "%.3f", r.seconds);
        // The result is sent as its numeric value in FileResult, so both ends must agree on the
        // order of the enumerators.
        return "finished\t" + entry + "\t" + std::to_string(static_cast<int>(r.result)) + "\t" +
               std::to_string(r.pageCount) + "\t" + std::to_string(r.pagesConverted) + "\t" + seconds + "\t" +
               escaped(r.outputPath) + "\t" + escaped(r.reason) + "\t" + std::to_string(r.pagesRecognised) + "\t" +
               pageList(r.recognitionFailedPages) + "\t" + escaped(r.recognitionProblem) + "\n";
    }
    }
    // Reached only with a kind outside the cases above, and then gives empty text, not a line.
    return {};
}

// The keyword and the exact number of parts together choose the branch, so a known keyword with a
// field too many or too few falls through to the final refusal.
std::optional<WorkerMessage> decodeWorkerMessage(const std::string& line) {
    const std::vector<std::string> part = fields(line);
    if (part.size() < 2) return std::nullopt;
    std::optional<std::size_t> entry = number<std::size_t>(part[1]);
    if (!entry) return std::nullopt;
    WorkerMessage message;
    message.entry = *entry;
    if (part[0] == "claimed" && part.size() == 2) {
        message.kind = WorkerMessage::Kind::Claimed;
        return message;
    }
    if (part[0] == "started" && part.size() == 3) {
        std::optional<int> pages = number<int>(part[2]);
        if (!pages) return std::nullopt;
        message.kind = WorkerMessage::Kind::Started;
        message.pageCount = *pages;
        return message;
    }
    if (part[0] == "page" && part.size() == 4) {
        std::optional<int> position = number<int>(part[2]);
        std::optional<std::string> text = unescaped(part[3]);
        if (!position || !text) return std::nullopt;
        message.kind = WorkerMessage::Kind::PageProgress;
        message.pageCount = *position;
        message.text = *text;
        return message;
    }
    if (part[0] == "finished" && part.size() == 11) {
        std::optional<int> result = number<int>(part[2]);
        std::optional<int> pages = number<int>(part[3]);
        std::optional<int> converted = number<int>(part[4]);
        std::optional<double> seconds = number<double>(part[5]);
        std::optional<std::string> output = unescaped(part[6]);
        std::optional<std::string> reason = unescaped(part[7]);
        std::optional<int> recognised = number<int>(part[8]);
        std::optional<std::vector<int>> failedPages = pagesOf(part[9]);
        std::optional<std::string> problem = unescaped(part[10]);
        // The range is checked before the cast to FileResult, so 0 (Converted) to 7 (NotReached)
        // pass and 8 is refused. This relies on NotReached being the last enumerator: a result
        // added after it would be refused here.
        if (!result || *result < 0 || *result > static_cast<int>(FileResult::NotReached) || !pages || !converted ||
            !seconds || !output || !reason || !recognised || !failedPages || !problem) {
            return std::nullopt;
        }
        message.report.pagesRecognised = *recognised;
        message.report.recognitionFailedPages = *failedPages;
        message.report.recognitionProblem = *problem;
        message.kind = WorkerMessage::Kind::Finished;
        message.report.result = static_cast<FileResult>(*result);
        message.report.pageCount = *pages;
        message.report.pagesConverted = *converted;
        message.report.seconds = *seconds;
        message.report.outputPath = *output;
        message.report.reason = *reason;
        return message;
    }
    return std::nullopt;
}

// Fills in an outcome for a file from how its worker ended. Only the output path, result and
// reason are overwritten; page counts and time already in the report stay as they were.
void markUnreported(FileReport& report, bool stopped, const std::string& howItEnded) {
    report.outputPath.clear();
    if (stopped) {
        report.result = FileResult::Stopped;
        report.reason = "stopped while it was converted; nothing was kept";
    } else {
        report.result = FileResult::WriterFailed;
        report.reason = "the worker process converting it ended unexpectedly: " + howItEnded;
    }
}

std::string encodeWorkerRequest(const WorkerRequest& request) {
    switch (request.kind) {
    case WorkerRequest::Kind::Claim: return "claim\n";
    case WorkerRequest::Kind::EndClaims: return "end-claims\n";
    case WorkerRequest::Kind::Settings: return "settings?\n";
    case WorkerRequest::Kind::Passwords: return "passwords?\t" + std::to_string(request.row) + "\n";
    case WorkerRequest::Kind::RunMessage: return "show\t" + escaped(request.text) + "\n";
    }
    return {};
}

std::optional<WorkerRequest> decodeWorkerRequest(const std::string& line) {
    const std::vector<std::string> part = fields(line);
    WorkerRequest request;
    // Returns the request as constructed, so Claim has to remain the kind a WorkerRequest starts
    // with.
    if (part.size() == 1 && part[0] == "claim") return request;
    if (part.size() == 1 && part[0] == "end-claims") {
        request.kind = WorkerRequest::Kind::EndClaims;
        return request;
    }
    if (part.size() == 1 && part[0] == "settings?") {
        request.kind = WorkerRequest::Kind::Settings;
        return request;
    }
    if (part.size() == 2 && part[0] == "passwords?") {
        std::optional<int> row = number<int>(part[1]);
        // A row that does not parse refuses the request, so no passwords are looked up for a wrong
        // row.
        if (!row) return std::nullopt;
        request.kind = WorkerRequest::Kind::Passwords;
        request.row = *row;
        return request;
    }
    if (part.size() == 2 && part[0] == "show") {
        std::optional<std::string> text = unescaped(part[1]);
        if (!text) return std::nullopt;
        request.kind = WorkerRequest::Kind::RunMessage;
        request.text = *text;
        return request;
    }
    return std::nullopt;
}

// The header comes first and carries the number of entry lines after it, so a reader knows where
// the list ends: two entries give "run", 2 and the output word, then two lines.
std::string encodeRunLines(const std::vector<ConversionEntry>& entries, bool rtfIsOutput) {
    std::string lines = "run\t" + std::to_string(entries.size()) + "\t" + (rtfIsOutput ? "rtf" : "settings") + "\n";
    for (const ConversionEntry& entry : entries) {
        lines += "entry\t" + std::to_string(entry.row) + "\t" + escaped(entry.path) + "\n";
    }
    return lines;
}

std::optional<std::pair<std::size_t, bool>> decodeRunHeader(const std::string& line) {
    const std::vector<std::string> part = fields(line);
    // The output word must be one of the two known ones; anything else is refused, not read as
    // "settings".
    if (part.size() != 3 || part[0] != "run" || (part[2] != "rtf" && part[2] != "settings")) return std::nullopt;
    std::optional<std::size_t> count = number<std::size_t>(part[1]);
    if (!count) return std::nullopt;
    return std::make_pair(*count, part[2] == "rtf");
}

std::optional<ConversionEntry> decodeRunEntry(const std::string& line) {
    const std::vector<std::string> part = fields(line);
    if (part.size() != 3 || part[0] != "entry") return std::nullopt;
    std::optional<int> row = number<int>(part[1]);
    std::optional<std::string> path = unescaped(part[2]);
    // An empty path is refused even though it unescapes correctly, since an entry without a path
    // names no file.
    if (!row || !path || path->empty()) return std::nullopt;
    return ConversionEntry{*path, *row};
}

std::string encodeClaimAnswer(std::optional<std::size_t> entry) {
    return entry ? "entry\t" + std::to_string(*entry) + "\n" : std::string("none\n");
}

// The two optionals mean different things: an empty outer one is a line that could not be read,
// while a filled outer one holding an empty inner one is the valid answer "none". A caller must
// test the outer one first, or a garbled line looks like the end of the list.
std::optional<std::optional<std::size_t>> decodeClaimAnswer(const std::string& line) {
    if (line == "none") return std::optional<std::size_t>();
    const std::vector<std::string> part = fields(line);
    if (part.size() != 2 || part[0] != "entry") return std::nullopt;
    std::optional<std::size_t> entry = number<std::size_t>(part[1]);
    if (!entry) return std::nullopt;
    return std::optional<std::size_t>(*entry);
}

namespace {

// The whole-number settings a conversion reads, in their order on the line.
std::array<int*, 15> numbersOf(ConvertSettings& s) {
    // These point into s, so the encoder reads and the decoder writes through one list and their
    // order cannot drift apart. They are valid only while s exists. Moving an element changes the
    // line format, and adding one also means changing the array size here and in
    // decodeSettingsAnswer.
    return {&s.pageRange,     &s.startPage,  &s.endPage,        &s.pageZoom,  &s.openResult,
            &s.characterSpace, &s.useTextBox, &s.autoMerge,      &s.delLineBreaks, &s.autoProcessSpaces,
            &s.delGraphics,   &s.delPictures, &s.outputFormat,  &s.recogniseScans, &s.keepScans};
}

}  // namespace

std::string encodeSettingsAnswer(const ConvertSettings& settings) {
    // numbersOf needs a settings object it may hand out writable pointers into, so the const
    // argument is copied.
    ConvertSettings copy = settings;
    std::string line = "settings";
    for (int* value : numbersOf(copy)) line += "\t" + std::to_string(*value);
    return line + "\t" + escaped(settings.ocrLanguages) + "\n";
}

std::optional<ConvertSettings> decodeSettingsAnswer(const std::string& line) {
    ConvertSettings settings;
    std::array<int*, 15> numbers = numbersOf(settings);
    const std::vector<std::string> part = fields(line);
    // The keyword, 15 numbers and the languages make 17 parts. The numbers start at part[1], hence
    // the i + 1 below, and the languages come last.
    if (part.size() != numbers.size() + 2 || part[0] != "settings") return std::nullopt;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        std::optional<int> value = number<int>(part[i + 1]);
        if (!value) return std::nullopt;
        *numbers[i] = *value;
    }
    std::optional<std::string> languages = unescaped(part.back());
    if (!languages) return std::nullopt;
    settings.ocrLanguages = *languages;
    return settings;
}

// Both fields are written even when a password is empty, which keeps the three parts the decoder
// asks for and lets it tell owner from user by position.
std::string encodePasswordsAnswer(const RowPasswords& passwords) {
    return "passwords\t" + escaped(passwords.owner) + "\t" + escaped(passwords.user) + "\n";
}

std::optional<RowPasswords> decodePasswordsAnswer(const std::string& line) {
    const std::vector<std::string> part = fields(line);
    if (part.size() != 3 || part[0] != "passwords") return std::nullopt;
    std::optional<std::string> owner = unescaped(part[1]);
    std::optional<std::string> user = unescaped(part[2]);
    if (!owner || !user) return std::nullopt;
    return RowPasswords{*owner, *user};
}

}  // namespace quillmark
