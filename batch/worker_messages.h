#pragma once
// The lines a worker process of a parallel run and the program that started it exchange on
// pipes. Every worker tells what it claimed, that a file was opened and how many pages it has, its
// page progress and the final outcome of a file. A worker started as a program of its own
// (batch/worker_pool.h) also asks its parent for what a forked copy would simply have: the run's
// list, the next entry to convert, the settings, a row's passwords; the parent answers each request
// with one line. Text fields are escaped so that any path or reason fits on one line.

#include <cstddef>
#include <optional>
#include <string>

#include <vector>

#include "batch/conversion_host.h"
#include "batch/file_report.h"
#include "settings/convert_settings.h"

namespace quillmark {

struct WorkerMessage {
    enum class Kind { Claimed, Started, PageProgress, Finished };
    Kind kind = Kind::Claimed;
    std::size_t entry = 0;  // index into the run's list
    int pageCount = 0;      // Started; PageProgress: the position in the file, 0 to 100
    std::string text;       // PageProgress: "Page 3 of 12, 25%"
    FileReport report;      // Finished (path and row are the list's, not sent)
};

// The message as one line, ending in a line feed.
std::string encodeWorkerMessage(const WorkerMessage& message);
// A line without its line feed; nothing when it is no message (a damaged or foreign line).
std::optional<WorkerMessage> decodeWorkerMessage(const std::string& line);

// The outcome of a file a worker claimed but never reported: stopped when the run was, otherwise
// failed because its worker ended (howItEnded: "it was killed by signal 9 (Killed)").
void markUnreported(FileReport& report, bool stopped, const std::string& howItEnded);

// What a worker started as a program asks of its parent. Every request but EndClaims is answered
// with one line.
struct WorkerRequest {
    enum class Kind {
        Claim,       // the next entry to convert: a ClaimAnswer
        EndClaims,   // the run ends early (a page range that selects no page); no answer
        Settings,    // the settings as the shell has them now: a settings line
        Passwords,   // the passwords of `row`: a passwords line
        RunMessage,  // show `text` and answer once the user has dismissed it: "shown"
    };
    Kind kind = Kind::Claim;
    int row = 0;
    std::string text;
};

std::string encodeWorkerRequest(const WorkerRequest& request);
std::optional<WorkerRequest> decodeWorkerRequest(const std::string& line);

// The run as the parent hands it to a worker started as a program: its first line says whether the
// RTF file is the output and how many entries follow, one line each.
std::string encodeRunLines(const std::vector<ConversionEntry>& entries, bool rtfIsOutput);
// The first line: the entry count and the RTF flag; an entry line: the entry.
std::optional<std::pair<std::size_t, bool>> decodeRunHeader(const std::string& line);
std::optional<ConversionEntry> decodeRunEntry(const std::string& line);

// The answers. A claim answer holds an index into the run's list, or nothing once none is left.
std::string encodeClaimAnswer(std::optional<std::size_t> entry);
std::optional<std::optional<std::size_t>> decodeClaimAnswer(const std::string& line);
// The settings a conversion reads (the default passwords stay with the parent).
std::string encodeSettingsAnswer(const ConvertSettings& settings);
std::optional<ConvertSettings> decodeSettingsAnswer(const std::string& line);
std::string encodePasswordsAnswer(const RowPasswords& passwords);
std::optional<RowPasswords> decodePasswordsAnswer(const std::string& line);
inline constexpr const char* kShownAnswer = "shown\n";

}  // namespace quillmark
