#include "faces/document_face.h"
#include "faces/font_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark::faces {
namespace {

struct NameCase {
    std::string pdfName;  // as the record file holds it: the PDF's name, normalised
    std::string family;
    FaceClass faceClass;
    std::string metricTwin;
};

TEST(DocumentFace, NamesTheStandardFacesAsWordUsersHaveThemAndOthersByTheirFamily) {
    const std::vector<NameCase> cases = {
        {"Times-Roman", "Times New Roman", FaceClass::Serif, "Liberation Serif"},
        {"Times", "Times New Roman", FaceClass::Serif, "Liberation Serif"},
        {"TimesNewRomanPSMT", "Times New Roman", FaceClass::Serif, "Liberation Serif"},
        {"TimesNewRomanPS", "Times New Roman", FaceClass::Serif, "Liberation Serif"},
        {"NimbusRomNo9L-Regu", "Times New Roman", FaceClass::Serif, "Liberation Serif"},
        {"Helvetica", "Arial", FaceClass::Sans, "Liberation Sans"},
        {"Helvetica-Oblique", "Arial", FaceClass::Sans, "Liberation Sans"},
        {"ArialMT", "Arial", FaceClass::Sans, "Liberation Sans"},
        {"KLMNOP+Arial,", "Arial", FaceClass::Sans, "Liberation Sans"},
        {"NimbusSans-Regular", "Arial", FaceClass::Sans, "Liberation Sans"},
        {"ArialNarrow", "Arial Narrow", FaceClass::Sans, "Liberation Sans Narrow"},
        {"Courier", "Courier New", FaceClass::Monospace, "Liberation Mono"},
        {"Courier-Oblique", "Courier New", FaceClass::Monospace, "Liberation Mono"},
        {"CourierNewPSMT", "Courier New", FaceClass::Monospace, "Liberation Mono"},
        {"NimbusMonoPS-Regular", "Courier New", FaceClass::Monospace, "Liberation Mono"},
        {"Symbol", "Symbol", FaceClass::Symbol, ""},
        {"StandardSymbolsPS", "Symbol", FaceClass::Symbol, ""},
        {"ABCDEF+Calibri", "Calibri", FaceClass::Sans, "Carlito"},
        {"ABCDEF+Calibri-Bold", "Calibri", FaceClass::Sans, "Carlito"},
        {"Cambria", "Cambria", FaceClass::Serif, "Caladea"},
        // An office family the PDF spells without its blanks, and one whose weight is a family.
        {"SegoeUI", "Segoe UI", FaceClass::Sans, ""},
        {"ABCDEF+Calibri-Light", "Calibri Light", FaceClass::Sans, ""},
        {"LucidaSansUnicode", "Lucida Sans Unicode", FaceClass::Sans, ""},
        {"MS-Mincho", "MS Mincho", FaceClass::Serif, ""},
        // Other faces keep the PDF's family; only a suffix of style words goes.
        {"CMR10", "CMR10", FaceClass::Unknown, ""},
        {"QRSTUV+MinionPro-Regular", "MinionPro", FaceClass::Unknown, ""},
        {"URWPalladioL-ReguItal", "URWPalladioL", FaceClass::Unknown, ""},
        {"MinionPro-Semibold", "MinionPro-Semibold", FaceClass::Unknown, ""},
        {"HelveticaNeue", "HelveticaNeue", FaceClass::Unknown, ""},
        {"Abcdef+Font", "Abcdef+Font", FaceClass::Unknown, ""},
    };
    for (const NameCase& c : cases) {
        const DocumentFace face = documentFaceOf(c.pdfName);
        EXPECT_EQ(face.family, c.family) << c.pdfName;
        EXPECT_EQ(face.faceClass, c.faceClass) << c.pdfName;
        EXPECT_EQ(face.metricTwin, c.metricTwin) << c.pdfName;
    }
}

// Without a catalogue a face has no alternative; its class is the office family's where known,
// else the PDF's, only a monospace face has a fixed pitch, and its PANOSE is the PDF's.
TEST(FontTableEntry, TakesTheOfficeFamilysClassOverThePdfs) {
    const FontTableEntry times = fontTableEntryOf(nullptr, WriterFace{"Times-Roman", FaceClass::Unknown, {}});
    EXPECT_EQ(times.family, "Times New Roman");
    EXPECT_EQ(times.altName, "");
    EXPECT_EQ(times.faceClass, FaceClass::Serif);
    EXPECT_FALSE(times.fixedPitch);
    const FontTableEntry courier = fontTableEntryOf(nullptr, WriterFace{"Courier", FaceClass::Serif, {}});
    EXPECT_EQ(courier.faceClass, FaceClass::Monospace);
    EXPECT_TRUE(courier.fixedPitch);
    const FontTableEntry other = fontTableEntryOf(nullptr, WriterFace{"CMTT10", FaceClass::Monospace, {}});
    EXPECT_EQ(other.family, "CMTT10");
    EXPECT_EQ(other.faceClass, FaceClass::Monospace);
    EXPECT_TRUE(other.fixedPitch);
    EXPECT_EQ(fontTableEntryOf(nullptr, WriterFace{"", FaceClass::Unknown, {}}).family, "Arial");
    // The PDF's PANOSE in hexadecimal; none where the record gives other than ten bytes.
    EXPECT_EQ(fontTableEntryOf(nullptr, WriterFace{"Calibri", FaceClass::Unknown, {2, 15, 5, 2, 2, 2, 4, 3, 2, 4}}).panose,
              "020F0502020204030204");
    EXPECT_EQ(fontTableEntryOf(nullptr, WriterFace{"Calibri", FaceClass::Unknown, {2, 15, 5}}).panose, "");
}

}  // namespace
}  // namespace quillmark::faces
