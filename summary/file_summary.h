#pragma once
// The text of a PDF file's summary, as the summary box shows it and `quillmark-cli info` prints it:
// a list of pieces, each with the character format it is shown in. The desktop applies the
// formats; the command line prints the plain text.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "pdfcore/document_queries.h"

namespace quillmark {

enum class SummaryFormat {
    Title,         // the path line: bold, dark blue
    FirstHeading,  // "Summary:": bold, underlined, black
    Heading,       // "PDF Description:", "PDF Security:": bold, underlined, black
    Plain,         // every value line: not bold, not underlined, black
};

struct SummaryPiece {
    SummaryFormat format;
    std::string text;
};

// What the file system says about the file, read afresh for every summary.
struct FileFacts {
    std::string longPath;                    // absolute form of the path
    std::uint64_t size = 0;                  // 0 when the file cannot be read
    std::optional<std::time_t> creationTime; // nothing when it cannot be read
};

FileFacts readFileFacts(const std::string& path);

// The path, "Summary:", the size and time lines and the "PDF Description:" heading: everything
// shown before the document is opened, and all that stays when it does not open.
std::vector<SummaryPiece> fileSummaryHead(const FileFacts& file);

// Version, page size, page count, then the "PDF Security:" heading and the four permissions.
std::vector<SummaryPiece> documentSummaryBody(const DocumentSummary& document);

// " (Acrobat 5.x) " for "1.4" and so on; " (Unknown Acrobat Version) " for anything else.
std::string acrobatVersionSuffix(double pdfVersion);

// "%H:%M:%S %m/%d/%Y" in local time; "Unknown" without a time.
std::string summaryCreationTime(std::optional<std::time_t> time);

// The pieces' texts one after the other, without formats.
std::string summaryPlainText(const std::vector<SummaryPiece>& pieces);

}  // namespace quillmark
