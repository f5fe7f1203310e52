/*
 * Translates worker messages into tab-separated lines and back. The first field names the kind,
 * the second the entry, and the rest depend on the kind. Escaping takes tabs and line ends out of
 * free text, so decoding can split at raw tabs first and unescape single fields afterwards.
 * Encoder and decoder have to change together: a line with a different number of fields, or with a
 * number that does not parse to its end, is refused as a whole.
 */
#include "cli/worker_messages.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace quillmark::cli {
namespace {

// The backslash has to be escaped as well, or a path holding a backslash followed by the letter t
// would come back with a tab in it.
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

std::optional<std::string> unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash with nothing after it cannot come from escaped, so the text counts as
        // damaged, as it does with an unknown letter below.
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

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        // A tab at the end of the line still yields a last, empty field, so a finished message
        // with an empty reason keeps its eight fields.
        parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return parts;
        start = tab + 1;
    }
}

template <typename Number>
std::optional<Number> number(const std::string& text) {
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end is compared too: "12x" is
    // refused instead of being read as 12.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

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
        // Three decimals are sent, so the receiver gets a rounded time: 2.34567 arrives as 2.346.
        std::snprintf(seconds, sizeof seconds, "%.3f", r.seconds);
        return "finished\t" + entry + "\t" + std::to_string(static_cast<int>(r.result)) + "\t" +
               std::to_string(r.pageCount) + "\t" + std::to_string(r.pagesConverted) + "\t" + seconds + "\t" +
               escaped(r.outputPath) + "\t" + escaped(r.reason) + "\n";
    }
    }
    // Reached only when kind holds a value outside the enumeration.
    return {};
}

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
    if (part[0] == "finished" && part.size() == 8) {
        std::optional<int> result = number<int>(part[2]);
        std::optional<int> pages = number<int>(part[3]);
        std::optional<int> converted = number<int>(part[4]);
        std::optional<double> seconds = number<double>(part[5]);
        std::optional<std::string> output = unescaped(part[6]);
        std::optional<std::string> reason = unescaped(part[7]);
        // Checked before the cast below, so no number outside this range becomes a FileResult.
        // NotReached is the upper bound: a member added after it would be refused here.
        if (!result || *result < 0 || *result > static_cast<int>(FileResult::NotReached) || !pages || !converted ||
            !seconds || !output || !reason) {
            return std::nullopt;
        }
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

}  // namespace quillmark::cli
