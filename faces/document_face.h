#pragma once
// How the document names a face of the PDF, so that it reads right where it is opened: most of our
// documents are opened in a word processor on another machine, which has the faces its users have
// and none of this machine's.
//
// The standard faces go under the names those users have: Times as Times New Roman, Helvetica as
// Arial, Courier as Courier New, the Symbol face as Symbol (their free clones, such as URW's Nimbus
// faces, too). A face of the common office families a PDF names in its PostScript spelling
// ("TimesNewRomanPSMT", "SegoeUI", "CourierNewPS") gets its family's own spelling. Any other face
// keeps the PDF's family name: its subset tag and a suffix of style words are dropped ("ABCDEF+
// Calibri-Bold" is Calibri; bold and italic are attributes of the runs), anything else stays.
//
// Where a free face has the named family's advance widths (Liberation for Times New Roman, Arial
// and Courier New, Carlito for Calibri, Caladea for Cambria), it is that family's metric twin:
// a line measured in the twin comes out as long as in the named face, in the word processor that
// has it and in the office suite that draws the twin instead.

#include "records/writer_model.h"

#include <string>
#include <string_view>

namespace quillmark::faces {

struct DocumentFace {
    std::string family;                        // e.g. "Times New Roman", "Calibri", "CMR10"
    FaceClass faceClass = FaceClass::Unknown;  // known for the office families; Unknown otherwise
    std::string_view metricTwin;               // e.g. "Liberation Serif"; empty when none is known
};

// The document's face for a face name of the record file (the PDF's name, normalised).
DocumentFace documentFaceOf(std::string_view pdfFamily);

// The PDF name without its subset tag ("ABCDEF+").
std::string_view withoutSubsetTag(std::string_view name);

// A PostScript family name without the tail PDFs add to the common TrueType faces' names:
// "ArialMT", "TimesNewRomanPSMT", "CourierNewPS". The name itself when it has none.
std::string_view withoutPostScriptTail(std::string_view family);

// Family names compare as fontconfig compares them: ignoring case and blanks.
bool sameFamilyName(std::string_view a, std::string_view b);

}  // namespace quillmark::faces
