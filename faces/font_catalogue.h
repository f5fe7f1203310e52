#pragma once
// Which installed face stands in for a face the PDF names, and how wide a text is in it.
//
// The document names the faces as their readers know them (document_face.h). Whoever draws a run
// draws it in a face it has: the word processor of a reader that has the named face, in that face;
// the office suite here, in the face fontconfig picks for it. Where the named family has a metric
// twin (Liberation Serif for Times New Roman, Carlito for Calibri, ...), the catalogue measures in
// the family itself where it is installed, else in the twin where that is, whatever else is
// installed: every reader then lays the line out with the same advance widths. Otherwise the installed face is the one fontconfig picks
// for the PDF's face, else the default of the face's class. The catalogue measures with that
// face's file, so the writer can set the character spacing that makes each line end where it ends
// in the PDF.
//
// Measures follow the office suite's layout: unhinted advances plus the face's pair kerning.
// LibreOffice kerns text it reads from RTF by default (its default paragraph style turns pair
// kerning on, and the .doc it saves keeps it); the kerning comes from the face's kern table. A
// character the face lacks is measured in the face fontconfig falls back to for it; one that no
// installed face has counts as the face's missing-glyph box.
//
// A catalogue caches every face it opened and every glyph it measured. It is not thread-safe: one
// per writer.

#include "records/writer_model.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillmark::faces {

// A face as the PDF names it.
struct FaceRequest {
    std::string family;  // the PDF's face name without subset tag, e.g. "Times", "ArialMT", "CMR10"
    FaceClass faceClass = FaceClass::Unknown;
    bool bold = false;
    bool italic = false;

    auto operator<=>(const FaceRequest&) const = default;
};

// The installed face that stands in for a request.
struct InstalledFace {
    std::string family;  // as fontconfig and the office suite name it, e.g. "Liberation Serif"
    FaceClass faceClass = FaceClass::Unknown;  // of the installed face, for the font table's family kind
    bool found = false;  // false only when no face can be matched at all; then family is the request's
};

// How far a face reaches above and below its baseline, in ems: the word processor's single line
// is their sum (an exactly spaced line shares its height otherwise: line_fit.h).
struct FaceHeights {
    double ascent = 0;
    double descent = 0;
};

class FontCatalogue {
public:
    // With the system's fontconfig configuration.
    FontCatalogue();
    // With the fontconfig configuration in `configFile` only.
    explicit FontCatalogue(const std::filesystem::path& configFile);
    ~FontCatalogue();
    FontCatalogue(const FontCatalogue&) = delete;
    FontCatalogue& operator=(const FontCatalogue&) = delete;

    // Empty when faces can be matched; otherwise why none can (the configuration did not load, or
    // it lists no fonts). Every request is then not found and nothing can be measured.
    const std::string& problem() const;

    // The installed face standing in for the request. The reference stays valid as long as the
    // catalogue.
    const InstalledFace& match(const FaceRequest& request);

    // Advance width in points of `text` set in the matched face (its bold or italic file where one
    // is installed) at `sizePoints`. Nothing when the request is not found or its file cannot be
    // read.
    std::optional<double> measure(const FaceRequest& request, std::u16string_view text, double sizePoints);

    // The ascender and descender of the matched face's file; nothing when it cannot be read.
    std::optional<FaceHeights> heights(const FaceRequest& request);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace quillmark::faces
