// The companion writer docx: a package whose parts are well-formed, typed and tied together, text
// that stays XML whatever the PDF held, and bad input that leaves nothing behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "docxwriter/docx_conversion.h"
#include "docxwriter/xml_text.h"
#include "records/png_encoder.h"
#include "records/record_file.h"
#include "platform/process_runner.h"
#include "tests/docxwriter/package_reader.h"
#include "tests/support/sample_jpegs.h"
#include "tests/support/temp_dir.h"
#include "tests/support/writer_pages.h"

namespace quillmark::docx {
namespace {

using test::addRecord;
using test::XmlDocument;
using test::XmlElement;

// A whole PNG file of w x h pixels of one colour (red, green, blue).
std::vector<std::uint8_t> solidPng(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> png;
    PngEncoder encoder(w, h, [&png](std::string_view bytes) { png.insert(png.end(), bytes.begin(), bytes.end()); });
    std::vector<std::uint8_t> row;
    for (std::uint32_t x = 0; x < w; ++x) row.insert(row.end(), {r, g, b});
    for (std::uint32_t y = 0; y < h; ++y) encoder.addRow(row.data());
    EXPECT_TRUE(encoder.finish());
    return png;
}

WriterRecord shapeRecord(WriterShape shape) {
    WriterRecord record;
    record.kind = kWriterShape;
    record.payload = std::make_unique<WriterShape>(std::move(shape));
    return record;
}

// A closed quadrilateral outline in points, painted as given.
WriterShape outline(float left, float top, float right, float bottom, std::uint32_t flags) {
    WriterShape shape;
    shape.flags = flags;
    const float u = static_cast<float>(test::kUnitsPerPoint);
    shape.verbs = {ShapeVerb::Move, ShapeVerb::Line, ShapeVerb::Curve, ShapeVerb::Line, ShapeVerb::Close};
    shape.points = {{left * u, top * u}, {right * u, top * u},         {right * u, top * u},
                    {right * u, bottom * u}, {right * u, bottom * u}, {left * u, bottom * u}};
    return shape;
}

struct Converted {
    ConversionResult result;
    std::unique_ptr<test::PackageReader> package;
    XmlDocument body;
};

Converted convert(const WriterPage& first) {
    test::TempDir dir;
    EXPECT_TRUE(writeRecordFile(&first, dir.file("in.rec")));
    Converted converted;
    converted.result = convertRecordFile(dir.file("in.rec"), dir.file("out.docx"));
    converted.package = std::make_unique<test::PackageReader>(dir.file("out.docx"));
    if (std::optional<std::string> body = converted.package->part("word/document.xml")) {
        converted.body = test::parseXml(*body);
    }
    return converted;
}

std::string extensionOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    return extension;
}

// The parts a relationships part points at, by id, resolved against the part it belongs to.
std::map<std::string, std::string> relationshipTargets(const test::PackageReader& package, const std::string& rels) {
    std::map<std::string, std::string> targets;
    const std::optional<std::string> text = package.part(rels);
    if (!text) {
        ADD_FAILURE() << "no part " << rels;
        return targets;
    }
    const XmlDocument xml = test::parseXml(*text);
    EXPECT_EQ(xml.error, "") << rels;
    // "word/_rels/document.xml.rels" belongs to "word/document.xml": its targets are relative to "word/".
    const std::string base = rels.substr(0, rels.find("_rels/"));
    for (int r : xml.all("Relationship")) {
        const std::string id = xml.attribute(r, "Id");
        EXPECT_FALSE(id.empty());
        EXPECT_EQ(targets.count(id), 0u) << "relationship id " << id << " twice in " << rels;
        targets[id] = base + xml.attribute(r, "Target");
        EXPECT_TRUE(package.part(targets[id])) << rels << " points at a missing part " << targets[id];
    }
    return targets;
}

// Two pages: text boxes with and without detail, pictures (JPEG, PNG, bitmap), shapes and lines
// in runs that become groups; then a landscape page.
TEST(DocxPackageTest, EveryPartIsWellFormedTypedAndTiedTogether) {
    const std::vector<std::uint8_t> png = solidPng(3, 2, 0, 200, 0);
    WriterPage first;
    first.width = 2110;
    first.height = 2731;
    addRecord(first, test::textAt(72, 100, 12, "Hello", kTextInTextBox));
    addRecord(first, test::detailAt(72, 100, 12, 30, "R&D <x> \"q\" 'a' \x01\x0b" "bell \xF0\x9F\x98\x80 \xff"));
    addRecord(first, test::textAt(72, 200, 10, "plain\tcolumn\nsecond & last", kTextInTextBox));
    addRecord(first, test::encodedPictureAt(72, 300, 160, 80, 72, 300, 152, 380, PictureEncoding::Jpeg, 16, 8,
                                            test::kRedBlueJpeg));
    addRecord(first, test::encodedPictureAt(300, 300, 30, 20, 300, 300, 330, 320, PictureEncoding::Png, 3, 2, png));
    addRecord(first, test::pictureAt(400, 300, 20, 20, 2, 2, 0x0000FF));
    addRecord(first, shapeRecord(outline(72, 500, 172, 560, kShapeFilled)));
    WriterShape blue = outline(80, 510, 180, 570, kShapeFilled | kShapeStroked);
    blue.fillColour = 0xFF0000;
    blue.fillOpacity = 0.5f;
    blue.lineWidth = 3;
    addRecord(first, shapeRecord(blue));
    addRecord(first, test::lineAt(72, 600, 300, 600, 1, 0, 0));
    addRecord(first, test::lineAt(72, 620, 300, 620, 2, 0x0000FF, 1));
    first.next = std::make_unique<WriterPage>();
    first.next->width = 2731;
    first.next->height = 2110;
    addRecord(*first.next, test::textAt(72, 100, 12, "Landscape", kTextInTextBox));

    const Converted converted = convert(first);
    ASSERT_TRUE(converted.result.ok) << converted.result.error;
    EXPECT_EQ(converted.result.warnings, "");
    const test::PackageReader& package = *converted.package;
    ASSERT_TRUE(package.ok()) << package.error();
    ASSERT_EQ(converted.body.error, "");

    // Every XML part is well-formed; every part has a content type, and every override names a part.
    const XmlDocument types = test::parseXml(*package.part("[Content_Types].xml"));
    ASSERT_EQ(types.error, "");
    std::set<std::string> defaults, overrides;
    for (int d : types.all("Default")) defaults.insert(types.attribute(d, "Extension"));
    for (int o : types.all("Override")) {
        overrides.insert(types.attribute(o, "PartName"));
        EXPECT_TRUE(package.part(types.attribute(o, "PartName").substr(1))) << types.attribute(o, "PartName");
    }
    for (const std::string& name : package.names()) {
        if (name == "[Content_Types].xml") continue;
        EXPECT_TRUE(overrides.count("/" + name) || defaults.count(extensionOf(name))) << name << " has no type";
        const std::string extension = extensionOf(name);
        if (extension == "xml" || extension == "rels") {
            EXPECT_EQ(test::parseXml(*package.part(name)).error, "") << name;
        }
    }
    EXPECT_TRUE(overrides.count("/word/document.xml"));

    // The package's relationships reach the document and its properties; the document's reach its
    // styles, settings, font table and every picture, and every picture the body shows resolves.
    const std::map<std::string, std::string> root = relationshipTargets(package, "_rels/.rels");
    std::set<std::string> rootTargets;
    for (const auto& [id, target] : root) rootTargets.insert(target);
    EXPECT_EQ(rootTargets, (std::set<std::string>{"word/document.xml", "docProps/core.xml", "docProps/app.xml"}));
    const std::map<std::string, std::string> document = relationshipTargets(package, "word/_rels/document.xml.rels");
    std::vector<std::string> pictures;
    const XmlDocument& body = converted.body;
    for (int blip : body.all("a:blip")) {
        const std::string id = body.attribute(blip, "r:embed");
        ASSERT_EQ(document.count(id), 1u) << "r:embed " << id << " resolves to nothing";
        pictures.push_back(document.at(id));
    }
    for (const XmlElement& element : body.elements) {
        for (const auto& [name, value] : element.attributes) {
            if (name.rfind("r:", 0) == 0) {
                EXPECT_EQ(document.count(value), 1u) << name << "=" << value;
            }
        }
    }
    // The pictures in record order: the JPEG's own bytes, the PNG's own bytes, the bitmap as a PNG.
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(extensionOf(pictures[0]), "jpeg");
    EXPECT_EQ(*package.part(pictures[0]), std::string(test::kRedBlueJpeg.begin(), test::kRedBlueJpeg.end()));
    EXPECT_EQ(*package.part(pictures[1]), std::string(png.begin(), png.end()));
    EXPECT_EQ(package.part(pictures[2])->substr(1, 3), "PNG");

    // Drawing objects have ids of their own, group members included.
    std::set<std::string> ids;
    for (const char* name : {"wp:docPr", "wps:cNvPr"}) {
        for (int e : body.all(name)) EXPECT_TRUE(ids.insert(body.attribute(e, "id")).second) << name << " id repeats";
    }
    EXPECT_FALSE(body.all("wpg:wgp").empty()) << "the runs of shapes and of lines are groups";

    // Text is escaped, keeps characters beyond the Basic Multilingual Plane and leaves out what XML
    // cannot hold; a malformed byte reads as U+FFFD; tabs and line feeds are the run's own.
    std::vector<std::string> texts;
    for (int p : body.all("w:p")) {
        if (body.all("w:p", p).empty()) texts.push_back(body.runText(p));
    }
    EXPECT_NE(std::find(texts.begin(), texts.end(), "R&D <x> \"q\" 'a' bell \xF0\x9F\x98\x80 \xEF\xBF\xBD"),
              texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "plain\tcolumn\nsecond & last"), texts.end());

    // One section per page, of the page's size, without margins; the last closes the body.
    const std::vector<int> sections = body.all("w:sectPr");
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(body.elements[body.elements[sections[0]].parent].name, "w:pPr");
    EXPECT_EQ(body.elements[body.elements[sections[1]].parent].name, "w:body");
    const std::vector<int> sizes = body.all("w:pgSz");
    EXPECT_EQ(body.attribute(sizes[0], "w:w"), "12238");
    EXPECT_EQ(body.attribute(sizes[0], "w:h"), "15840");
    EXPECT_EQ(body.attribute(sizes[1], "w:w"), "15840");
    EXPECT_EQ(body.attribute(sizes[1], "w:orient"), "landscape");
    for (int margins : body.all("w:pgMar")) {
        for (const char* side : {"w:top", "w:left", "w:bottom", "w:right"}) EXPECT_EQ(body.attribute(margins, side), "0");
    }

    // The font table names the faces the runs name.
    const XmlDocument fontTable = test::parseXml(*package.part("word/fontTable.xml"));
    std::set<std::string> listed;
    for (int f : fontTable.all("w:font")) listed.insert(fontTable.attribute(f, "w:name"));
    for (int f : body.all("w:rFonts")) EXPECT_TRUE(listed.count(body.attribute(f, "w:ascii"))) << body.attribute(f, "w:ascii");
    EXPECT_TRUE(listed.count("Arial"));
}

TEST(DocxTextTest, TextIsEscapedAndKeepsOnlyWhatXmlCanHold) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string run;        // appendRunText
        std::string attribute;  // appendXmlText
    } cases[] = {
        {"markup characters", "a&b<c>d\"e'f", "<w:t xml:space=\"preserve\">a&amp;b&lt;c&gt;d&quot;e&apos;f</w:t>",
         "a&amp;b&lt;c&gt;d&quot;e&apos;f"},
        {"tab and line feed", "x\ty\nz",
         "<w:t xml:space=\"preserve\">x</w:t><w:tab/><w:t xml:space=\"preserve\">y</w:t><w:br/>"
         "<w:t xml:space=\"preserve\">z</w:t>",
         "x&#9;y&#10;z"},
        {"controls XML cannot hold", std::string("a\x01\x0b\x1f", 4) + std::string(1, '\0') + "\rb",
         "<w:t xml:space=\"preserve\">ab</w:t>", "a&#13;b"},
        {"beyond the Basic Multilingual Plane", "\xF0\x9F\x98\x80", "<w:t xml:space=\"preserve\">\xF0\x9F\x98\x80</w:t>",
         "\xF0\x9F\x98\x80"},
        {"a malformed byte", "a\xff", "<w:t xml:space=\"preserve\">a\xEF\xBF\xBD</w:t>", "a\xEF\xBF\xBD"},
        {"the non-characters U+FFFE and U+FFFF", "\xEF\xBF\xBE\xEF\xBF\xBFz", "<w:t xml:space=\"preserve\">z</w:t>",
         "z"},
        {"an overlong encoding of NUL: two malformed bytes", "\xC0\x80z",
         "<w:t xml:space=\"preserve\">\xEF\xBF\xBD\xEF\xBF\xBDz</w:t>", "\xEF\xBF\xBD\xEF\xBF\xBDz"},
        {"nothing", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string run, attribute;
        appendRunText(run, c.utf8);
        appendXmlText(attribute, c.utf8);
        EXPECT_EQ(run, c.run);
        EXPECT_EQ(attribute, c.attribute);
        EXPECT_EQ(test::parseXml("<w:r xmlns:w=\"w\">" + run + "</w:r>").error, "");
        EXPECT_EQ(test::parseXml("<a b=\"" + attribute + "\"/>").error, "");
    }
}

// Links on the words they cover and bookmarks at their destinations, in text boxes and in flowing
// text: an address as an external relationship, escaped as a URI and as XML; a place in the
// document as an anchor to the bookmark there; the outline's heading at its level where text flows.
// A text box over a page's graphics has a fallback copy of its text for older readers; the
// bookmark stays in the shape's copy alone.
TEST(DocxLinksTest, LinksAndBookmarksInBothModes) {
    struct Mode {
        const char* name;
        std::uint32_t flags;
        bool graphic;
    };
    for (const Mode mode : {Mode{"text boxes", kTextInTextBox, false}, Mode{"text boxes over a graphic", kTextInTextBox, true},
                            Mode{"flowing text", 0u, false}}) {
        SCOPED_TRACE(mode.name);
        const std::uint32_t flags = mode.flags;
        const std::unique_ptr<WriterPage> pages = test::linkedPages(flags, mode.graphic);
        const Converted converted = convert(*pages);
        ASSERT_TRUE(converted.result.ok) << converted.result.error;
        ASSERT_EQ(converted.body.error, "");
        const std::string body = *converted.package->part("word/document.xml");
        const std::size_t link = body.find("<w:hyperlink r:id=\"rIdLink1\" w:history=\"1\">");
        ASSERT_NE(link, std::string::npos) << body;
        const std::string linked = body.substr(link, body.find("</w:hyperlink>", link) - link);
        EXPECT_NE(linked.find(">example site<"), std::string::npos) << linked;
        EXPECT_EQ(linked.find("Visit"), std::string::npos) << linked;
        const std::string rels = *converted.package->part("word/_rels/document.xml.rels");
        EXPECT_NE(rels.find("<Relationship Id=\"rIdLink1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                            "2006/relationships/hyperlink\" Target=\"https://example.com/a%20b?x=1&amp;y=%3C2%3E\" "
                            "TargetMode=\"External\"/>"),
                  std::string::npos)
            << rels;
        EXPECT_EQ(test::parseXml(rels).error, "");
        // The link to page 2 and the outline's entry lead to the same place, the heading: one bookmark.
        EXPECT_NE(body.find("<w:hyperlink w:anchor=\"Chapter_Two\" w:history=\"1\">"), std::string::npos);
        const std::size_t bookmark =
            body.find("<w:bookmarkStart w:id=\"1\" w:name=\"Chapter_Two\"/><w:bookmarkEnd w:id=\"1\"/>");
        ASSERT_NE(bookmark, std::string::npos) << body;
        EXPECT_LT(bookmark, body.find(">Chapter Two<"));
        EXPECT_GT(bookmark, body.find(">Go on<"));
        EXPECT_EQ(body.find("<w:bookmarkStart", bookmark + 1), std::string::npos);
        if (mode.graphic) {
            EXPECT_NE(body.find("<mc:Fallback>"), std::string::npos) << body;
        }
        const std::size_t level = body.find("<w:outlineLvl w:val=\"1\"/>");
        if (flags == 0) {
            ASSERT_NE(level, std::string::npos);
            // The heading the outline leads to is in the style of its level.
            const std::size_t style = body.rfind("<w:pStyle w:val=\"Heading2\"/>", level);
            ASSERT_NE(style, std::string::npos);
            EXPECT_EQ(body.find("<w:p>", style), body.find("<w:p>", level));
            EXPECT_LT(level, body.find(">Chapter Two<"));
            EXPECT_GT(level, body.find(">Go on<"));
        } else {
            EXPECT_EQ(level, std::string::npos);
        }
    }
}

std::string writeRecords(const test::TempDir& dir, const std::string& name) {
    WriterPage page;
    addRecord(page, test::textAt(72, 100, 12, "Hello", kTextInTextBox));
    const std::string path = dir.file(name);
    EXPECT_TRUE(writeRecordFile(&page, path));
    return path;
}

// A bad record file leaves no document, not even a scratch folder, and an existing document stays
// as it was; a good one replaces it whole, with the permissions of any new file.
TEST(DocxConversionTest, BadRecordFileLeavesNothingAndAnExistingDocumentIsReplacedOnlyWhole) {
    test::TempDir dir;
    const std::string good = writeRecords(dir, "good.rec");
    const std::string bytes = test::readFile(good);
    const std::string truncated = dir.write("truncated.rec", bytes.substr(0, bytes.size() - 1));
    std::string damagedPicture;
    {
        WriterPage page;
        addRecord(page, test::encodedPictureAt(0, 0, 10, 10, 0, 0, 10, 10, PictureEncoding::Jpeg, 16, 8,
                                               test::kRedBlueJpeg));
        ASSERT_TRUE(writeRecordFile(&page, dir.file("picture.rec")));
        const std::string pictureBytes = test::readFile(dir.file("picture.rec"));
        damagedPicture = dir.write("damaged.rec", pictureBytes.substr(0, pictureBytes.size() - 7));
    }
    struct Case {
        const char* name;
        std::string record;
        std::string errorPart;
    } cases[] = {
        {"truncated text", truncated, "claims 5 text bytes, the file holds 4 more"},
        {"truncated picture", damagedPicture, "bad record file"},
        {"garbage", dir.write("garbage.rec", std::string(100, '\x7f')), "bad record file"},
        {"empty", dir.write("empty.rec", ""), "record file"},
        {"missing", dir.file("missing.rec"), "cannot open the record file"},
    };
    const std::string existing = dir.write("existing.docx", "earlier result");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConversionResult fresh = convertRecordFile(c.record, dir.file("fresh.docx"));
        EXPECT_FALSE(fresh.ok);
        EXPECT_NE(fresh.error.find(c.errorPart), std::string::npos) << fresh.error;
        EXPECT_FALSE(std::filesystem::exists(dir.file("fresh.docx")));
        EXPECT_FALSE(convertRecordFile(c.record, existing).ok);
        EXPECT_EQ(test::readFile(existing), "earlier result");
    }

    const mode_t saved = umask(022);
    ConversionResult written = convertRecordFile(good, existing);
    umask(saved);
    ASSERT_TRUE(written.ok) << written.error;
    EXPECT_TRUE(test::PackageReader(existing).ok());
    struct stat info {};
    ASSERT_EQ(stat(existing.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    // Only the inputs and the result remain: no scratch folder, no temporary file.
    std::vector<std::string> names = test::namesIn(dir.path());
    EXPECT_EQ(names, (std::vector<std::string>{"damaged.rec", "empty.rec", "existing.docx", "garbage.rec", "good.rec",
                                               "picture.rec", "truncated.rec"}));
}

TEST(DocxProgramTest, ExitCodesAndOneLineOfErrorText) {
    test::TempDir dir;
    const std::string writer = std::string(QUILLMARK_PROGRAM_DIR) + "docx";
    const std::string good = writeRecords(dir, "good.rec");
    const std::string bytes = test::readFile(good);
    std::string unknownKind = bytes;
    unknownKind[24] = 11;
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        std::string messageStart;
    } cases[] = {
        {"good", {good, dir.file("out.docx"), "1234"}, 0, ""},
        {"missing record file", {dir.file("none.rec"), dir.file("x.docx"), "0"}, 1, "docx: cannot open the record file"},
        {"truncated", {dir.write("t.rec", bytes.substr(0, 30)), dir.file("x.docx"), "0"}, 1,
         "docx: bad record file: page 1 at offset 0 claims 1 records, the file holds at most 0 more"},
        {"unknown kind", {dir.write("k.rec", unknownKind), dir.file("x.docx"), "0"}, 1,
         "docx: bad record file: record 0 at offset 24 has the unknown kind 11"},
        {"folder missing", {good, dir.file("no/such/folder.docx"), "0"}, 1, "docx: cannot create the Word document"},
        {"window not a number", {good, dir.file("x.docx"), "abc"}, 2, "usage: docx RECORDFILE DOCXFILE WINDOW"},
        {"too few arguments", {good}, 2, "usage:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> command = {writer};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        const std::string log = dir.file("stderr.txt");
        std::filesystem::remove(log);
        ChildProcess child;
        ASSERT_TRUE(child.start(command, ProcessOptions{{}, {}, log, false, {}, {}}));
        EXPECT_EQ(child.wait(), c.exitCode);
        const std::string message = test::readFile(log);
        if (c.messageStart.empty()) {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_EQ(message.rfind(c.messageStart, 0), 0u) << message;
            EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        }
    }
    EXPECT_TRUE(test::PackageReader(dir.file("out.docx")).ok());
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.docx")));
}

}  // namespace
}  // namespace quillmark::docx
