/*
 * Builds font table entries by layering sources: the document's name for a face comes first, then
 * what the catalogue matches, then the PDF's own class. The family falls back to the default, so
 * it is not left empty.
 */
#include "faces/font_table.h"

#include "faces/document_face.h"

namespace quillmark::faces {

// The face of text that names none, in both writers.
constexpr const char* kDefaultFamily = "Arial";

std::string fontTableFamilyOf(const WriterFace& face) {
    std::string family = documentFaceOf(face.family).family;
    return family.empty() ? kDefaultFamily : family;
}

FontTableEntry fontTableEntryOf(FontCatalogue* faces, const WriterFace& face) {
    const DocumentFace document = documentFaceOf(face.family);
    FontTableEntry entry;
    entry.family = document.family.empty() ? kDefaultFamily : document.family;
    entry.faceClass = document.faceClass;
    if (faces) {
        // The match is asked for under the PDF's name, not entry.family, and always in the regular
        // style.
        const InstalledFace& installed = faces->match(FaceRequest{face.family, face.faceClass, false, false});
        if (installed.found) {
            if (entry.family != installed.family) entry.altName = installed.family;
            if (entry.faceClass == FaceClass::Unknown) entry.faceClass = installed.faceClass;
        }
    }
    if (entry.faceClass == FaceClass::Unknown) entry.faceClass = face.faceClass;
    // Pitch is derived last, because the class may come from any of the fallbacks above.
    entry.fixedPitch = entry.faceClass == FaceClass::Monospace;
    if (face.panose.size() == 10) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        for (std::uint8_t byte : face.panose) {
            // High nibble first: 0x2B gives "2B".
            entry.panose += kDigits[byte >> 4];
            entry.panose += kDigits[byte & 0xF];
        }
    }
    return entry;
}

}  // namespace quillmark::faces
