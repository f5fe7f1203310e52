#pragma once
// The marked-content operators of a page in the order the core's interpreter executes them, with
// the text-showing operators between them. The core tells the output device about "BMC", about
// "BDC" with an inline dictionary and about an "EMC" that closes a sequence opened on the same
// page; it says nothing of a "BDC" whose properties are a named resource, nor of an "EMC" without
// an open sequence on the page. The scan supplies those, so that the process-wide stack can apply
// them at the right moment between the operators the device does hear about.

#include <string>
#include <vector>

#include <PDFDoc.h>

class Annot;

namespace quillmark {

struct ScannedOperator {
    enum Kind {
        kReportedBegin,   // BMC, or BDC with an inline dictionary: the device hears of it
        kNamedBegin,      // BDC whose properties operand is a name: the device hears nothing
        kReportedEnd,     // EMC closing a sequence opened on this page: the device hears of it
        kStrayEnd,        // EMC with no sequence open on this page: the device hears nothing
        kText,            // a text-showing operator with a font set: the device hears of it
    } kind;
    std::string tag;      // BMC/BDC tag
    std::string name;     // kNamedBegin: the properties name
    // Begins: the marked-content id of the properties (inline, or the named resource's), -1 for
    // none; and the form XObject whose content stream holds the operator (-1 for the page's own
    // content, kAppearanceStream for an annotation's appearance).
    int mcid = -1;
    int streamNum = -1;
    int streamGen = -1;
};

inline constexpr int kAppearanceStream = -2;

// Scans the page content, the forms it draws, and the appearances of the annotations for which
// drawn(annot) is true (in annotation order).
std::vector<ScannedOperator> scanPageMarkedContent(PDFDoc& document, int pageNumber,
                                                   bool (*drawn)(Annot* annot));

}  // namespace quillmark
