// Generated PDFs through the whole chain and the docx writer: extraction, layout, record file, the
// program docx, and LibreOffice reading the Word document back. Words must come back on their
// pages and in their places, pictures with their own bytes, shapes in their shape, turned text
// turned, and two columns of flowing text as two columns.
#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>

#include "faces/font_catalogue.h"
#include "records/record_file.h"
#include "run/companion_run.h"
#include "platform/process_runner.h"
#include "settings/convert_settings.h"
#include "tests/docxwriter/package_reader.h"
#include "tests/rtfwriter/office_readback.h"
#include "tests/rtfwriter/pdf_pages.h"
#include "tests/support/docx_program.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/sample_jpegs.h"
#include "tests/support/structured_pdf.h"

namespace quillmark {
namespace {

constexpr double kAscentHelvetica = 0.905;  // of its metric twin

std::string textLine(const std::string& font, double size, double x, double baseline, const std::string& text,
                     double pageHeight = 792) {
    std::ostringstream out;
    out << "BT /" << font << " " << size << " Tf " << x << " " << pageHeight - baseline << " Td (" << text
        << ") Tj ET\n";
    return out.str();
}

// A closed circle of four Bezier arcs, in user space.
std::string circle(double cx, double cy, double r) {
    const double c = 0.5523 * r;
    char text[512];
    std::snprintf(text, sizeof text,
                  "%g %g m %g %g %g %g %g %g c %g %g %g %g %g %g c %g %g %g %g %g %g c %g %g %g %g %g %g c h ",
                  cx + r, cy, cx + r, cy + c, cx + c, cy + r, cx, cy + r, cx - c, cy + r, cx - r, cy + c, cx - r, cy,
                  cx - r, cy - c, cx - c, cy - r, cx, cy - r, cx + c, cy - r, cx + r, cy - c, cx + r, cy);
    return text;
}

bool green(const unsigned char* c) { return c[1] > 100 && c[0] < 80 && c[2] < 80; }
bool red(const unsigned char* c) { return c[0] > 200 && c[1] < 80 && c[2] < 80; }

// The share of the pixels matching in `a` that have a matching pixel in `b` within `reach` pixels.
template <typename Match>
double inkFoundWithin(const test::Raster& a, const test::Raster& b, Match match, int reach) {
    long total = 0, found = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (!match(a.at(x, y))) continue;
            ++total;
            bool near = false;
            for (int dy = -reach; dy <= reach && !near; ++dy)
                for (int dx = -reach; dx <= reach && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = nx >= 0 && ny >= 0 && nx < b.width && ny < b.height && match(b.at(nx, ny));
                }
            if (near) ++found;
        }
    }
    return total == 0 ? 0.0 : static_cast<double>(found) / total;
}

// Where a word lies on a rendered page; the first of that text.
const test::Word* wordOf(const test::RenderedPage& page, const std::string& text) {
    for (const test::Word& word : page.words) {
        if (word.text == text) return &word;
    }
    return nullptr;
}

class DocxEndToEndTest : public test::OfficeReadback {
protected:
    std::unique_ptr<WriterPage> convert(const std::string& pdfPath, bool textBoxes = true) {
        ConvertSettings settings;
        settings.useTextBox = textBoxes ? 1 : 0;
        return test::layOutPdf(pdfPath, settings);
    }

    // The Word document of the pages, written by the program docx from their record file.
    std::string writeDocx(const std::string& name, const WriterPage& first) {
        return test::writeDocxWithProgram(dir, name, first);
    }

    // The documents converted by one run of LibreOffice to `format` ("pdf", "txt:..."), beside them.
    void office(const std::string& format, const std::vector<std::string>& documents) {
        std::vector<std::string> command = {"soffice", "--headless", "--norestore",
                                            "-env:UserInstallation=file://" + dir.file("profile"), "--convert-to",
                                            format, "--outdir", dir.path()};
        command.insert(command.end(), documents.begin(), documents.end());
        EXPECT_TRUE(test::run(command, dir.file("office.log"))) << test::readFile(dir.file("office.log"));
    }

    static std::string withExtension(const std::string& path, const std::string& extension) {
        return path.substr(0, path.rfind('.')) + "." + extension;
    }
};

// Two pages of text, the second of another size and with lines running up and down the page: every
// word on its page, where the PDF has it; the document opens in python-docx too.
TEST_F(DocxEndToEndTest, TextComesBackOnItsPagesInItsPlaces) {
    test::PdfBuilder pdf;
    const int helvetica = pdf.addStandardFont("Helvetica");
    const int times = pdf.addStandardFont("Times-Roman");
    test::PdfPage first;
    first.fonts = {{"F1", helvetica}, {"F2", times}};
    first.content = textLine("F1", 12, 72, 100, "alpha first page & more") + textLine("F2", 14, 300, 500, "beta here");
    pdf.addPage(first);
    test::PdfPage second;
    second.mediaBox = {0, 0, 792, 612};
    second.fonts = {{"F1", helvetica}};
    second.content = textLine("F1", 12, 72, 72, "gamma second page", 612) +
                     "BT /F1 14 Tf 0 1 -1 0 400 200 Tm (turned upward) Tj ET\n"
                     "BT /F1 14 Tf 0 -1 1 0 600 500 Tm (set downward) Tj ET\n";
    pdf.addPage(second);
    pdf.write(dir.file("source.pdf"));

    const std::unique_ptr<WriterPage> pages = convert(dir.file("source.pdf"));
    ASSERT_NE(pages, nullptr);
    const std::string docx = writeDocx("pages", *pages);
    office("pdf", {docx});
    const std::vector<test::RenderedPage> source = words(dir.file("source.pdf"));
    const std::vector<test::RenderedPage> result = words(withExtension(docx, "pdf"));
    ASSERT_EQ(result.size(), 2u);
    EXPECT_NEAR(result[1].width, 792, 1.0);
    EXPECT_NEAR(result[1].height, 612, 1.0);
    const std::pair<std::size_t, const char*> expected[] = {
        {0, "alpha"}, {0, "more"}, {0, "beta"}, {1, "gamma"}, {1, "turned"}, {1, "upward"}, {1, "downward"}};
    for (const auto& [page, text] : expected) {
        SCOPED_TRACE(text);
        const test::Word* wanted = wordOf(source[page], text);
        const test::Word* got = wordOf(result[page], text);
        ASSERT_NE(wanted, nullptr);
        ASSERT_NE(got, nullptr) << "not on page " << page + 1;
        EXPECT_NEAR((got->xMin + got->xMax) / 2, (wanted->xMin + wanted->xMax) / 2, 3.0);
        EXPECT_NEAR((got->yMin + got->yMax) / 2, (wanted->yMin + wanted->yMax) / 2, 3.0);
    }
    EXPECT_EQ(wordOf(result[0], "gamma"), nullptr);

    // A reader that knows no DrawingML shapes reads the markup-compatibility fallback of each text
    // box, a VML text box: it holds the same text as the shape.
    EXPECT_TRUE(test::run({"/usr/bin/python3", "-c",
                           "import sys, zipfile, xml.etree.ElementTree as E\n"
                           "w = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'\n"
                           "mc = '{http://schemas.openxmlformats.org/markup-compatibility/2006}'\n"
                           "v = '{urn:schemas-microsoft-com:vml}'\n"
                           "root = E.fromstring(zipfile.ZipFile(sys.argv[1]).read('word/document.xml'))\n"
                           "for a in root.iter(mc + 'AlternateContent'):\n"
                           "    choice, fallback = a.find(mc + 'Choice'), a.find(mc + 'Fallback')\n"
                           "    text = lambda e: ''.join(t.text or '' for t in e.iter(w + 't'))\n"
                           "    boxes = list(fallback.iter(v + 'textbox'))\n"
                           "    print(choice.get('Requires'), len(boxes), text(fallback) == text(choice), text(fallback))\n",
                           docx},
                          dir.file("fallback.log")))
        << test::readFile(dir.file("fallback.log"));
    EXPECT_EQ(test::readFile(dir.file("fallback.log")), "wps 1 True set downward\nwps 1 True turned upward\n");

    if (!test::run({"/usr/bin/python3", "-c", "import docx"}, dir.file("python.log"))) {
        GTEST_SKIP() << "python3-docx is not installed: the document was not opened with it";
    }
    // python-docx reads a section of its size for every page.
    std::filesystem::remove(dir.file("python.log"));
    EXPECT_TRUE(test::run({"/usr/bin/python3", "-c",
                           "import docx,sys; d=docx.Document(sys.argv[1]); "
                           "print(' '.join('%dx%d' % (s.page_width.twips, s.page_height.twips) for s in d.sections))",
                           docx},
                          dir.file("python.log")))
        << test::readFile(dir.file("python.log"));
    EXPECT_EQ(test::readFile(dir.file("python.log")), "12238x15840 15840x12238\n");
}

// A JPEG picture reaches the package with its own bytes and shows where the PDF has it; a filled
// circle comes back round, its ink where the PDF's is.
TEST_F(DocxEndToEndTest, JpegKeepsItsBytesAndACircleStaysRound) {
    test::PdfBuilder pdf;
    test::PdfImageSpec jpeg;
    jpeg.width = 16;
    jpeg.height = 8;
    jpeg.data = std::string(test::kRedBlueJpeg.begin(), test::kRedBlueJpeg.end());
    jpeg.extraEntries = "/Filter /DCTDecode";
    test::PdfPage page;
    page.xObjects = {{"Im1", pdf.addImage(jpeg)}};
    page.content = "q 160 0 0 80 72 612 cm /Im1 Do Q\n"  // 72..232 x 100..180
                   "0 0.6 0 rg " + circle(350, 392, 80) + "f\n";  // centre (350, 400), radius 80
    pdf.addPage(page);
    pdf.write(dir.file("source.pdf"));

    const std::unique_ptr<WriterPage> pages = convert(dir.file("source.pdf"));
    ASSERT_NE(pages, nullptr);
    const std::string docx = writeDocx("graphics", *pages);
    const test::PackageReader package(docx);
    ASSERT_TRUE(package.ok()) << package.error();
    EXPECT_EQ(package.part("word/media/image1.jpeg"), jpeg.data);

    office("pdf", {docx});
    const test::Raster got = raster(withExtension(docx, "pdf"), 1);
    const test::Raster wanted = raster(dir.file("source.pdf"), 1);
    ASSERT_GT(got.width, 0);
    ASSERT_EQ(got.width, wanted.width);
    const test::Box picture = test::boundsOf(got, red);
    EXPECT_NEAR(picture.left, 72, 3);
    EXPECT_NEAR(picture.top, 100, 3);
    EXPECT_NEAR(picture.bottom, 180, 3);
    EXPECT_GT(inkFoundWithin(wanted, got, green, 2), 0.99);
    EXPECT_GT(inkFoundWithin(got, wanted, green, 2), 0.99);
    const test::Box disc = test::boundsOf(got, green);
    EXPECT_NEAR(disc.right - disc.left, 160, 3);
    EXPECT_FALSE(green(got.at(disc.left + 8, disc.top + 8))) << "the disc has no corners";
}

// Words broken into lines of at most `width` characters (Courier sets every character alike).
std::vector<std::string> wrap(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string word, line;
    while (words >> word) {
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string numberedWords(const std::string& stem, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += stem + std::to_string(i) + (i % 7 == 6 ? "s " : " ");
    return text;
}

// With Use Text Box off, two columns under a title come back as two columns of running text: each
// word in its column, column one read before column two.
// A screen of fields set in Courier (pieces of each row apart by wide gaps) and a paragraph under
// it: in the .docx and in the RTF the screen is one text box whose rows are paragraphs and whose
// pieces follow tabs, the paragraph another; read back by the office suite, every word lies where
// the PDF has it.
TEST_F(DocxEndToEndTest, RowsOfPiecesAndLinesOfAParagraphAreOneBoxEachWithEveryWordInPlace) {
    test::PdfBuilder pdf;
    const int courier = pdf.addStandardFont("Courier");
    const int helvetica = pdf.addStandardFont("Helvetica");
    test::PdfPage page;
    page.fonts = {{"F1", courier}, {"F2", helvetica}};
    const char* fields[][3] = {{"NAME", "alpha", "Enter a name."},
                               {"SIZE", "beta", "Enter a number."},
                               {"MODE", "gamma", "Enter one of three modes."},
                               {"LAST", "delta", "Leave it blank."}};
    for (int row = 0; row < 4; ++row) {
        const double baseline = 100 + 12.0 * row;
        page.content += textLine("F1", 10, 72, baseline, fields[row][0]) +
                        textLine("F1", 10, 200, baseline, fields[row][1]) +
                        textLine("F1", 10, 330, baseline, fields[row][2]);
    }
    const char* paragraph[] = {"Under the screen a paragraph of three lines", "set in another face, its lines",
                               "one below the other at one pitch."};
    for (int line = 0; line < 3; ++line) page.content += textLine("F2", 11, 72, 200 + 13.0 * line, paragraph[line]);
    pdf.addPage(page);
    pdf.write(dir.file("screen.pdf"));

    const std::unique_ptr<WriterPage> pages = convert(dir.file("screen.pdf"));
    ASSERT_NE(pages, nullptr);
    const std::string docx = writeDocx("screen", *pages);
    const std::string rtf = dir.file("screen.rtf");
    ChildProcess writer;
    ASSERT_TRUE(writer.start({std::string(QUILLMARK_PROGRAM_DIR) + "rtf", dir.file("screen.rec"), rtf, "0"},
                             ProcessOptions{{}, {}, dir.file("rtf.log"), false, {}, {}}));
    ASSERT_EQ(writer.wait(), 0) << test::readFile(dir.file("rtf.log"));

    // One box for the screen and one for the paragraph, in both.
    const test::PackageReader package(docx);
    const std::optional<std::string> body = package.part("word/document.xml");
    ASSERT_TRUE(body);
    const test::XmlDocument xml = test::parseXml(*body);
    std::set<std::string> frames;
    for (int frame : xml.all("w:framePr")) frames.insert(xml.attribute(frame, "w:x") + "," + xml.attribute(frame, "w:y"));
    EXPECT_EQ(frames.size(), 2u);
    EXPECT_EQ(xml.all("w:tab").size(), 2u * 4 * 2) << "two stops and two tabs a row";
    const std::string rtfText = test::readFile(rtf);
    std::size_t boxes = 0;
    for (std::size_t at = rtfText.find("{\\shptxt"); at != std::string::npos; at = rtfText.find("{\\shptxt", at + 1)) {
        ++boxes;
    }
    EXPECT_EQ(boxes, 2u);

    office("pdf", {docx});
    const std::vector<test::RenderedPage> source = words(dir.file("screen.pdf"));
    const std::vector<test::RenderedPage> fromDocx = words(withExtension(docx, "pdf"));
    std::filesystem::rename(withExtension(docx, "pdf"), dir.file("screen-docx.pdf"));
    office("pdf", {rtf});
    const std::vector<test::RenderedPage> fromRtf = words(withExtension(rtf, "pdf"));
    ASSERT_EQ(fromDocx.size(), 1u);
    ASSERT_EQ(fromRtf.size(), 1u);
    for (const char* text : {"NAME", "alpha", "Enter", "name.", "MODE", "gamma", "modes.", "LAST", "delta", "blank.",
                             "Under", "paragraph", "another", "lines", "pitch."}) {
        SCOPED_TRACE(text);
        const test::Word* wanted = wordOf(source[0], text);
        ASSERT_NE(wanted, nullptr);
        for (const test::RenderedPage* result : {&fromDocx[0], &fromRtf[0]}) {
            const test::Word* got = wordOf(*result, text);
            ASSERT_NE(got, nullptr) << (result == &fromDocx[0] ? "docx" : "rtf");
            EXPECT_NEAR(got->xMin, wanted->xMin, 3.0) << (result == &fromDocx[0] ? "docx" : "rtf");
            EXPECT_NEAR((got->yMin + got->yMax) / 2, (wanted->yMin + wanted->yMax) / 2, 3.0)
                << (result == &fromDocx[0] ? "docx" : "rtf");
        }
    }
}

TEST_F(DocxEndToEndTest, FlowingTwoColumnsStayTwoColumns) {
    test::PdfBuilder pdf;
    const int courier = pdf.addStandardFont("Courier");
    test::PdfPage page;
    page.fonts = {{"F1", courier}};
    page.content = textLine("F1", 10, 72, 80, "Two columns under a title that runs across the whole page width");
    const std::vector<std::string> left = wrap(numberedWords("left", 90), 37);
    const std::vector<std::string> right = wrap(numberedWords("right", 80), 37);
    for (std::size_t i = 0; i < left.size(); ++i) page.content += textLine("F1", 10, 72, 120 + 12.0 * i, left[i]);
    for (std::size_t i = 0; i < right.size(); ++i) page.content += textLine("F1", 10, 318, 120 + 12.0 * i, right[i]);
    pdf.addPage(page);
    pdf.write(dir.file("columns.pdf"));

    const std::unique_ptr<WriterPage> pages = convert(dir.file("columns.pdf"), false);
    ASSERT_NE(pages, nullptr);
    const std::string docx = writeDocx("columns", *pages);
    office("pdf", {docx});
    office("txt:Text (encoded):UTF8", {docx});

    const std::string text = test::readFile(withExtension(docx, "txt"));
    const std::size_t lastLeft = text.find("left89");
    const std::size_t firstRight = text.find("right0");
    ASSERT_NE(lastLeft, std::string::npos) << text;
    ASSERT_NE(firstRight, std::string::npos) << text;
    EXPECT_LT(text.find("whole page width"), text.find("left0"));
    EXPECT_LT(lastLeft, firstRight) << "column one is read before column two";

    const std::vector<test::RenderedPage> rendered = words(withExtension(docx, "pdf"));
    ASSERT_EQ(rendered.size(), 1u);
    for (const test::Word& word : rendered[0].words) {
        if (word.text.rfind("right", 0) == 0) {
            EXPECT_GT(word.xMin, 316) << word.text;
        }
        if (word.text.rfind("left", 0) == 0) {
            EXPECT_LT(word.xMax, 296) << word.text;
        }
        if (word.text == "right0") {
            EXPECT_NEAR(word.yMin + kAscentHelvetica * 10, 120, 3.0);
        }
    }
    EXPECT_NE(wordOf(rendered[0], "left89"), nullptr) << "the left column whole";
    EXPECT_NE(wordOf(rendered[0], "right79"), nullptr) << "the right column whole";
}

}  // namespace
}  // namespace quillmark

namespace quillmark {
namespace {

// The PDF's standard faces and an office face go into both documents (and the .doc saved from the
// RTF) under the names Word users have, each with the face that stands in for it here (that of the
// installed faces the lines are measured in), its class and pitch, and its PANOSE where the PDF's
// font descriptor gives one; and a 400-point line of each comes back from the office suite as long
// as in the PDF, drawn in that face.
TEST_F(DocxEndToEndTest, FacesGoUnderTheNamesWordUsersHaveAndKeepTheirLineLengths) {
    struct Face {
        const char* resource;
        const char* pdfName;     // as the record file holds it
        const char* family;      // as the documents name it
        const char* wordFamily;  // its class, as .docx says it
        const char* rtfFamily;   // and as RTF does
        bool fixed;
        const char* panose;  // as the PDF's font descriptor gives it; "" for none
        double size;
        const char* line;  // its first and last words are its own
    };
    const Face faces[] = {
        {"F1", "Times-Roman", "Times New Roman", "roman", "\\froman", false, "", 21,
         "Serif quick brown fox jumps over the lazy cat"},
        {"F2", "Helvetica", "Arial", "swiss", "\\fswiss", false, "", 18, "Sans quick brown fox jumps over the lazy dog"},
        {"F3", "Courier", "Courier New", "modern", "\\fmodern", true, "", 16, "Mono quick brown fox jumps over the lazy hen"},
        {"F4", "Calibri", "Calibri", "swiss", "\\fswiss", false, "020F0502020204030204", 20, "Office quick brown fox jumps over the cow"},
    };
    test::PdfBuilder pdf;
    test::PdfFontSpec calibri;
    calibri.baseFont = "ABCDEF+Calibri";
    calibri.flags = 32;
    calibri.extraDescriptorEntries = "/Style << /Panose <0800020F0502020204030204> >>";
    test::PdfPage page;
    page.fonts = {{"F1", pdf.addStandardFont("Times-Roman")},
                  {"F2", pdf.addStandardFont("Helvetica-Bold")},
                  {"F3", pdf.addStandardFont("Courier")},
                  {"F4", pdf.addFont(calibri, "TrueType")}};
    double baseline = 100;
    for (const Face& face : faces) {
        page.content += textLine(face.resource, face.size, 72, baseline, face.line);
        baseline += 60;
    }
    pdf.addPage(page);
    pdf.write(dir.file("source.pdf"));

    const std::unique_ptr<WriterPage> pages = convert(dir.file("source.pdf"));
    ASSERT_NE(pages, nullptr);
    const std::string docx = writeDocx("faces", *pages);
    const std::string rtf = dir.file("faces.rtf");
    int writerExit = -2;
    ASSERT_EQ(exportRtf(pages.get(), rtf, 0, QUILLMARK_PROGRAM_DIR, &writerExit), 1);
    ASSERT_EQ(writerExit, 0);

    const test::PackageReader package(docx);
    ASSERT_TRUE(package.ok()) << package.error();
    const test::XmlDocument table = test::parseXml(*package.part("word/fontTable.xml"));
    const std::string rtfText = test::readFile(rtf);
    const std::string rtfTable = rtfText.substr(0, rtfText.find("{\\colortbl"));
    faces::FontCatalogue catalogue;
    for (const Face& face : faces) {
        SCOPED_TRACE(face.family);
        const faces::InstalledFace& here = catalogue.match(faces::FaceRequest{face.pdfName, FaceClass::Unknown});
        ASSERT_TRUE(here.found);
        const std::string alternative = here.family == face.family ? "" : here.family;

        int entry = -1;
        for (int f : table.all("w:font")) {
            if (table.attribute(f, "w:name") == face.family) entry = f;
        }
        ASSERT_GE(entry, 0) << *package.part("word/fontTable.xml");
        const std::vector<int> altNames = table.all("w:altName", entry);
        EXPECT_EQ(altNames.empty() ? "" : table.attribute(altNames.front(), "w:val"), alternative);
        EXPECT_EQ(table.attribute(table.all("w:family", entry).front(), "w:val"), face.wordFamily);
        EXPECT_EQ(table.attribute(table.all("w:pitch", entry).front(), "w:val"), face.fixed ? "fixed" : "variable");
        const std::vector<int> panose = table.all("w:panose1", entry);
        EXPECT_EQ(panose.empty() ? "" : table.attribute(panose.front(), "w:val"), face.panose);

        const std::string panoseGroup = *face.panose ? std::string("{\\*\\panose ") + face.panose + "}" : " ";
        const std::string rtfEntry = std::string(face.rtfFamily) + "\\fcharset0\\fprq" + (face.fixed ? "1" : "2") +
                                     panoseGroup + face.family +
                                     (alternative.empty() ? "" : "{\\*\\falt " + alternative + "}") + ";}";
        EXPECT_NE(rtfTable.find(rtfEntry), std::string::npos) << rtfEntry << " in " << rtfTable;
    }

    // The office suite keeps the names in the .doc it saves from the RTF (read back as a .docx).
    office("doc", {rtf});
    std::filesystem::rename(dir.file("faces.doc"), dir.file("saved.doc"));
    office("docx", {dir.file("saved.doc")});
    const test::PackageReader saved(dir.file("saved.docx"));
    ASSERT_TRUE(saved.ok()) << saved.error();
    const test::XmlDocument savedTable = test::parseXml(*saved.part("word/fontTable.xml"));
    std::set<std::string> savedNames;
    for (int f : savedTable.all("w:font")) savedNames.insert(savedTable.attribute(f, "w:name"));
    for (const Face& face : faces) EXPECT_TRUE(savedNames.contains(face.family)) << face.family << " in the .doc";

    office("pdf", {docx, rtf});
    const std::vector<test::RenderedPage> source = words(dir.file("source.pdf"));
    ASSERT_EQ(source.size(), 1u);
    for (const std::string& document : {docx, rtf}) {
        const std::vector<test::RenderedPage> result = words(withExtension(document, "pdf"));
        ASSERT_EQ(result.size(), 1u) << document;
        for (const Face& face : faces) {
            SCOPED_TRACE(document + ": " + face.line);
            std::istringstream split(face.line);
            const std::vector<std::string> texts{std::istream_iterator<std::string>(split),
                                                 std::istream_iterator<std::string>()};
            const test::Word* first = wordOf(source[0], texts.front());
            const test::Word* last = wordOf(source[0], texts.back());
            const test::Word* firstBack = wordOf(result[0], texts.front());
            const test::Word* lastBack = wordOf(result[0], texts.back());
            ASSERT_TRUE(first && last && firstBack && lastBack);
            const double wanted = last->xMax - first->xMin;
            EXPECT_GT(wanted, 380);
            EXPECT_NEAR(firstBack->xMin, first->xMin, 2.0);
            EXPECT_NEAR(lastBack->xMax - firstBack->xMin, wanted, 0.02 * wanted);
        }
    }
}

// Flowing text read back by python-docx: the title and the headings in Heading 1 to 3 by their
// sizes, the list items List Paragraphs of two lists with their levels and the numbered one
// starting at 3 (their markers the lists', not text), the title centred, and body text in Normal,
// which has the body's face and size, its runs saying nothing of their own.
TEST_F(DocxEndToEndTest, HeadingsListsAndNormalReadBackByPythonDocx) {
    test::writeStructuredPdf(dir.file("source.pdf"));
    const std::unique_ptr<WriterPage> pages = convert(dir.file("source.pdf"), false);
    ASSERT_NE(pages, nullptr);
    const std::string docx = writeDocx("structured", *pages);
    if (!test::run({"/usr/bin/python3", "-c", "import docx"}, dir.file("python.log"))) {
        GTEST_SKIP() << "python3-docx is not installed: the document cannot be read back";
    }
    // A line per paragraph with text: its style, its list level and list (or "-"), its alignment,
    // the runs that set a face or size of their own, its text; then Normal's face and size and
    // where each list starts.
    const char* script = R"(import docx, sys
from docx.oxml.ns import qn
d = docx.Document(sys.argv[1])
for p in d.paragraphs:
    if not p.text.strip(): continue
    num = p._p.pPr.numPr if p._p.pPr is not None else None
    item = '%s/%s' % (num.ilvl.val, num.numId.val) if num is not None else '-'
    own = sum(1 for r in p.runs if r.font.size is not None or r.font.name is not None)
    print('%s|%s|%s|%d|%s' % (p.style.name, item, p.alignment, own, p.text.strip()))
print('Normal|%s|%s' % (d.styles['Normal'].font.name, d.styles['Normal'].font.size.pt))
numbering = d.part.numbering_part.element
for num in numbering.findall(qn('w:num')):
    abstract = num.find(qn('w:abstractNumId')).get(qn('w:val'))
    for a in numbering.findall(qn('w:abstractNum')):
        if a.get(qn('w:abstractNumId')) == abstract:
            levels = a.findall(qn('w:lvl'))
            print('list %s|%s' % (num.get(qn('w:numId')), ' '.join(
                l.find(qn('w:numFmt')).get(qn('w:val')) + ':' + l.find(qn('w:start')).get(qn('w:val')) for l in levels)))
)";
    std::filesystem::remove(dir.file("python.log"));
    ASSERT_TRUE(test::run({"/usr/bin/python3", "-c", script, docx}, dir.file("python.log")))
        << test::readFile(dir.file("python.log"));
    std::vector<std::string> lines;
    std::istringstream read(test::readFile(dir.file("python.log")));
    for (std::string line; std::getline(read, line);) lines.push_back(line);
    const std::string body = "Normal|-|JUSTIFY (3)|0|Body text fills the lines of its column from one edge to the other one "
                             "so that most characters of the document are set in this face and size, and it becomes "
                             "the look of Normal.";
    const std::vector<std::string> expected = {
        "Heading 1|-|CENTER (1)|0|Structured Report",
        "Heading 2|-|LEFT (0)|0|First Heading",
        body,
        "Heading 3|-|LEFT (0)|0|A Second Level",
        body,
        "List Paragraph|0/1|LEFT (0)|0|First bullet item",
        "List Paragraph|0/1|LEFT (0)|0|Second bullet item",
        "List Paragraph|1/1|LEFT (0)|0|A nested item",
        "List Paragraph|1/1|LEFT (0)|0|Another nested item",
        "List Paragraph|0/1|LEFT (0)|0|Third bullet item",
        body,
        "List Paragraph|0/2|LEFT (0)|0|Numbered item 3",
        "List Paragraph|0/2|LEFT (0)|0|Numbered item 4",
        "List Paragraph|0/2|LEFT (0)|0|Numbered item 5",
        "Heading 3|-|LEFT (0)|0|Another Second Level",
        body,
        "Normal|Courier New|10.0",
        "list 1|bullet:1 bullet:1",
        "list 2|decimal:3",
    };
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace quillmark
