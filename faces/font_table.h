#pragma once
// A face as the document's font table lists it, the same in both writers: the name the runs give
// (see document_face.h), and for a reader that lacks the face, the face that stands in for it on
// this machine, its class, its pitch and its PANOSE where the PDF gives one.

#include "faces/font_catalogue.h"
#include "records/writer_model.h"

#include <string>

namespace quillmark::faces {

struct FontTableEntry {
    std::string family;   // the name the runs give, never empty
    std::string altName;  // the installed face standing in for it here; empty when none or the same
    FaceClass faceClass = FaceClass::Unknown;  // the office family's, else the installed face's, else the PDF's
    bool fixedPitch = false;
    std::string panose;  // the PDF's PANOSE for the face, twenty hexadecimal digits; empty when it gives none
};

// The name the runs give the face.
std::string fontTableFamilyOf(const WriterFace& face);

// The entry of a face of the record file; without a catalogue it has no alternative and the
// PDF's class where the family's is not known.
FontTableEntry fontTableEntryOf(FontCatalogue* faces, const WriterFace& face);

}  // namespace quillmark::faces
