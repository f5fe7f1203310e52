/*
 * Turns the outcome of a file into one line of JSON and appends such lines to a report file.
 * reportLine and missingInputLine only build text; RunReport owns the open stream and writes what
 * it is given. Failure is sticky: the first error's text is kept, later writes are still tried,
 * and close tells at the end whether anything went wrong. reportFileRefusal has to be asked before
 * open, because open empties an existing file at once.
 */
#include "cli/run_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "batch/pdf_file_scan.h"
#include "cli/json_line.h"
#include "pdfcore/pdf_version.h"
#include "platform/file_info.h"
#include "platform/utf8.h"

namespace quillmark::cli {
namespace {

// The text with every byte that is not part of well-formed UTF-8 replaced by U+FFFD.
std::string validUtf8(const std::string& text, bool& changed) {
    std::string out;
    changed = false;
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Step step = decodeUtf8(text, i);
        if (!step.valid) {
            out += "\xEF\xBF\xBD";
            changed = true;
            // Going on by a single byte gives each invalid byte its own U+FFFD and lets decoding
            // pick up again right after it.
            ++i;
            continue;
        }
        out.append(text, i, step.length);
        i += step.length;
    }
    return out;
}

// A path as text, and where it is not UTF-8 its exact bytes too, under the name with "_hex".
JsonLine& withPath(JsonLine& line, const std::string& name, const std::string& path) {
    bool changed = false;
    line.text(name, validUtf8(path, changed));
    if (changed) line.text(name + "_hex", hexBytes(path.data(), path.size()));
    return line;
}

}  // namespace

std::string reportLine(const FileReport& report) {
    JsonLine line;
    withPath(line, "path", report.path);
    bool changed = false;
    // Seconds are rounded to thousandths by adding a half and cutting off: 1.2346 gives 1235.1,
    // then 1235, then 1.235.
    line.text("status", fileResultKind(report.result))
        .text("reason", validUtf8(report.reason, changed))
        .number("pages", report.pageCount)
        .real("seconds", static_cast<double>(static_cast<long long>(report.seconds * 1000.0 + 0.5)) / 1000.0);
    withPath(line, "output", report.outputPath).number("pages_recognised", report.pagesRecognised);
    if (!report.recognitionFailedPages.empty()) {
        std::string pages;
        for (int page : report.recognitionFailedPages) pages += (pages.empty() ? "" : ",") + std::to_string(page);
        line.raw("pages_not_recognised", "[" + pages + "]").text("recognition_problem", validUtf8(report.recognitionProblem, changed));
    }
    return line.line();
}

std::string missingInputLine(const std::string& path) {
    JsonLine line;
    withPath(line, "path", path);
    return line.text("status", "skipped").text("reason", "not found").number("pages", 0).real("seconds", 0).text("output", "").number("pages_recognised", 0).line();
}

std::string reportFileRefusal(const std::string& path, const std::vector<std::string>& inputFiles) {
    const std::optional<FileIdentity> report = fileIdentity(path);
    if (!report) return {};
    for (const std::string& input : inputFiles) {
        // The report's identity is known to exist here, so an input without one, such as a missing
        // file, never matches.
        if (fileIdentity(input) == report) return "is " + input + ", a file of this run";
    }
    // Only a regular file is looked into (the report may well be a pipe or a device).
    if (regularFileProblem(path).empty() && (hasPdfExtension(path) || pdfHeaderVersion(path) > 0)) {
        return "is a PDF file";
    }
    return {};
}

RunReport::~RunReport() { close(); }

bool RunReport::open(const std::string& path, std::string& error) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) error = std::strerror(errno);
    return file_ != nullptr;
}

void RunReport::fail() {
    // errno was cleared before the call, so zero means that no cause was given, and EIO stands in
    // for it.
    if (!failed_) error_ = std::strerror(errno != 0 ? errno : EIO);
    failed_ = true;
}

void RunReport::write(const std::string& line) {
    if (!file_) return;
    errno = 0;
    // The flush also brings out errors that buffering would hide until later, such as a full disk.
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) fail();
}

bool RunReport::close() {
    // A second call, such as the destructor's after an explicit close, touches no stream and
    // repeats the earlier answer.
    if (!file_) return !failed_;
    errno = 0;
    if (std::fclose(file_) != 0) fail();
    file_ = nullptr;
    return !failed_;
}

}  // namespace quillmark::cli
