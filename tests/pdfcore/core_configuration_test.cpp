// Where the core's configuration and data files are found, and that the files really take effect:
// text of a CID font without ToUnicode extracts only through the configured CMaps and tables.
#include "pdfcore/core_configuration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <unistd.h>

#include <PDFDoc.h>
#include <TextOutputDev.h>
#include <goo/GooString.h>

#include "pdfcore/resource_file.h"
#include "tests/support/corpus.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

const std::string kPopplerData = "/usr/share/poppler";

// Runs a test body with a given current directory, program directory, TMPDIR and HOME.
class Surroundings {
public:
    Surroundings(const std::string& workingDirectory, const std::string& programDirectory,
                 const std::string& temporaryDirectory, const std::string& home)
        : oldWorking_(fs::current_path()) {
        saveEnv("TMPDIR", oldTmp_);
        saveEnv("HOME", oldHome_);
        fs::current_path(workingDirectory);
        setenv("TMPDIR", temporaryDirectory.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setExeDirectoryForTesting(programDirectory);
    }
    ~Surroundings() {
        fs::current_path(oldWorking_);
        restoreEnv("TMPDIR", oldTmp_);
        restoreEnv("HOME", oldHome_);
        refreshExeDirectory();
    }

private:
    static void saveEnv(const char* name, std::optional<std::string>& into) {
        if (const char* value = std::getenv(name)) into = value;
    }
    static void restoreEnv(const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    fs::path oldWorking_;
    std::optional<std::string> oldTmp_;
    std::optional<std::string> oldHome_;
};

// Text of page 1 through the core's own text device, with the configuration in force.
std::string extractText(const std::string& path) {
    createCoreConfiguration();
    std::string text;
    {
        PDFDoc document(std::make_unique<GooString>(path));
        if (document.isOk()) {
            TextOutputDev device(nullptr, true, 0, false, false);
            document.displayPage(&device, 1, 72, 72, 0, true, false, false);
            std::unique_ptr<GooString> found(device.getText(-1e6, -1e6, 1e6, 1e6));
            for (char c : found->toStr()) {
                if (c != '\n' && c != ' ' && c != '\f') text += c;
            }
        }
    }
    destroyCoreConfiguration();
    return text;
}

// One line of Japanese in a non-embedded CID font through the predefined CMap 90ms-RKSJ-H, no
// ToUnicode: "\x82\xa0\x82\xa2" is HIRAGANA A, I in Shift-JIS.
std::string writeShiftJisPdf(const TempDir& dir) {
    test::PdfBuilder pdf;
    test::PdfType0FontSpec font;
    font.baseFont = "MS-Mincho";
    font.encoding = "90ms-RKSJ-H";
    font.ordering = "Japan1";
    font.supplement = 2;
    font.cidFontType0 = true;
    test::PdfPage page;
    page.fonts = {{"F1", pdf.addType0Font(font)}};
    page.content = "BT /F1 24 Tf 72 700 Td <82A082A2> Tj ET";
    pdf.addPage(page);
    pdf.write(dir.file("sjis.pdf"));
    return dir.file("sjis.pdf");
}

const std::string kHiraganaAI = "\xE3\x81\x82\xE3\x81\x84";

void copy(const std::string& from, const std::string& to) {
    fs::create_directories(fs::path(to).parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

struct Layout {
    TempDir working;
    TempDir program;
    TempDir temporary;
    TempDir home;
    std::string pdf = writeShiftJisPdf(working);
    std::string resource(const std::string& name) const { return program.file("Resource/" + name); }
};

TEST(CoreConfiguration, WithoutConfigurationCidTextHasNoUnicode) {
    Layout layout;
    Surroundings around(layout.working.path(), layout.program.path() + "/", layout.temporary.path(),
                        layout.home.path());
    EXPECT_EQ(extractText(layout.pdf), "");
    EXPECT_EQ(activeConfigurationFile(), "");
}

TEST(CoreConfiguration, DataFilesAreFoundThroughTheResourceFallbacks) {
    // cMapDir names a directory that does not exist and cidToUnicode a file elsewhere: both are
    // found by file name in Resource/CMap/ and Resource/.
    Layout layout;
    copy(kPopplerData + "/cMap/Adobe-Japan1/90ms-RKSJ-H", layout.resource("CMap/90ms-RKSJ-H"));
    copy(kPopplerData + "/cidToUnicode/Adobe-Japan1", layout.resource("Adobe-Japan1"));
    layout.program.write("Resource/config.lst",
                         "cMapDir Adobe-Japan1 /nowhere/cmap/Adobe-Japan1\n"
                         "cidToUnicode Adobe-Japan1 /another/machine/Adobe-Japan1\n");
    Surroundings around(layout.working.path(), layout.program.path() + "/", layout.temporary.path(),
                        layout.home.path());
    EXPECT_EQ(extractText(layout.pdf), kHiraganaAI);
}

TEST(CoreConfiguration, ConfigurationFileSearchOrder) {
    // Each candidate holds a configuration that differs in its CID table: a table that maps every
    // CID to "Z" marks which file was read.
    Layout layout;
    copy(kPopplerData + "/cMap/Adobe-Japan1/90ms-RKSJ-H", layout.resource("CMap/90ms-RKSJ-H"));
    copy(kPopplerData + "/cidToUnicode/Adobe-Japan1", layout.resource("Adobe-Japan1"));
    std::string zTable;
    for (int cid = 0; cid < 2000; ++cid) zTable += "005a\n";
    layout.program.write("Resource/ZTable", zTable);
    std::string real = "cMapDir Adobe-Japan1 cmaps\ncidToUnicode Adobe-Japan1 Adobe-Japan1\n";
    std::string fake = "cMapDir Adobe-Japan1 cmaps\ncidToUnicode Adobe-Japan1 ZTable\n";
    Surroundings around(layout.working.path(), layout.program.path() + "/", layout.temporary.path(),
                        layout.home.path());

    // Program directory's pdfrc: the last candidate.
    layout.program.write("pdfrc", fake);
    EXPECT_EQ(extractText(layout.pdf), "ZZ");
    EXPECT_EQ(activeConfigurationFile(), "");  // released at destroy
    // pdfrc in HOME comes before it.
    layout.home.write("pdfrc", real);
    EXPECT_EQ(extractText(layout.pdf), kHiraganaAI);
    // config.lst beneath the program's Resource/ comes first, through the fallback.
    layout.program.write("Resource/config.lst", fake);
    EXPECT_EQ(extractText(layout.pdf), "ZZ");
    // config.lst in the current directory comes before that.
    layout.working.write("config.lst", real);
    EXPECT_EQ(extractText(layout.pdf), kHiraganaAI);
    // Of two cidToUnicode lines for one collection the second wins.
    layout.working.write("config.lst", real + "cidToUnicode Adobe-Japan1 ZTable\n");
    EXPECT_EQ(extractText(layout.pdf), "ZZ");
    layout.working.write("config.lst", fake + "cidToUnicode Adobe-Japan1 Adobe-Japan1\n");
    EXPECT_EQ(extractText(layout.pdf), kHiraganaAI);
    // A commented line has no effect.
    layout.working.write("config.lst", "#" + real);
    EXPECT_EQ(extractText(layout.pdf), "");
}

TEST(CoreConfiguration, CMapDirectoriesAreSearchedInLineOrder) {
    Layout layout;
    copy(kPopplerData + "/cidToUnicode/Adobe-Japan1", layout.working.file("tables/Adobe-Japan1"));
    // The first directory holds a broken CMap of the same name; the second the real one.
    layout.working.write("first/90ms-RKSJ-H", "this is not a CMap\n");
    copy(kPopplerData + "/cMap/Adobe-Japan1/90ms-RKSJ-H", layout.working.file("second/90ms-RKSJ-H"));
    Surroundings around(layout.working.path(), layout.program.path() + "/", layout.temporary.path(),
                        layout.home.path());
    layout.working.write("config.lst",
                         "cidToUnicode Adobe-Japan1 tables/Adobe-Japan1\n"
                         "cMapDir Adobe-Japan1 second\ncMapDir Adobe-Japan1 first\n");
    EXPECT_EQ(extractText(layout.pdf), kHiraganaAI);
    layout.working.write("config.lst",
                         "cidToUnicode Adobe-Japan1 tables/Adobe-Japan1\n"
                         "cMapDir Adobe-Japan1 first\ncMapDir Adobe-Japan1 second\n");
    EXPECT_NE(extractText(layout.pdf), kHiraganaAI);
    // A collection without cMapDir line finds no CMap even when the file lies in Resource/CMap/.
    copy(kPopplerData + "/cMap/Adobe-Japan1/90ms-RKSJ-H", layout.resource("CMap/90ms-RKSJ-H"));
    layout.working.write("config.lst", "cidToUnicode Adobe-Japan1 tables/Adobe-Japan1\n");
    EXPECT_EQ(extractText(layout.pdf), "");
}

TEST(ResourceFile, LookupOrderAndFallbacks) {
    TempDir working;
    TempDir program;
    TempDir temporary;
    TempDir home;
    Surroundings around(working.path(), program.path() + "/", temporary.path(), home.path());
    working.write("data/table", "as given");
    program.write("Resource/table", "resource");
    program.write("Resource/CMap/table", "cmap");
    program.write("Resource/CMap/cmaponly", "cmap only");
    temporary.write("data/tmponly", "temporary");

    struct Case {
        std::string path;
        std::string expected;  // empty: not found
    } cases[] = {
        {"data/table", "as given"},
        {"/other/machine/table", "resource"},
        {"C:\\other\\machine\\table", "resource"},
        {"/other/cmaponly", "cmap only"},
        {"data/tmponly", "temporary"},
        {"data/missing", ""},
    };
    for (const Case& c : cases) {
        std::string resolved = resolveResourceFile(c.path);
        if (c.expected.empty()) {
            EXPECT_EQ(resolved, "") << c.path;
        } else {
            EXPECT_EQ(test::readFile(resolved), c.expected) << c.path;
        }
    }
    // A file in the shared temporary directory that others may write is not trusted.
    fs::permissions(temporary.file("data/tmponly"), fs::perms::others_write, fs::perm_options::add);
    EXPECT_EQ(resolveResourceFile("data/tmponly"), "");
    // Directories never count as files.
    EXPECT_EQ(resolveResourceFile("data"), "");
}

TEST(CoreConfiguration, ShippedConfigurationExtractsCjkText) {
    TempDir elsewhere;
    TempDir temporary;
    TempDir home;
    Surroundings around(elsewhere.path(), QUILLMARK_PROGRAM_DIR, temporary.path(), home.path());
    EXPECT_EQ(extractText(writeShiftJisPdf(elsewhere)), kHiraganaAI);
    EXPECT_NE(activeConfigurationFile(), "x");  // keep the call linked in the shipped layout

    auto corpus = test::corpusDirectory();
    if (!corpus) GTEST_SKIP() << test::corpusMissingMessage();
    // Shift-JIS through 90ms-RKSJ-H, GBK through GBKp-EUC-H, and Identity-H without ToUnicode
    // through the Adobe-Japan1 CID table.
    for (const char* name : {"noembed-sjis.pdf", "issue3521.pdf", "noembed-identity.pdf"}) {
        std::string text = extractText(*corpus + "/" + name);
        bool hasCjk = false;
        for (size_t i = 0; i + 2 < text.size(); ++i) {
            unsigned char lead = static_cast<unsigned char>(text[i]);
            hasCjk = hasCjk || (lead >= 0xE3 && lead <= 0xE9);
        }
        EXPECT_TRUE(hasCjk) << name << ": " << text;
    }
}

}  // namespace
}  // namespace quillmark
