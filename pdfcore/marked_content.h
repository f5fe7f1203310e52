#pragma once
// The marked-content sequences open while a page is interpreted: one process-wide stack, oldest
// entry first, fed by the capture device as the core reports "BMC", "BDC" and "EMC". It is not
// tied to a page or a document: a sequence left open at the end of a page stays open for the
// following pages and documents of the same run.

#include <optional>
#include <string>
#include <vector>

#include <Object.h>

namespace quillmark {

struct MarkedContentEntry {
    int operandCount = 1;                 // 1 for "BMC", 2 for "BDC"
    std::string tag;                      // the tag name
    std::optional<Object> properties;     // private copy of an inline property dictionary
};

// A sequence opened. properties is the inline dictionary of a "BDC", null for "BMC".
void markedContentBegin(const char* tag, Dict* properties);
// A sequence closed: the newest entry opened is removed; nothing when none is open.
void markedContentEnd();
// Called at the start of every page, so that the pairing of opening and closing operators that
// the core reports can be followed per page.
void markedContentPageStart();

// True when an open sequence is tagged "PointText" with an inline dictionary whose "Vertical"
// entry is the boolean true (a reference stored there is not followed).
bool isVerticalPointText();

// Read access for diagnostics and tests.
const std::vector<MarkedContentEntry>& markedContentStack();
// Empties the stack (tests only; the program never does).
void clearMarkedContentStack();

}  // namespace quillmark
