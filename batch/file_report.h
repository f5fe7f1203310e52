#pragma once
// The outcome of one file of a run, as the worker reports it to its host and callers.

#include <string>

namespace quillmark {

// What became of one file of the run.
enum class FileResult {
    Converted,       // its document is in place (the ".doc", or the ".rtf" when that is the output)
    NotOpened,       // wrong password, damaged file, not a PDF
    EmptyPageRange,  // the page range selects no page; the run ends here
    Stopped,         // a stop request came before its document was in place; nothing was kept
    WriterFailed,    // the record file or the RTF file could not be written
    SameOutput,      // another file of the run is converted to the same document; skipped
    OfficeFailed,    // the office suite did not save it (its RTF file may be kept, see outputPath)
    NotReached,      // the run ended before it (a page range error on an earlier file)
};

// A short English word for a result ("converted", "skipped", "failed", "stopped").
const char* fileResultKind(FileResult result);

struct FileReport {
    std::string path;        // the source
    int row = 0;             // the file list row it came from
    std::string outputPath;  // the document in place; for OfficeFailed the RTF file kept, if any
    FileResult result = FileResult::NotOpened;
    std::string reason;      // why it was not converted, in words; empty when converted
    int pageCount = 0;       // pages of the document (0 when it could not be opened)
    int pagesConverted = 0;
    // Wall-clock seconds spent on it: its pages and companion writer, and for a document the office
    // suite saves an equal share of the office phase.
    double seconds = 0;
};

}  // namespace quillmark
