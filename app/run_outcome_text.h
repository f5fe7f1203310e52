#pragma once
// What the window says about the outcome of a run: a file's outcome in words ("Converted: PATH",
// "Skipped: why"), its mark on the file's row, and the run's end with how many files came out how.

#include <QString>

#include "batch/file_report.h"
#include "ui/status_icon.h"

namespace quillmark {

struct RunTally;

// "Converted: " and the document's path, or the kind ("Skipped", "Failed", "Stopped") and why.
QString outcomeText(const FileReport& report);

ui::StatusMark outcomeMark(FileResult result);

// "Convert finished: 1 of 3 files converted, 1 failed, 1 skipped." ("Convert stopped: ..." after a
// stop); kinds no file came out as are left out.
QString runEndText(const RunTally& tally);

}  // namespace quillmark
