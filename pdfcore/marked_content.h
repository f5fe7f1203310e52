#pragma once
// The marked-content sequences open while a page is interpreted: one process-wide stack, oldest
// entry first, fed by the capture device as the core reports "BMC", "BDC" and "EMC". It is not
// tied to a page or a document: a sequence left open at the end of a page stays open for the
// following pages and documents of the same run, until an "EMC" closes it.
//
// The core does not report every operator to the device (see marked_content_scan.h). For each
// page drawn through displayPageForCapture, a scan of the page's operators supplies the missing
// ones; the device's own reports (begin, end, each text-showing operator) keep the scan in step.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <Object.h>

#include "pdfcore/marked_content_scan.h"

namespace quillmark {

struct MarkedContentEntry {
    int operandCount = 1;                 // 1 for "BMC", 2 for "BDC"
    std::string tag;                      // the tag name
    std::optional<Object> properties;     // private copy of an inline property dictionary
    std::string propertiesName;           // the name of a properties resource (not resolved)
    // The marked-content id of its properties, -1 for none; the form XObject whose content stream
    // opened it (-1 for the page's own content; see ScannedOperator).
    int mcid = -1;
    int streamNum = -1;
    int streamGen = -1;
};

// Reported by the capture device.
void markedContentBegin(const char* tag, Dict* properties);  // BMC (null properties) or BDC
void markedContentEnd();                                     // EMC
void markedContentText();                                    // a text-showing operator begins
void markedContentPageStart();
void markedContentPageEnd();

// Set before a page is drawn: produces the page's scan when it is first needed.
void markedContentPlanPage(std::function<std::vector<ScannedOperator>()> scan);

// True when an open sequence is tagged "PointText" with an inline dictionary whose "Vertical"
// entry is the boolean true (a reference stored there is not followed).
bool isVerticalPointText();

// The innermost open sequence with a marked-content id; null when none is open. Content drawn
// inside an /Artifact sequence is flagged through insideArtifact().
const MarkedContentEntry* innermostMarkedContentId();
bool insideArtifact();

// Read access for diagnostics and tests.
const std::vector<MarkedContentEntry>& markedContentStack();
// Empties the stack (tests only; the program never does).
void clearMarkedContentStack();

}  // namespace quillmark
