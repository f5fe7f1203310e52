/*
 * Walks a PDF's structure tree depth first and records, for each marked-content id it can place,
 * the role its enclosing elements give it. readDocumentStructure hands the root's kids to a
 * TreeReader, whose readKids, readKid and readElement call one another down the tree. Roles travel
 * in a Context that readElement takes by value, so what an element sets reaches its descendants
 * but not its siblings. Table positions are kept apart in tables_, because sibling rows and cells
 * must see each other's progress. Once broken_ is set the walk stops and everything gathered is
 * dropped.
 */
#include "pdfcore/structure_roles.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include <Catalog.h>
#include <Object.h>
#include <PDFDoc.h>
#include <XRef.h>

namespace quillmark {

namespace {

// A role map can send a type back to itself or round a loop; the limit ends such a chain.
constexpr int kMaxRoleMapHops = 16;
// placeCell stores one entry for each column a cell spans, so this bounds the work a single cell
// can cause.
constexpr int kMaxCellSpan = 1000;

// The standard structure types; a type not among them is looked up in the role map.
constexpr std::array<std::string_view, 56> kStandardTypes = {
    "Document", "DocumentFragment", "Part", "Art", "Sect", "Div", "BlockQuote", "Caption", "TOC", "TOCI",
    "Index", "NonStruct", "Private", "Aside", "Title", "P", "H", "H1", "H2", "H3", "H4", "H5", "H6", "L",
    "LI", "Lbl", "LBody", "Table", "TR", "TH", "TD", "THead", "TBody", "TFoot", "Span", "Quote", "Note",
    "FENote", "Reference", "BibEntry", "Code", "Link", "Annot", "Ruby", "RB", "RT", "RP", "Warichu", "WT",
    "WP", "Figure", "Formula", "Form", "Artifact", "Em", "Strong",
};

bool isStandardType(std::string_view name) {
    return std::find(kStandardTypes.begin(), kStandardTypes.end(), name) != kStandardTypes.end();
}

// A cell's position in a table being walked: the row it is on, the next free column, and for each
// column the first row that a cell spanning down from above no longer covers.
struct TableState {
    // Rows begun so far, which is also the index the next row takes.
    int rows = 0;
    int currentRow = -1;
    int cursor = 0;
    // A cell on row 2 with a row span of 3 stores 5 here: rows 3 and 4 skip the column, row 5 may
    // use it again.
    std::map<int, int> coveredUntil;
};

// What an element passes down to its kids. Page 0 means that no /Pg has been met on the way from
// the root.
struct Context {
    ContentRole role;
    int sectDepth = 0;
    int page = 0;
};

class TreeReader {
public:
    // The role map may be null and is not owned, so the object holding it must outlive the reader.
    TreeReader(PDFDoc& document, Dict* roleMap) : document_(document), roleMap_(roleMap) {}

    bool broken() const { return broken_; }
    // Moves the map out, so it is called once, after the walk and after broken() has been checked.
    DocumentStructure take() { return std::move(structure_); }

    // The kids of an element (/K): one kid or an array of them.
    void readKids(const Object& kids, const Context& context, int depth) {
        if (broken_) return;
        if (kids.isArray()) {
            for (int i = 0; i < kids.arrayGetLength() && !broken_; ++i) {
                // Kids are taken unresolved, because readKid needs the object number of a
                // reference to notice a second visit.
                readKid(kids.arrayGetNF(i), context, depth);
            }
        } else {
            readKid(kids, context, depth);
        }
    }

private:
    // A bare integer is a marked-content id in the inherited page's own content stream; a
    // dictionary is an object reference, a marked-content reference or, with any other /Type or
    // none, an element.
    void readKid(const Object& kid, const Context& context, int depth) {
        if (kid.isInt()) {
            addContent(context.page, -1, -1, kid.getInt(), context.role);
            return;
        }
        Object fetched;
        if (kid.isRef()) {
            const Ref ref = kid.getRef();
            // Only references need recording: a direct object has a single place in the file, so a
            // cycle must pass through a reference.
            if (!visited_.insert({ref.num, ref.gen}).second) {
                broken_ = true;  // reached twice: a cycle, or a kid shared by two parents
                return;
            }
            fetched = kid.fetch(document_.getXRef());
        } else {
            fetched = kid.copy();
        }
        // A kid that resolves to something else, such as null for a missing object, is skipped
        // without giving up the tree.
        if (!fetched.isDict()) return;
        Dict* dict = fetched.getDict();
        const Object type = dict->lookup("Type");
        if (type.isName("OBJR")) return;  // an annotation or XObject: no marked content of its own
        if (type.isName("MCR")) {
            readMarkedContentReference(dict, context);
            return;
        }
        readElement(dict, context, depth + 1);
    }

    void readMarkedContentReference(Dict* reference, const Context& context) {
        // A copy, so a /Pg on this reference holds for it alone and not for the kids that follow.
        int page = context.page;
        if (!pageOf(reference, page)) return;
        const Object mcid = reference->lookup("MCID");
        if (!mcid.isInt()) return;
        // Looked up unresolved, since the key needs the stream's object number and generation
        // rather than the stream itself.
        const Object& stream = reference->lookupNF("Stm");
        if (stream.isRef()) {
            addContent(page, stream.getRef().num, stream.getRef().gen, mcid.getInt(), context.role);
        } else {
            addContent(page, -1, -1, mcid.getInt(), context.role);
        }
    }

    // Reads /Pg where present into page; false (and the tree broken) when it names no page.
    bool pageOf(Dict* dict, int& page) {
        const Object& pageObject = dict->lookupNF("Pg");
        if (pageObject.isNull()) return true;
        // A /Pg that is not a reference counts as page 0, and so breaks the tree like a reference
        // to an unknown page.
        const int found = pageObject.isRef() ? document_.getCatalog()->findPage(pageObject.getRef()) : 0;
        if (found <= 0) {
            broken_ = true;
            return false;
        }
        page = found;
        return true;
    }

    void addContent(int page, int streamNum, int streamGen, int mcid, const ContentRole& role) {
        if (page <= 0 || mcid < 0) return;  // content whose page no element names cannot be placed
        // emplace keeps an existing entry, so when two elements claim the same id the one met
        // first in the tree decides.
        structure_.roles.emplace(MarkedContentKey{page, streamNum, streamGen, mcid}, role);
    }

    // The standard type an element's /S stands for, through the role map.
    std::string standardType(Dict* element) const {
        const Object type = element->lookup("S");
        if (!type.isName()) return {};
        std::string name = type.getName();
        // With Foo mapped to Bar and Bar to P, Foo resolves in two hops. A standard name ends the
        // loop before any lookup, so a role map cannot redefine it. A chain that leads nowhere
        // gives an empty string.
        for (int hop = 0; hop < kMaxRoleMapHops && !isStandardType(name); ++hop) {
            if (!roleMap_) return {};
            const Object mapped = roleMap_->lookup(name.c_str());
            if (!mapped.isName()) return {};
            name = mapped.getName();
        }
        return isStandardType(name) ? name : std::string();
    }

    // Counting comes before use, so ids start at 1 and 0 stays free for "none". The root's kids
    // are at depth 1. A type that matches no branch leaves the inherited role as it is.
    void readElement(Dict* element, Context context, int depth) {
        if (++elements_ > kMaxStructureElements || depth > kMaxStructureDepth) {
            broken_ = true;
            return;
        }
        if (!pageOf(element, context.page)) return;
        const std::uint32_t id = static_cast<std::uint32_t>(elements_);
        const std::string type = standardType(element);
        ContentRole& role = context.role;
        // Sets kind and element together, so that the element recorded is the one that chose the
        // kind.
        const auto decide = [&role, id](ContentKind kind) {
            role.kind = kind;
            role.element = id;
        };
        if (type == "Artifact") {
            decide(ContentKind::Artifact);
        } else if (type.size() == 2 && type[0] == 'H' && type[1] >= '1' && type[1] <= '6') {
            decide(ContentKind::Heading);
            role.headingLevel = static_cast<std::uint8_t>(type[1] - '0');
        } else if (type == "H") {
            decide(ContentKind::Heading);
            // An H outside any Sect gets level 1, and one inside eight nested Sect gets 6.
            role.headingLevel = static_cast<std::uint8_t>(std::clamp(context.sectDepth, 1, 6));
        } else if (type == "Sect") {
            ++context.sectDepth;
        } else if (type == "P") {
            // A paragraph inside a list item or a cell stays the item's or the cell's.
            if (role.kind == ContentKind::ListBody || role.kind == ContentKind::ListLabel ||
                role.kind == ContentKind::TableCell) {
                // The kind stays, but the element becomes the paragraph, which keeps two
                // paragraphs of one cell or item distinguishable.
                role.element = id;
            } else if (role.kind != ContentKind::Heading && role.kind != ContentKind::Artifact) {
                decide(ContentKind::Paragraph);
            }
        } else if (type == "L") {
            // Only the list fields change here; the kind waits for the LI, Lbl or LBody below. A
            // nested list replaces the outer id in its own branch only.
            role.list = id;
            role.listDepth = static_cast<std::uint8_t>(std::min(role.listDepth + 1, 255));
        } else if ((type == "LI" || type == "LBody") && role.list != 0) {
            decide(ContentKind::ListBody);
        } else if (type == "Lbl" && role.list != 0) {
            decide(ContentKind::ListLabel);
        } else if (type == "Table") {
            role.table = id;
            // Each table has its own state, so a table nested in a cell leaves the outer table's
            // row and column count untouched.
            tables_[id] = TableState{};
        } else if (type == "TR" && role.table != 0) {
            TableState& table = tables_[role.table];
            table.currentRow = table.rows++;
            table.cursor = 0;
        } else if ((type == "TD" || type == "TH") && role.table != 0) {
            placeCell(element, tables_[role.table], role);
            decide(ContentKind::TableCell);
            // Assigned both ways, so a TD of a table nested inside a TH does not inherit the
            // header mark.
            role.headerCell = type == "TH";
        }
        // Applies only where no ancestor has decided: a Span inside a paragraph stays part of the
        // paragraph.
        if (role.kind == ContentKind::None) decide(ContentKind::Other);
        readKids(element->lookupNF("K").copy(), context, depth);
    }

    // Finds the first free column on the current row, then reserves the cell's area. If row 0
    // holds A with a row span of 2 and then B, the first cell of row 1 finds column 0 covered
    // until row 2, moves on, and lands in column 1.
    void placeCell(Dict* cell, TableState& table, ContentRole& role) {
        if (table.currentRow < 0) table.currentRow = table.rows++;  // a cell outside any row
        while (true) {
            const auto covered = table.coveredUntil.find(table.cursor);
            if (covered == table.coveredUntil.end() || covered->second <= table.currentRow) break;
            ++table.cursor;
        }
        int columnSpan = 1;
        int rowSpan = 1;
        readSpans(cell, columnSpan, rowSpan);
        role.row = static_cast<std::uint16_t>(std::min(table.currentRow, 0xFFFF));
        role.column = static_cast<std::uint16_t>(std::min(table.cursor, 0xFFFF));
        // On row 4 at column 1, a column span of 3 and a row span of 2 mark columns 1 to 3 as
        // covered until row 6 and move the cursor to 4.
        for (int c = table.cursor; c < table.cursor + columnSpan; ++c) table.coveredUntil[c] = table.currentRow + rowSpan;
        table.cursor += columnSpan;
    }

    // ColSpan and RowSpan of the table attributes (/A: one attribute dictionary or an array of
    // them, revision numbers between).
    void readSpans(Dict* cell, int& columnSpan, int& rowSpan) {
        const Object attributes = cell->lookup("A");
        // Skips revision numbers and attributes of other owners. A later dictionary overrides an
        // earlier one, a missing span leaves the caller's 1, and a span of 0 or less becomes 1.
        const auto readOne = [&](const Object& object) {
            if (!object.isDict() || !object.dictLookup("O").isName("Table")) return;
            const Object columns = object.dictLookup("ColSpan");
            const Object rows = object.dictLookup("RowSpan");
            if (columns.isInt()) columnSpan = std::clamp(columns.getInt(), 1, kMaxCellSpan);
            if (rows.isInt()) rowSpan = std::clamp(rows.getInt(), 1, kMaxCellSpan);
        };
        if (attributes.isArray()) {
            for (int i = 0; i < attributes.arrayGetLength() && i < 64; ++i) readOne(attributes.arrayGet(i));
        } else {
            readOne(attributes);
        }
    }

    PDFDoc& document_;
    Dict* roleMap_;
    DocumentStructure structure_;
    // Object and generation numbers of the kids reached by reference.
    std::set<std::pair<int, int>> visited_;
    std::map<std::uint32_t, TableState> tables_;
    // Serves both as the count checked against the limit and as the source of element ids.
    int elements_ = 0;
    bool broken_ = false;
};

}  // namespace

DocumentStructure readDocumentStructure(PDFDoc& document) {
    if (!document.isOk() || !document.getXRef() || !document.getCatalog()) return {};
    const Object catalog = document.getXRef()->getCatalog();
    if (!catalog.isDict()) return {};
    const Object root = catalog.dictLookup("StructTreeRoot");
    if (!root.isDict()) return {};
    // This object keeps the dictionary alive while the reader holds a bare pointer to it.
    const Object roleMap = root.dictLookup("RoleMap");
    TreeReader reader(document, roleMap.isDict() ? roleMap.getDict() : nullptr);
    reader.readKids(root.dictLookupNF("K").copy(), Context{}, 0);
    if (reader.broken()) return {};
    return reader.take();
}

}  // namespace quillmark
