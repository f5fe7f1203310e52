/*
 * Builds a PDF's summary as text pieces tagged with formats, in two halves. The head needs only
 * the facts readFileFacts gathers from the file system; the body needs the data of an opened
 * document and continues directly after the head. Tabs and line breaks are part of the pieces'
 * texts, so joining the pieces in order gives the finished plain text.
 */
#include "summary/file_summary.h"

#include <cstdio>
#include <filesystem>

#include "summary/file_fact_format.h"
#include "platform/file_info.h"

namespace quillmark {

FileFacts readFileFacts(const std::string& path) {
    FileFacts facts;
    std::error_code error;
    // The error_code form reports failure without throwing; the path is then shown as it was
    // given.
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    facts.longPath = error ? path : absolute.string();
    // An unknown size becomes 0 and is shown as "0 KB (0 Bytes)", while an unknown time stays
    // empty and is shown as "Unknown".
    facts.size = fileSize(path).value_or(0);
    facts.creationTime = fileCreationTime(path);
    return facts;
}

std::string summaryCreationTime(std::optional<std::time_t> time) {
    std::string text = time ? formatCreationTime(*time) : std::string();
    // Covers both a missing time and one that formatCreationTime could not convert.
    return text.empty() ? "Unknown" : text;
}

std::vector<SummaryPiece> fileSummaryHead(const FileFacts& file) {
    std::vector<SummaryPiece> pieces;
    pieces.push_back({SummaryFormat::Title, file.longPath + "\n"});
    pieces.push_back({SummaryFormat::FirstHeading, "Summary:\n"});
    // The KB figure drops the remainder, so 1536 bytes read "1 KB (1,536 Bytes)".
    pieces.push_back({SummaryFormat::Plain, "\tFile Size: " + formatByteCount(file.size / 1024) + " KB (" +
                                                formatByteCount(file.size) + " Bytes)\n"});
    pieces.push_back({SummaryFormat::Plain, "\tCreation Time: " + summaryCreationTime(file.creationTime) + "\n"});
    pieces.push_back({SummaryFormat::Heading, "PDF Description:\n"});
    return pieces;
}

namespace {

std::string oneDecimal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

const char* allowed(bool yes) { return yes ? "Allowed" : "Not Allowed"; }

}  // namespace

std::string acrobatVersionSuffix(double pdfVersion) {
    static const struct {
        const char* version;
        const char* suffix;
    } kSuffixes[] = {
        {"1.0", " (Acrobat 1.x) "}, {"1.1", " (Acrobat 2.x) "}, {"1.2", " (Acrobat 3.x) "},
        {"1.3", " (Acrobat 4.x) "}, {"1.4", " (Acrobat 5.x) "}, {"1.5", " (Acrobat 6.x) "},
        {"1.6", " (Acrobat 7.x) "},
    };
    // Compares the rounded text, not the number, because a value such as 1.4 has no exact binary
    // form; 1.3999 also becomes "1.4" and finds its entry.
    std::string text = oneDecimal(pdfVersion);
    for (const auto& entry : kSuffixes) {
        if (text == entry.version) return entry.suffix;
    }
    return " (Unknown Acrobat Version) ";
}

std::vector<SummaryPiece> documentSummaryBody(const DocumentSummary& document) {
    // Page size in pixels at 96 dpi. A document without pages has no first page to measure and
    // shows 0 x 0.
    char size[128];
    // Converts points, 72 to the inch, to pixels by 96/72 = 4/3: a page of 612 x 792 points shows
    // as "816 x 1056".
    std::snprintf(size, sizeof size, "%.0f x %.0f", document.pageWidth * 4.0 / 3.0, document.pageHeight * 4.0 / 3.0);
    std::string description = "\tPDF Version: " + oneDecimal(document.pdfVersion) +
                              acrobatVersionSuffix(document.pdfVersion) + "\n" + "\tPage Size: " + size +
                              " Pixel\n" + "\tNumber of Pages: " + std::to_string(document.pageCount) + "\n";
    // The last line has no line break, so the summary ends without an empty line; a piece added
    // after it would have to start with one.
    std::string security = std::string("\tPrinting: ") + allowed(document.canPrint) + "\n" +
                           "\tDocument Assembly: " + allowed(document.canChange) + "\n" +
                           "\tContent Copying or Extraction: " + allowed(document.canCopy) + "\n" +
                           "\tCommenting: " + allowed(document.canAddNotes);
    return {
        {SummaryFormat::Plain, description},
        {SummaryFormat::Heading, "PDF Security:\n"},
        {SummaryFormat::Plain, security},
    };
}

std::string summaryPlainText(const std::vector<SummaryPiece>& pieces) {
    std::string text;
    for (const SummaryPiece& piece : pieces) text += piece.text;
    return text;
}

}  // namespace quillmark
