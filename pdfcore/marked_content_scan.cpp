/*
 * Walks a page's operators without drawing and lists the marked-content and text-showing ones in
 * execution order. scanPageMarkedContent sends the page content, then the annotation appearances,
 * through one Scanner: scan collects operands, execute acts on the operator, and "Do" leads back
 * to scan through drawForm and drawFormStream. Open sequences, font flags and the current stream
 * are fields that outlive these nested calls, so a sequence opened in a form can be closed by the
 * content around it. Resources travel as a stack of borrowed pointers.
 */
#include "pdfcore/marked_content_scan.h"

#include <cstring>
#include <set>

#include <Annot.h>
#include <Catalog.h>
#include <OptionalContent.h>
#include <Page.h>
#include <Parser.h>
#include <Stream.h>

namespace quillmark {

namespace {

// Page content runs at depth 0 and a form it draws at depth 1; depth 33 returns at once. This
// bounds the recursion independently of the check on object numbers in drawForm.
constexpr int kMaxFormDepth = 32;

bool isTextOperator(const char* cmd) {
    return std::strcmp(cmd, "Tj") == 0 || std::strcmp(cmd, "TJ") == 0 || std::strcmp(cmd, "'") == 0 ||
           std::strcmp(cmd, "\"") == 0;
}

class Scanner {
public:
    Scanner(XRef* xref, OCGs* optionalContent, std::vector<ScannedOperator>& out)
        : xref_(xref), optionalContent_(optionalContent), out_(out) {}

    // Interprets one content object (a stream or an array of streams) with the resource chain
    // (innermost last).
    void scan(Object* content, std::vector<Dict*>& resources, int depth) {
        if (depth > kMaxFormDepth) return;
        Parser parser(xref_, content, false);
        std::vector<Object> args;
        for (Object obj = parser.getObj(); !obj.isEOF(); obj = parser.getObj()) {
            if (obj.isError()) continue;
            if (!obj.isCmd()) {
                // Operands past the 33rd are dropped, so after a longer run args.back() is the
                // 33rd, not the one next to the operator.
                if (args.size() < 33) args.push_back(std::move(obj));
                continue;
            }
            const char* cmd = obj.getCmd();
            // The parser goes along because "BI" has to consume raw bytes from the same stream
            // before the next getObj.
            execute(cmd, args, resources, depth, parser);
            args.clear();
        }
    }

    // The interpreter's own per-page stack: whether each entry was opened with a properties name,
    // and whether it hides its content (optional content switched off).
    struct OpenEntry {
        bool named = false;
        bool hidden = false;
    };
    // Whether this is empty decides how an "EMC" is recorded: "/Span BMC EMC EMC" gives a reported
    // begin, a reported end and a stray end.
    std::vector<OpenEntry> namedOnPage;
    // The last flag belongs to the current graphics state and tells whether a font is selected;
    // "q" copies it, so a "Tf" between "q" and "Q" is undone.
    std::vector<bool> fontSet{false};

private:
    void execute(const char* cmd, std::vector<Object>& args, std::vector<Dict*>& resources, int depth,
                 Parser& parser) {
        if (std::strcmp(cmd, "BMC") == 0) {
            // Without a name operand nothing is opened, so a later "EMC" closes an outer sequence
            // or counts as stray.
            if (!args.empty() && args.back().isName()) begin(args.back().getName(), nullptr, -1);
        } else if (std::strcmp(cmd, "BDC") == 0) {
            if (args.size() < 2) return;
            // Operands are taken from the end, so surplus ones in front do not matter.
            Object& tag = args[args.size() - 2];
            Object& properties = args.back();
            if (!tag.isName()) return;
            if (properties.isDict()) {
                begin(tag.getName(), nullptr, markedContentId(properties));
            } else if (properties.isName()) {
                begin(tag.getName(), properties.getName(),
                      markedContentId(lookupProperties(properties.getName(), resources).fetch(xref_)));
                if (std::strncmp(tag.getName(), "OC", 2) == 0 && optionalContent_) {
                    // Looked up again without fetching, so that the group is passed on as the
                    // reference stored in the resources. The flag goes on the entry that begin has
                    // just pushed, hence the order.
                    Object group = lookupProperties(properties.getName(), resources);
                    if (!group.isNull()) namedOnPage.back().hidden = !optionalContent_->optContentIsVisible(&group);
                }
            }
        } else if (std::strcmp(cmd, "EMC") == 0) {
            if (namedOnPage.empty()) {
                out_.push_back({ScannedOperator::kStrayEnd, "", ""});
            } else {
                namedOnPage.pop_back();
                out_.push_back({ScannedOperator::kReportedEnd, "", ""});
            }
        } else if (isTextOperator(cmd)) {
            // Without an operand or a selected font no text entry is made; an extra one would put
            // the list out of step with the device's reports.
            if (fontSet.back() && !args.empty()) out_.push_back({ScannedOperator::kText, "", ""});
        } else if (std::strcmp(cmd, "Tf") == 0) {
            // A font the resources do not have leaves the interpreter without a font.
            if (args.size() >= 2 && args[args.size() - 2].isName()) {
                fontSet.back() = hasFont(args[args.size() - 2].getName(), resources);
            }
        } else if (std::strcmp(cmd, "q") == 0) {
            fontSet.push_back(fontSet.back());
        } else if (std::strcmp(cmd, "Q") == 0) {
            if (fontSet.size() > 1) fontSet.pop_back();
        } else if (std::strcmp(cmd, "Do") == 0) {
            // Forms inside hidden optional content are not run.
            if (!args.empty() && args.back().isName() && !contentHidden()) {
                drawForm(args.back().getName(), resources, depth);
            }
        } else if (std::strcmp(cmd, "BI") == 0) {
            // Otherwise the image bytes would be parsed as operands and operators.
            skipInlineImage(parser);
        }
    }

    // One hidden entry is enough, however deep: a visible sequence nested in a hidden one stays
    // hidden.
    bool contentHidden() const {
        for (const OpenEntry& entry : namedOnPage) {
            if (entry.hidden) return true;
        }
        return false;
    }

    // Searches from the innermost resources outwards; a missing or null entry falls through to the
    // next level. The result is unresolved, so callers that need the dictionary fetch it.
    static Object lookupProperties(const char* name, const std::vector<Dict*>& resources) {
        for (auto it = resources.rbegin(); it != resources.rend(); ++it) {
            if (!*it) continue;
            Object properties = (*it)->lookup("Properties");
            if (properties.isDict()) {
                Object entry = properties.dictLookupNF(name).copy();
                if (!entry.isNull()) return entry;
            }
        }
        return Object(objNull);
    }

    static bool hasFont(const char* name, const std::vector<Dict*>& resources) {
        for (auto it = resources.rbegin(); it != resources.rend(); ++it) {
            if (!*it) continue;
            Object fonts = (*it)->lookup("Font");
            if (fonts.isDict() && fonts.dictLookup(name).isDict()) return true;
        }
        return false;
    }

    // A missing, non-integer or negative "MCID" gives -1, the value for none; 0 is a valid id.
    static int markedContentId(const Object& properties) {
        if (!properties.isDict()) return -1;
        const Object mcid = properties.dictLookup("MCID");
        return mcid.isInt() && mcid.getInt() >= 0 ? mcid.getInt() : -1;
    }

    // Pushes the open entry and the output record together, which keeps later "EMC" operators
    // matched. The record carries the stream being scanned at that moment.
    void begin(const char* tag, const char* name, int mcid) {
        namedOnPage.push_back(OpenEntry{name != nullptr, false});
        out_.push_back({name ? ScannedOperator::kNamedBegin : ScannedOperator::kReportedBegin, tag,
                        name ? name : "", mcid, stream_.num, stream_.gen});
    }

    void drawForm(const char* name, std::vector<Dict*>& resources, int depth) {
        for (auto it = resources.rbegin(); it != resources.rend(); ++it) {
            if (!*it) continue;
            Object xObjects = (*it)->lookup("XObject");
            if (!xObjects.isDict()) continue;
            // Both views are needed: the reference supplies the object number and generation, the
            // fetched object the stream itself.
            Object reference = xObjects.dictLookupNF(name).copy();
            Object form = xObjects.dictLookup(name);
            if (form.isNull()) continue;
            if (!form.isStream() || !form.streamGetDict()->lookup("Subtype").isName("Form")) return;
            const Object& group = form.streamGetDict()->lookupNF("OC");
            if (optionalContent_ && !optionalContent_->optContentIsVisible(&group)) return;
            if (reference.isRef()) {
                // A form already running is skipped, which ends cycles: if 12 draws 15 and 15
                // draws 12, the second 12 is not entered. The number is erased afterwards, so
                // drawing a form twice in a row scans it twice.
                if (inProgress_.count(reference.getRef().num)) return;
                inProgress_.insert(reference.getRef().num);
            }
            const Ref outer = stream_;
            stream_ = reference.isRef() ? reference.getRef() : Ref{kAppearanceStream, kAppearanceStream};
            drawFormStream(form, resources, depth);
            // Operators after the "Do" belong to the calling stream again.
            stream_ = outer;
            if (reference.isRef()) inProgress_.erase(reference.getRef().num);
            return;
        }
    }

public:
    void drawFormStream(Object& form, std::vector<Dict*>& resources, int depth) {
        // This local keeps the dictionary alive while its raw pointer sits in the resource stack.
        Object formResources = form.streamGetDict()->lookup("Resources");
        bool pushed = formResources.isDict();
        if (pushed) resources.push_back(formResources.getDict());
        // The form starts with its caller's font flag.
        fontSet.push_back(fontSet.back());
        scan(&form, resources, depth + 1);
        fontSet.pop_back();
        if (pushed) resources.pop_back();
    }

private:
    // Inline image data: the dictionary up to "ID", then raw bytes up to "EI" between blanks.
    static void skipInlineImage(Parser& parser) {
        Object obj = parser.getObj();
        while (!obj.isCmd("ID") && !obj.isEOF()) obj = parser.getObj();
        if (obj.isEOF() || !parser.getStream()) return;
        Stream* str = parser.getStream();
        int previous2 = ' ', previous = ' ';
        for (int c = str->getChar(); c != EOF; c = str->getChar()) {
            bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == 0;
            // The last two bytes are remembered, so for "E", "I", newline the skip ends at the
            // newline, which is already consumed.
            if (blank && previous == 'I' && previous2 == 'E') return;
            previous2 = previous;
            previous = c;
        }
    }

    XRef* xref_;
    OCGs* optionalContent_;
    std::vector<ScannedOperator>& out_;
    std::set<int> inProgress_;

public:
    // The content stream being scanned: the page's own, a form XObject or an appearance.
    Ref stream_{-1, -1};
};

}  // namespace

std::vector<ScannedOperator> scanPageMarkedContent(PDFDoc& document, int pageNumber, bool (*drawn)(Annot* annot)) {
    std::vector<ScannedOperator> out;
    Page* page = document.getPage(pageNumber);
    if (!page) return out;
    Scanner scanner(document.getXRef(), document.getCatalog()->getOptContentConfig(), out);
    std::vector<Dict*> resources{page->getResourceDict()};
    Object contents = page->getContents();
    if (contents.isStream() || contents.isArray()) scanner.scan(&contents, resources, 0);
    // Annotations are drawn after the content's saved states are restored: no font is set.
    scanner.fontSet.assign(1, false);
    // Open sequences are deliberately left as they are here: one the page content left open can
    // still be closed, or still hide forms, in an appearance.
    scanner.stream_ = Ref{kAppearanceStream, kAppearanceStream};
    if (Annots* annotations = page->getAnnots()) {
        for (Annot* annot : annotations->getAnnots()) {
            // Hidden and no-view annotations are left out even when drawn accepts them.
            if (!drawn(annot) || (annot->getFlags() & (Annot::flagHidden | Annot::flagNoView)) != 0) continue;
            Object appearance = annot->getAppearance();
            if (!appearance.isStream()) continue;
            // The page's resources stay below the appearance's own, so names missing there are
            // still found.
            scanner.drawFormStream(appearance, resources, 0);
        }
    }
    return out;
}

}  // namespace quillmark
