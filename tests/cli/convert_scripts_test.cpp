// Lines of the world's scripts through quillmark-cli and back through the office suite: a PDF the
// office suite sets in Khmer, Devanagari, Arabic, Hebrew, Thai, Chinese and Japanese, Greek and
// Russian (its faces embedded, with the ActualText of shaped clusters, right-to-left lines drawn
// last letter first) comes back from every route with all its words and, where text keeps its
// place, looking as the PDF does: no missing-glyph boxes, no letters turned round or dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process_runner.h"
#include "platform/utf8.h"
#include "tests/cli/cli_run.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

struct ScriptLine {
    const char* face;
    const char* text;
};

// One paragraph per script, each in a face of the fonts the set-up installs.
const ScriptLine kLines[] = {
    {"Noto Sans Khmer", "ភាសាខ្មែរ គឺជាភាសាផ្លូវការរបស់ប្រទេសកម្ពុជា។"},
    {"Noto Sans Devanagari", "हिन्दी भारत की एक प्रमुख भाषा है और यह लिपि में लिखी जाती है।"},
    {"Noto Sans Arabic", "العربية لغة سامية يتحدث بها 420 مليون إنسان."},
    {"Noto Sans Hebrew", "עברית היא שפה שמית (ממשפחת) השפות."},
    {"Noto Sans Thai", "ภาษาไทยเป็นภาษาราชการของประเทศไทย"},
    {"WenQuanYi Micro Hei", "日本語は日本の公用語である。中文是中国的官方语言。"},
    {"Noto Serif", "Ελληνικά και Русский язык and plain English text."},
};

std::string flatOdt() {
    std::ostringstream faces, styles, body;
    for (std::size_t i = 0; i < std::size(kLines); ++i) {
        faces << "<style:font-face style:name=\"F" << i << "\" svg:font-family=\"&apos;" << kLines[i].face
              << "&apos;\"/>";
        styles << "<style:style style:name=\"P" << i << "\" style:family=\"paragraph\"><style:text-properties"
               << " style:font-name=\"F" << i << "\" style:font-name-asian=\"F" << i << "\" style:font-name-complex=\"F"
               << i << "\" fo:font-size=\"14pt\" style:font-size-asian=\"14pt\" style:font-size-complex=\"14pt\"/>"
               << "</style:style>";
        body << "<text:p text:style-name=\"P" << i << "\">" << kLines[i].text << "</text:p>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
           " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
           " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
           " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
           " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
           " office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.text\">"
           "<office:font-face-decls>" + faces.str() + "</office:font-face-decls>"
           "<office:automatic-styles>" + styles.str() + "</office:automatic-styles>"
           "<office:body><office:text>" + body.str() + "</office:text></office:body></office:document>\n";
}

// The letters of a text, one string per line: spaces, punctuation, digits and the invisible
// direction marks pdftotext adds around right-to-left runs left out, since where a word processor
// puts a full stop or a number beside right-to-left words is its own affair.
bool isLetter(char32_t c) {
    if (c < 0x80) return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
    if (c >= 0x2000 && c <= 0x206F) return false;  // general punctuation, direction marks
    if (c >= 0x3000 && c <= 0x303F) return false;  // CJK punctuation
    if (c >= 0xFF00 && c <= 0xFF0F) return false;
    if (c >= 0x0660 && c <= 0x0669) return false;  // Arabic-Indic digits
    static constexpr char32_t kPunctuation[] = {0x00A0, 0x060C, 0x061B, 0x061F, 0x06D4, 0x0964, 0x0965, 0x05BE,
                                                0x17D4, 0x17D5, 0x17D6, 0x17DA, 0x0E2F, 0x0E46};
    return std::find(std::begin(kPunctuation), std::end(kPunctuation), c) == std::end(kPunctuation);
}

// A line of text as its letters: all of them in a row, and word by word.
struct LetterLine {
    std::string letters;
    std::vector<std::string> words;
    bool rightToLeft = false;  // has Hebrew or Arabic letters
};

std::vector<LetterLine> letterLines(const std::string& text) {
    std::vector<LetterLine> lines(1);
    std::string word;
    auto endWord = [&] {
        if (!word.empty()) lines.back().words.push_back(word);
        word.clear();
    };
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = decodeUtf8(text, at);
        const char32_t c = step.codePoint;
        if (c == '\n' || c == '\f') {
            endWord();
            if (!lines.back().letters.empty()) lines.emplace_back();
        } else if (c == ' ') {
            endWord();
        } else if (isLetter(c)) {
            lines.back().letters += text.substr(at, step.length);
            word += text.substr(at, step.length);
            lines.back().rightToLeft = lines.back().rightToLeft || (c >= 0x0590 && c <= 0x06FF);
        }
        at += step.length;
    }
    endWord();
    if (lines.back().letters.empty()) lines.pop_back();
    return lines;
}

std::string pdfText(const std::string& pdf) {
    const std::string out = pdf + ".txt";
    EXPECT_EQ(runProcess({"pdftotext", "-q", pdf, out}), 0);
    return test::readFile(out);
}

// Page 1 in grey at 50 dpi: which pixels are ink.
struct InkMap {
    int width = 0, height = 0;
    std::vector<bool> ink;
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && ink[y * width + x]; }
};

InkMap inkOf(const test::TempDir& dir, const std::string& pdf, const std::string& name) {
    const std::string prefix = dir.file(name);
    EXPECT_EQ(runProcess({"pdftoppm", "-gray", "-r", "50", "-f", "1", "-l", "1", "-singlefile", pdf, prefix}), 0);
    InkMap map;
    std::ifstream in(prefix + ".pgm", std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> map.width >> map.height >> maxValue;
    in.get();
    std::string grey(static_cast<std::size_t>(map.width) * map.height, '\0');
    in.read(grey.data(), static_cast<std::streamsize>(grey.size()));
    for (char value : grey) map.ink.push_back(static_cast<unsigned char>(value) < 128);
    return map;
}

// The share of a's ink that b has within two pixels (1 mm).
double inkFoundIn(const InkMap& a, const InkMap& b) {
    long total = 0, found = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (!a.at(x, y)) continue;
            ++total;
            bool near = false;
            for (int dy = -2; dy <= 2 && !near; ++dy)
                for (int dx = -2; dx <= 2 && !near; ++dx) near = b.at(x + dx, y + dy);
            found += near ? 1 : 0;
        }
    }
    return total == 0 ? 0.0 : static_cast<double>(found) / static_cast<double>(total);
}

TEST(ConvertScripts, EveryScriptComesBackWithItsWordsAndItsLook) {
    test::TempDir dir;
    if (runProcess({"sh", "-c", "command -v soffice && command -v pdftotext && command -v pdftoppm"}) != 0) {
        GTEST_SKIP() << "LibreOffice or Poppler's tools are not installed";
    }
    const std::string profile = "-env:UserInstallation=file://" + dir.file("profile");
    const std::string odt = dir.write("scripts.fodt", flatOdt());
    ASSERT_EQ(runProcess({"soffice", profile, "--headless", "--convert-to", "pdf", "--outdir", dir.path(), odt}), 0);
    const std::string source = dir.file("scripts.pdf");
    ASSERT_TRUE(std::filesystem::exists(source));
    const std::vector<LetterLine> sourceLines = letterLines(pdfText(source));
    ASSERT_GE(sourceLines.size(), std::size(kLines));
    const InkMap sourceInk = inkOf(dir, source, "source");
    const std::string settings = dir.write("Settings.ini", "");

    struct Route {
        const char* format;
        const char* textBox;
    };
    for (const Route route : {Route{"docx", "yes"}, Route{"docx", "no"}, Route{"doc", "yes"}, Route{"doc", "no"}}) {
        const std::string name = std::string(route.format) + "-" + route.textBox;
        SCOPED_TRACE(name);
        std::filesystem::create_directories(dir.file(name));
        const std::string input = dir.file(name + "/scripts.pdf");
        std::filesystem::copy_file(source, input);
        const test::CliResult result = test::runCli(
            dir, {"convert", "--settings", settings, "--format", route.format, "--text-box", route.textBox, input});
        ASSERT_EQ(result.status, 0) << result.err;
        const std::string document = dir.file(name + "/scripts." + route.format);
        ASSERT_EQ(runProcess({"soffice", profile, "--headless", "--convert-to", "pdf", "--outdir",
                              dir.file(name + "/rendered"), document}),
                  0);
        const std::string rendered = dir.file(name + "/rendered/scripts.pdf");
        ASSERT_TRUE(std::filesystem::exists(rendered));

        // Every line of the PDF, in every script, has its letters in the same order in the document
        // as the office suite shows it: a letter lost, turned round or moved would break the run.
        // Of right-to-left lines each word is looked for, as pdftotext orders the runs of a mixed
        // line by where they lie rather than by how they read.
        std::string renderedLetters;
        std::set<std::string> renderedWords;
        for (const LetterLine& line : letterLines(pdfText(rendered))) {
            renderedLetters += line.letters;
            renderedWords.insert(line.words.begin(), line.words.end());
        }
        for (const LetterLine& line : sourceLines) {
            if (!line.rightToLeft) {
                EXPECT_NE(renderedLetters.find(line.letters), std::string::npos)
                    << line.letters << "\nnot in\n" << renderedLetters;
                continue;
            }
            for (const std::string& word : line.words) EXPECT_TRUE(renderedWords.contains(word)) << word;
        }

        // Where each line keeps its place, the page looks as the PDF does: the PDF's ink is there,
        // and no ink the PDF lacks (a missing-glyph box, a letter drawn elsewhere).
        if (std::string(route.textBox) == "yes") {
            const InkMap renderedInk = inkOf(dir, rendered, name + "-page");
            EXPECT_GT(inkFoundIn(sourceInk, renderedInk), 0.85);
            EXPECT_GT(inkFoundIn(renderedInk, sourceInk), 0.85);
        }
    }
}

}  // namespace
}  // namespace quillmark
