// quillmark-cli dump-layout FILE.pdf [--pages A-B] [--password-file F]
// Extracts and lays out each page with the options of the desktop program's "Settings.ini" and
// prints the writer model as JSON Lines: one page object, then one object per record in array
// order. The format is stable: tests and tools read it.

#include <cstdio>
#include <exception>
#include <memory>

#include "settings/convert_settings.h"
#include "settings/settings_file.h"
#include "cli/cli_command.h"
#include "cli/document_options.h"
#include "cli/json_line.h"
#include "extract/engine.h"
#include "records/fixed_records.h"
#include "layout/page_layout.h"
#include "records/writer_model.h"
#include "records/writer_units.h"
#include "platform/code_page.h"

namespace quillmark::cli {
namespace {

// The named words of a fixed structure (records/fixed_records.h) as numbers of the line, in order.
class JsonWords {
public:
    // Keeps a reference, so the JsonLine must outlive this object; addFixedWords holds both within
    // one call.
    explicit JsonWords(JsonLine& json) : json_(json) {}
    template <typename Field>
    void word(const char* name, Field& value) {
        // A null name means the word is not printed, and the line simply lacks it.
        if (name) json_.number(name, value);
    }
    void zero() {}
    // The last argument is accepted to fit the call but has no effect on the line.
    void length(const char* name, std::int32_t& value, std::size_t) { json_.number(name, value); }

private:
    JsonLine& json_;
};

// Lets describeFixed walk the structure with a JsonWords as its visitor, so the names and order of
// the fields come from that description and are not repeated here.
template <typename Structure>
void addFixedWords(JsonLine& json, const Structure& structure) {
    JsonWords words(json);
    // The cast is needed because word and length take non-const references. JsonWords only reads
    // through them, and that must stay so: the structure may be one of the static const defaults
    // in recordLine, and writing to a const object is undefined behaviour.
    describeFixed(words, const_cast<Structure&>(structure));
}

// Writes the kind first and then the fields of that kind. If the record's accessor returns null,
// the fields come from a default object, so a record without its data prints the same keys as a
// complete one instead of a shorter line. Readers depend on the keys and their order, so treat a
// change here as a change of format.
std::string recordLine(const WriterRecord& record) {
    JsonLine json;
    json.number("kind", record.kind);
    switch (record.kind) {
        case kWriterTextBlock: {
            static const WriterTextBlock defaults;
            const WriterTextBlock& block = record.textBlock() ? *record.textBlock() : defaults;
            addFixedWords(json, block);
            json.text("text", codePageToUtf8(block.text));
            // The text above is converted to UTF-8 for reading; the hexadecimal form keeps the
            // exact bytes, so differences that the conversion might hide still show.
            json.text("textHex", hexBytes(block.text.data(), block.text.size()));
            break;
        }
        case kWriterPicture: {
            static const WriterPicture defaults;
            const WriterPicture& picture = record.picture() ? *record.picture() : defaults;
            addFixedWords(json, picture);
            // A digest keeps the line short however large the picture is, while a change in its
            // data still changes the output.
            json.text("dataSha256", sha256Hex(picture.data.data(), picture.data.size()));
            break;
        }
        case kWriterEncodedPicture: {
            static const WriterEncodedPicture defaults;
            const WriterEncodedPicture& picture = record.encodedPicture() ? *record.encodedPicture() : defaults;
            json.real("x", picture.x).real("y", picture.y).real("width", picture.width).real("height", picture.height);
            json.real("visibleLeft", picture.visibleLeft).real("visibleTop", picture.visibleTop);
            json.real("visibleRight", picture.visibleRight).real("visibleBottom", picture.visibleBottom);
            json.text("encoding", picture.encoding == PictureEncoding::Jpeg  ? "jpeg"
                                  : picture.encoding == PictureEncoding::Png ? "png"
                                                                             : "unknown");
            json.number("pixelWidth", picture.pixelWidth).number("pixelHeight", picture.pixelHeight);
            json.number("byteCount", static_cast<std::int64_t>(picture.bytes.size()));
            break;
        }
        case kWriterLine: {
            static const WriterLine defaults;
            const WriterLine& line = record.line() ? *record.line() : defaults;
            addFixedWords(json, line);
            break;
        }
        case kWriterTextDetail: {
            static const WriterTextDetail defaults;
            const WriterTextDetail& detail = record.textDetail() ? *record.textDetail() : defaults;
            json.real("angle", detail.angle).number("flags", detail.flags);
            std::string faces;
            for (const WriterFace& face : detail.faces) {
                JsonLine entry;
                entry.text("family", face.family).number("faceClass", static_cast<int>(face.faceClass));
                // The comma goes before an entry except the first, so an empty list becomes \"[]\"
                // and two faces become \"[{...},{...}]\". Spans, lines, dashes and points below
                // are joined the same way.
                faces += (faces.empty() ? "" : ",") + entry.object();
            }
            // The string is already JSON, so it goes in with raw; text would make it one quoted
            // string.
            json.raw("faces", "[" + faces + "]");
            std::string lines;
            for (const WriterTextLine& line : detail.lines) {
                std::string spans;
                for (const WriterTextSpan& span : line.spans) {
                    JsonLine entry;
                    entry.number("face", span.face).number("bold", span.bold).number("italic", span.italic);
                    entry.number("colour", span.colour).real("size", span.size).text("text", span.text);
                    // The key is present only for a non-zero link, so readers must accept spans
                    // without it.
                    if (span.link != 0) entry.number("link", span.link);
                    spans += (spans.empty() ? "" : ",") + entry.object();
                }
                JsonLine entry;
                entry.real("x", line.x).real("baseline", line.baseline).real("width", line.width);
                entry.raw("spans", "[" + spans + "]");
                lines += (lines.empty() ? "" : ",") + entry.object();
            }
            json.raw("lines", "[" + lines + "]");
            break;
        }
        case kWriterShape: {
            static const WriterShape defaults;
            const WriterShape& shape = record.shape() ? *record.shape() : defaults;
            json.number("flags", shape.flags).number("fillColour", shape.fillColour);
            json.real("fillOpacity", shape.fillOpacity).number("strokeColour", shape.strokeColour);
            json.real("strokeOpacity", shape.strokeOpacity).real("lineWidth", shape.lineWidth);
            json.number("cap", shape.cap).number("join", shape.join);
            std::string dash;
            for (float length : shape.dash) dash += (dash.empty() ? "" : ",") + JsonLine::realText(length);
            json.raw("dash", "[" + dash + "]").real("dashPhase", shape.dashPhase);
            std::string verbs;
            // The verb's number picks its letter: 0 is M, 1 is L, 2 is C and 3 is Z, so 0, 1, 1, 3
            // prints \"MLLZ\". The order of ShapeVerb has to match this string. The mask keeps the
            // index within the four letters.
            for (ShapeVerb verb : shape.verbs) verbs += "MLCZ"[static_cast<int>(verb) & 3];
            json.text("verbs", verbs);
            std::string points;
            for (const ShapePoint& point : shape.points) {
                // Each point becomes a pair of its own, so two points give \"[[x1,y1],[x2,y2]]\"
                // once the outer brackets are added.
                points += (points.empty() ? "[" : ",[") + JsonLine::realText(point.x) + "," +
                          JsonLine::realText(point.y) + "]";
            }
            json.raw("points", "[" + points + "]");
            break;
        }
        case kWriterLink: {
            static const WriterLink defaults;
            const WriterLink& link = record.link() ? *record.link() : defaults;
            json.real("left", link.left).real("top", link.top).real("right", link.right).real("bottom", link.bottom);
            json.text("action", link.action == LinkAction::Uri    ? "uri"
                                : link.action == LinkAction::Page ? "page"
                                                                  : "none");
            // Only the fields that belong to the action are printed: the address for a Uri, the
            // pages and the top for a Page. With the action \"none\" the line ends after the
            // rectangle and the action.
            if (link.action == LinkAction::Uri) json.text("uri", link.uri);
            if (link.action == LinkAction::Page) {
                json.number("sourcePage", link.sourcePage).number("targetPage", link.targetPage);
                json.real("targetTop", link.targetTop);
            }
            break;
        }
        case kWriterOutlineEntry: {
            static const WriterOutlineEntry defaults;
            const WriterOutlineEntry& entry = record.outlineEntry() ? *record.outlineEntry() : defaults;
            json.text("title", entry.title).number("depth", entry.depth).real("top", entry.top);
            break;
        }
        // A kind not listed above still gives a line, holding just its number, so the output keeps
        // one line per record.
        default:
            break;
    }
    return json.line();
}

void printPage(const WriterPage& page) {
    JsonLine json;
    json.text("type", "page");
    // The head is a temporary that lives until this call returns, which is long enough because
    // addFixedWords copies nothing out of it for later use.
    addFixedWords(json, RecordPageHead{page.width, page.height, page.dpi, page.recordCount, 0});
    std::fputs(json.line().c_str(), stdout);
    for (const WriterRecord& record : page.records) std::fputs(recordLine(record).c_str(), stdout);
}

// The result depends on Settings.ini as well as on the PDF file, since the loaded settings go into
// layoutPage. Comparing two outputs makes sense only when both runs used the same settings.
int dumpLayout(const std::vector<std::string>& arguments) {
    const DocumentOptions options = parseDocumentOptions(arguments);
    const ConvertSettings settings = loadSettings(settingsFilePath());
    OpenedDocument document(
        engineOpenDocument(options.path.c_str(), options.ownerPassword.c_str(), options.userPassword.c_str(), 72));
    if (!document) {
        throw CliError("cannot open '" + options.path + "': not a readable PDF file, or a wrong password");
    }
    const int pageCount = engineGetPageCount(document.get());
    const PageSpan pages = pagesToVisit(options, pageCount);
    // Worked out once before the loop, because one zoom setting applies to all pages of the run.
    const float zoomScale = zoomScaleFromPageZoom(settings.pageZoom);
    for (int number = pages.first; number <= pages.last; ++number) {
        // A new page for each turn, so no records carry over and a page that cannot be extracted
        // prints with its default values.
        WriterPage page;
        ExtractedPage content(engineExtractPage(document.get(), number));
        // A failed page is reported on standard error only. It neither stops the loop nor changes
        // the exit status, so page objects on standard output still match the requested page
        // numbers one for one.
        if (content) {
            layoutPage(page, *content, zoomScale, settings);
        } else {
            // The conversion keeps such a page as an empty default page; show it the same way.
            std::fprintf(stderr, "quillmark-cli: dump-layout: page %d could not be extracted\n", number);
        }
        printPage(page);
    }
    // The exit status tells whether the buffered output could be written, not whether every page
    // was extracted.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int runDumpLayout(const std::vector<std::string>& arguments) {
    // Help is answered before the arguments are parsed, so it needs no PDF file.
    if (asksForHelp(arguments)) {
        std::fputs(documentCommandHelpText("dump-layout",
                                           "Lays out each page with the conversion settings of the desktop program's\n"
                                           "Settings.ini and prints the writer records as JSON Lines, one page object\n"
                                           "and then one object per record.")
                       .c_str(),
                   stdout);
        return 0;
    }
    return runDocumentCommand("quillmark-cli: dump-layout", dumpLayout, arguments);
}

}  // namespace quillmark::cli
