#include "faces/font_catalogue.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

// These tests read the fonts of scripts/packages.txt: Liberation (fonts-liberation2), DejaVu
// (fonts-dejavu-core) and OpenSymbol (with the office suite).

namespace quillmark::faces {
namespace {

const char* className(FaceClass faceClass) {
    switch (faceClass) {
    case FaceClass::Unknown: return "unknown";
    case FaceClass::Serif: return "serif";
    case FaceClass::Sans: return "sans";
    case FaceClass::Monospace: return "monospace";
    case FaceClass::Symbol: return "symbol";
    }
    return "?";
}

std::string describe(const FaceRequest& request) {
    return request.family + " (" + className(request.faceClass) + (request.bold ? ", bold" : "") +
           (request.italic ? ", italic" : "") + ")";
}

struct MatchCase {
    FaceRequest request;
    std::string family;         // empty: any installed face
    FaceClass installedClass;  // Unknown: of any class
};

// The standard faces and their clones stand in as their metric twins, whatever else is installed
// (URW's clones of them too); other names as fontconfig matches them.
TEST(FontCatalogueMatch, NamesTheMetricCompatibleInstalledFace) {
    const std::vector<MatchCase> cases = {
        {{"Times", FaceClass::Serif}, "Liberation Serif", FaceClass::Serif},
        {{"TimesNewRoman", FaceClass::Serif, true, false}, "Liberation Serif", FaceClass::Serif},
        {{"TimesNewRomanPSMT", FaceClass::Serif, false, true}, "Liberation Serif", FaceClass::Serif},
        {{"Times-Roman", FaceClass::Unknown}, "Liberation Serif", FaceClass::Serif},
        {{"NimbusRomNo9L", FaceClass::Serif}, "Liberation Serif", FaceClass::Serif},
        {{"Helvetica", FaceClass::Sans}, "Liberation Sans", FaceClass::Sans},
        {{"Arial", FaceClass::Sans, true, true}, "Liberation Sans", FaceClass::Sans},
        {{"ArialMT", FaceClass::Unknown}, "Liberation Sans", FaceClass::Sans},
        {{"KLMNOP+Arial,Bold", FaceClass::Sans, true, false}, "Liberation Sans", FaceClass::Sans},
        {{"Courier", FaceClass::Monospace}, "Liberation Mono", FaceClass::Monospace},
        {{"CourierNew", FaceClass::Monospace, true, false}, "Liberation Mono", FaceClass::Monospace},
        // The installed face's class is its own, whatever the PDF said.
        {{"CourierNewPSMT", FaceClass::Serif}, "Liberation Mono", FaceClass::Monospace},
        {{"Liberation Serif", FaceClass::Sans}, "Liberation Serif", FaceClass::Serif},
        // No free face has the Symbol face's widths: any installed face may stand in (OpenSymbol,
        // URW's Standard Symbols PS), of whatever class fontconfig files it under; the document
        // names the Symbol face as a symbol face all the same (document_face.h).
        {{"Symbol", FaceClass::Symbol}, "", FaceClass::Unknown},
    };
    FontCatalogue catalogue;
    ASSERT_EQ(catalogue.problem(), "");
    for (const MatchCase& c : cases) {
        const InstalledFace& installed = catalogue.match(c.request);
        EXPECT_TRUE(installed.found) << describe(c.request);
        if (!c.family.empty()) {
            EXPECT_EQ(installed.family, c.family) << describe(c.request);
        }
        if (c.installedClass != FaceClass::Unknown) {
            EXPECT_STREQ(className(installed.faceClass), className(c.installedClass)) << describe(c.request);
        }
    }
}

// Which face fontconfig picks for a family nobody has depends on what is installed (DejaVu,
// Liberation, Noto, ...); what the writers rely on is an installed face of the class asked for.
TEST(FontCatalogueMatch, UnknownNameTakesAFaceOfItsClass) {
    const std::vector<FaceRequest> requests = {
        {"QuillmarkNoSuchSerif", FaceClass::Serif},
        {"QuillmarkNoSuchSerif", FaceClass::Serif, true, true},
        {"QuillmarkNoSuchSans", FaceClass::Sans},
        {"QuillmarkNoSuchMono", FaceClass::Monospace},
        {"QuillmarkNoSuchMono", FaceClass::Monospace, false, true},
    };
    FontCatalogue catalogue;
    ASSERT_EQ(catalogue.problem(), "");
    for (const FaceRequest& request : requests) {
        const InstalledFace& installed = catalogue.match(request);
        EXPECT_TRUE(installed.found) << describe(request);
        EXPECT_NE(installed.family, request.family) << describe(request);
        EXPECT_FALSE(installed.family.empty()) << describe(request);
        EXPECT_STREQ(className(installed.faceClass), className(request.faceClass))
            << describe(request) << " -> " << installed.family;
    }
}

// A family the document knows keeps its own class whatever the PDF's descriptor flags say (CID
// fonts marked fixed pitch are common): its stand-in, installed or not, is of that class.
TEST(FontCatalogueMatch, KnownFamilyKeepsItsClassAgainstTheFlags) {
    struct KnownCase {
        FaceRequest request;  // with the class the flags gave
        FaceClass familyClass;
    };
    const KnownCase cases[] = {
        {{"Constantia", FaceClass::Monospace}, FaceClass::Serif},
        {{"LucidaSansUnicode", FaceClass::Monospace}, FaceClass::Sans},
        {{"CourierNewPSMT", FaceClass::Serif}, FaceClass::Monospace},
    };
    FontCatalogue catalogue;
    ASSERT_EQ(catalogue.problem(), "");
    for (const KnownCase& c : cases) {
        const InstalledFace& installed = catalogue.match(c.request);
        EXPECT_TRUE(installed.found) << describe(c.request);
        EXPECT_STREQ(className(installed.faceClass), className(c.familyClass))
            << describe(c.request) << " -> " << installed.family;
    }
}

struct MeasureCase {
    FaceRequest request;
    std::u16string text;
    double sizePoints;
    double expectedPoints;
};

// Liberation Sans, Serif and Mono have the advance widths of Arial, Times New Roman and Courier
// New, whose widths per 1000 em are public (H 722, e 556, l 222, o 556 in Arial regular). The
// pair kerning is the faces' own: A–V is -152, -264 and -102 of 2048 em in Liberation Sans,
// Serif and Serif Italic.
TEST(FontCatalogueMeasure, SumsTheAdvancesOfTheStyleFileWithPairKerning) {
    const FaceRequest sans{"Helvetica", FaceClass::Sans};
    const FaceRequest sansBold{"Arial", FaceClass::Sans, true, false};
    const FaceRequest serif{"Times", FaceClass::Serif};
    const FaceRequest serifBold{"TimesNewRoman", FaceClass::Serif, true, false};
    const FaceRequest serifItalic{"Times", FaceClass::Serif, false, true};
    const FaceRequest mono{"Courier", FaceClass::Monospace};
    const std::vector<MeasureCase> cases = {
        {sans, u"Hello", 12, (722 + 556 + 222 + 222 + 556) * 12 / 1000.0},
        {sansBold, u"Hello", 12, (722 + 556 + 278 + 278 + 611) * 12 / 1000.0},
        {serif, u"Am", 12, (722 + 778) * 12 / 1000.0},
        {serifItalic, u"Am", 12, (611 + 722) * 12 / 1000.0},
        {serifBold, u"Hello", 12, (778 + 444 + 278 + 278 + 500) * 12 / 1000.0},
        {mono, u"Hello", 10, 5 * 600 * 10 / 1000.0},
        {sans, u"AVA", 12, (3 * 1366 - 2 * 152) * 12 / 2048.0},
        {serif, u"AV", 20, (2 * 1479 - 264) * 20 / 2048.0},
        {serifItalic, u"AV", 20, (2 * 1251 - 102) * 20 / 2048.0},
        {mono, u"AV", 10, 2 * 600 * 10 / 1000.0},
        {sans, u"", 12, 0},
    };
    FontCatalogue catalogue;
    ASSERT_EQ(catalogue.problem(), "");
    for (const MeasureCase& c : cases) {
        std::optional<double> width = catalogue.measure(c.request, c.text, c.sizePoints);
        ASSERT_TRUE(width.has_value()) << describe(c.request);
        // Liberation rounds each width to its 2048-unit em: a quarter unit per 1000 em at most.
        EXPECT_NEAR(*width, c.expectedPoints, 0.02) << describe(c.request) << " text length " << c.text.size();
    }
}

TEST(FontCatalogueMeasure, WidthIsProportionalToSize) {
    FontCatalogue catalogue;
    const FaceRequest request{"Times", FaceClass::Serif, true, true};
    const std::u16string text = u"Typesetting, kerned: AVAWAY To.";
    std::optional<double> atOnePoint = catalogue.measure(request, text, 1);
    ASSERT_TRUE(atOnePoint.has_value());
    EXPECT_GT(*atOnePoint, 10.0);
    for (double size : {0.5, 7.5, 12.0, 96.0}) {
        std::optional<double> width = catalogue.measure(request, text, size);
        ASSERT_TRUE(width.has_value());
        EXPECT_NEAR(*width, *atOnePoint * size, 1e-9 * size) << size;
    }
}

// A character the face lacks is set in the face fontconfig falls back to, which here is DejaVu
// Sans for ☰ (1836/2048 em). One that no installed face has still takes room.
TEST(FontCatalogueMeasure, CharactersTheFaceLacksTakeRoom) {
    FontCatalogue catalogue;
    const FaceRequest sans{"Arial", FaceClass::Sans};
    std::optional<double> trigram = catalogue.measure(sans, u"\u2630", 12);
    ASSERT_TRUE(trigram.has_value());
    EXPECT_NEAR(*trigram, 1836 * 12 / 2048.0, 1e-9);
    std::optional<double> between = catalogue.measure(sans, u"H\u2630H", 12);
    ASSERT_TRUE(between.has_value());
    EXPECT_NEAR(*between, (1479 + 1836 + 1479) * 12 / 2048.0, 1e-9);

    for (const std::u16string& text : {std::u16string(u"\U0010FFFD"), std::u16string(1, u'\xD800')}) {
        std::optional<double> width = catalogue.measure(sans, text, 12);
        ASSERT_TRUE(width.has_value());
        EXPECT_GT(*width, 1.0) << "code unit " << static_cast<int>(text[0]);
    }
    // A pair of surrogates is one character: Old Italic A, which DejaVu Sans has (1550/2048 em).
    std::optional<double> oldItalic = catalogue.measure(sans, u"\U00010300", 12);
    ASSERT_TRUE(oldItalic.has_value());
    EXPECT_NEAR(*oldItalic, 1550 * 12 / 2048.0, 1e-9);
}

TEST(FontCatalogueConfiguration, UsesOnlyTheFontsOfItsConfiguration) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.file("fonts"));
    std::filesystem::copy_file("/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf",
                               dir.file("fonts/LiberationMono-Regular.ttf"));
    std::string config = dir.write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + dir.file("fonts") +
                                                     "</dir></fontconfig>\n");
    FontCatalogue catalogue(config);
    ASSERT_EQ(catalogue.problem(), "");
    const FaceRequest times{"Times", FaceClass::Serif};
    const InstalledFace& installed = catalogue.match(times);
    EXPECT_TRUE(installed.found);
    EXPECT_EQ(installed.family, "Liberation Mono");
    EXPECT_EQ(installed.faceClass, FaceClass::Monospace);
    EXPECT_EQ(catalogue.measure(times, u"Hello", 10), 5 * 1229 * 10 / 2048.0);
}

// A standard face is measured in the family the document names where that is installed, else in
// its metric twin, whatever fontconfig would pick for the PDF's name: here its configuration
// prefers Liberation Mono for Times, and in the second a face installed as Times New Roman (the
// Liberation Mono file under that name) stands for a machine that has it.
TEST(FontCatalogueConfiguration, MeasuresInTheNamedFamilyElseInItsMetricTwin) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.file("fonts"));
    for (const char* file : {"LiberationSerif-Regular.ttf", "LiberationMono-Regular.ttf"}) {
        std::filesystem::copy_file(std::string("/usr/share/fonts/truetype/liberation2/") + file,
                                   dir.file(std::string("fonts/") + file));
    }
    const std::string preferMono =
        "<alias binding=\"strong\"><family>Times</family><prefer><family>Liberation Mono</family></prefer></alias>";
    const std::string monoAsTimesNewRoman =
        "<match target=\"scan\"><test name=\"family\"><string>Liberation Mono</string></test>"
        "<edit name=\"family\" mode=\"assign\"><string>Times New Roman</string></edit></match>";
    struct ConfigCase {
        std::string config;
        std::string family;
        double helloAtTen;
    };
    const std::vector<ConfigCase> cases = {
        {preferMono, "Liberation Serif", (722 + 444 + 278 + 278 + 500) * 10 / 1000.0},
        {preferMono + monoAsTimesNewRoman, "Times New Roman", 5 * 1229 * 10 / 2048.0},
    };
    int number = 0;
    for (const ConfigCase& c : cases) {
        const std::string config =
            dir.write("fonts" + std::to_string(++number) + ".conf",
                      "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + dir.file("fonts") + "</dir>" + c.config +
                          "</fontconfig>\n");
        FontCatalogue catalogue(config);
        ASSERT_EQ(catalogue.problem(), "");
        const FaceRequest times{"Times-Roman", FaceClass::Unknown};
        EXPECT_EQ(catalogue.match(times).family, c.family) << c.config;
        std::optional<double> width = catalogue.measure(times, u"Hello", 10);
        ASSERT_TRUE(width.has_value());
        EXPECT_NEAR(*width, c.helloAtTen, 0.02) << c.config;
    }
}

TEST(FontCatalogueConfiguration, WithoutFontsSaysWhyAndMeasuresNothing) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.file("empty"));
    struct ConfigCase {
        std::string config;
        std::string problem;
    };
    const std::vector<ConfigCase> cases = {
        {dir.file("missing.conf"), "no fontconfig configuration at " + dir.file("missing.conf")},
        {dir.write("unreadable.conf", "<fontconfig><dir>"), "fontconfig could not read its configuration"},
        {dir.write("none.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n"),
         "fontconfig lists no installed fonts"},
        {dir.write("empty.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + dir.file("empty") +
                                     "</dir></fontconfig>\n"),
         "fontconfig lists no installed fonts"},
    };
    for (const ConfigCase& c : cases) {
        FontCatalogue catalogue(c.config);
        EXPECT_EQ(catalogue.problem().substr(0, c.problem.size()), c.problem) << c.config;
        const FaceRequest request{"Times", FaceClass::Serif, true, false};
        const InstalledFace& installed = catalogue.match(request);
        EXPECT_FALSE(installed.found) << c.config;
        EXPECT_EQ(installed.family, "Times") << c.config;
        EXPECT_EQ(installed.faceClass, FaceClass::Serif) << c.config;
        EXPECT_EQ(catalogue.measure(request, u"Hello", 12), std::nullopt) << c.config;
    }
}

}  // namespace
}  // namespace quillmark::faces
