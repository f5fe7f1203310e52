#pragma once
// The writer model: one output document as the companion writer needs it. A chain of pages, each
// an array of records, each record a text block (with its detail), a picture, a line or a shape. Positions and sizes are in
// writer units (PDF points times the zoom scale, truncated); the texts are bytes in the process
// code page with single line feeds as line breaks.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace quillmark {

enum WriterRecordKind : std::int32_t {
    kWriterEmpty = 0,
    kWriterTextBlock = 1,
    kWriterPicture = 2,
    kWriterReserved = 3,  // never produced; carries no payload in the record file
    kWriterLine = 4,
    kWriterTextDetail = 5,      // the precise form of the text block record just before it
    kWriterShape = 6,           // a filled or stroked outline, curves kept
    kWriterEncodedPicture = 7,  // a picture as PNG or JPEG bytes, placed and cropped on the page
    // 8 is a packed run of records, a form of the record file only (records/record_file.h)
    kWriterLink = 9,            // a link area of the page and where it leads
    kWriterOutlineEntry = 10,   // an entry of the document's outline that leads to this page
};

// The kind of face a text run asks for: what stands in for its family where that is not installed.
enum class FaceClass : std::uint8_t {
    Unknown = 0,
    Serif = 1,
    Sans = 2,
    Monospace = 3,
    Symbol = 4,
};

// Text block flags.
constexpr std::uint32_t kTextBold = 0x80;
constexpr std::uint32_t kTextItalic = 0x100;
constexpr std::uint32_t kTextInTextBox = 0x200;

struct WriterTextBlock {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t colour = 0;          // 0x00BBGGRR; white is stored as black (0)
    std::uint32_t flags = 0;           // kTextBold | kTextItalic | kTextInTextBox
    std::int32_t width = 0;
    std::int32_t height = 0;           // line height
    std::int32_t reserved24 = 0;
    std::int32_t fontSize = 48;        // the builder stores the same value as height
    std::uint32_t reserved32 = 0x00080008;
    std::int32_t reserved36 = 0;
    std::int32_t reserved40 = 1;
    // offset 44: a pointer that is always null in this system
    std::int32_t textLength = 0;       // bytes of text, without the terminating NUL
    std::string text;                  // process code page
};

// One run of a text line: consecutive characters of one face, size, style and colour.
struct WriterTextSpan {
    std::uint16_t face = 0;            // index into WriterTextDetail::faces
    std::uint8_t bold = 0;
    std::uint8_t italic = 0;
    std::uint32_t colour = 0;          // 0x00BBGGRR
    float size = 0;                    // font size, writer units
    std::string text;                  // UTF-8
    std::uint16_t link = 0;            // the page's link it lies in: 1 for its first link record; 0 for none
    std::uint16_t role = 0;            // its role in WriterTextDetail::roles, counted from 1; 0 for none
};

// What a tagged PDF's structure tree says a span of text is.
enum class TextRoleKind : std::uint8_t {
    None = 0,        // not in the tree
    Other = 1,       // in the tree under no kind listed here
    Paragraph = 2,
    Heading = 3,
    ListLabel = 4,   // a list item's label (its bullet or number)
    ListBody = 5,    // a list item's text
    TableCell = 6,
    Artifact = 7,    // not part of the text: a running head or foot, a page number, decoration
};

// Identities count the document's structure elements from 1 (0: none), so lines of one element,
// items of one list and cells of one table can be told together across blocks and pages.
struct WriterTextRole {
    TextRoleKind kind = TextRoleKind::None;
    std::uint8_t headingLevel = 0;     // 1-6 for a heading
    std::uint32_t element = 0;         // the paragraph, heading, list label or body, or cell
    std::uint32_t list = 0;            // the innermost list the text lies in
    std::uint8_t listDepth = 0;        // 1 for a list inside no other
    std::uint32_t table = 0;           // the innermost table the text lies in
    std::uint16_t row = 0;             // the cell's row and first column in its table, from 0
    std::uint16_t column = 0;
    std::uint8_t headerCell = 0;       // 1 for a header cell
    bool operator==(const WriterTextRole&) const = default;
};

// One line of a text block: where its first character's origin lies and how long the line is in
// the PDF, along its baseline.
struct WriterTextLine {
    float x = 0;                       // writer units, page coordinates
    float baseline = 0;
    float width = 0;                   // from the origin to the end of the last character's advance
    std::vector<WriterTextSpan> spans;
};

struct WriterFace {
    std::string family;                // the PDF's face name, normalised
    FaceClass faceClass = FaceClass::Unknown;
    std::vector<std::uint8_t> panose;  // the face's ten PANOSE bytes; empty when the PDF gives none
};

// What the text block before it cannot hold: sub-unit positions, faces, style runs, the text as
// UTF-8 and the direction of its lines. The writer sets the block from this record when it has one.
// Text detail flags.
constexpr std::uint32_t kDetailLinesJoined = 1;  // the lines run on as one paragraph (line breaks deleted)

struct WriterTextDetail {
    float angle = 0;                   // degrees counter-clockwise; 0 for upright text
    std::uint32_t flags = 0;           // kDetailLinesJoined
    std::vector<WriterFace> faces;
    std::vector<WriterTextLine> lines;
    std::vector<WriterTextRole> roles;  // the roles its spans name; empty for untagged text
};

// A painted outline. Points are in writer units, page coordinates.
enum class ShapeVerb : std::uint8_t {
    Move = 0,   // one point: starts a subpath
    Line = 1,   // one point
    Curve = 2,  // three points: the two control points and the end of a cubic Bezier segment
    Close = 3,  // no point: back to the subpath's first point
};

struct ShapePoint {
    float x = 0;
    float y = 0;
    bool operator==(const ShapePoint&) const = default;
};

// Shape flags.
constexpr std::uint32_t kShapeFilled = 1;
constexpr std::uint32_t kShapeEvenOdd = 2;   // the fill rule: even-odd, else non-zero winding
constexpr std::uint32_t kShapeStroked = 4;

struct WriterShape {
    std::uint32_t flags = 0;           // kShapeFilled | kShapeEvenOdd | kShapeStroked
    std::uint32_t fillColour = 0;      // 0x00BBGGRR
    float fillOpacity = 1;
    std::uint32_t strokeColour = 0;
    float strokeOpacity = 1;
    float lineWidth = 0;               // writer units; 0 is the thinnest line
    std::uint8_t cap = 0;              // 0 butt, 1 round, 2 square
    std::uint8_t join = 0;             // 0 miter, 1 round, 2 bevel
    std::vector<float> dash;           // on and off lengths, writer units; empty for solid
    float dashPhase = 0;
    std::vector<ShapeVerb> verbs;
    std::vector<ShapePoint> points;    // one per move and line, three per curve
};

// The number of points the verbs take, or -1 when a verb is unknown or the outline does not start
// with a move.
inline long long shapePointsNeeded(const std::vector<ShapeVerb>& verbs) {
    long long needed = 0;
    for (std::size_t i = 0; i < verbs.size(); ++i) {
        switch (verbs[i]) {
        case ShapeVerb::Move: needed += 1; break;
        case ShapeVerb::Line: needed += 1; break;
        case ShapeVerb::Curve: needed += 3; break;
        case ShapeVerb::Close: break;
        default: return -1;
        }
        if (i == 0 && verbs[i] != ShapeVerb::Move) return -1;
    }
    return needed;
}

struct WriterPicture {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t format = 1;           // the layout builder always stores 3: a 32-bit bitmap
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t dataLength = 0;
    std::vector<std::uint8_t> data;    // BITMAPINFOHEADER (40 bytes) + pixels, bottom row first
};

// How the bytes of an encoded picture are encoded.
enum class PictureEncoding : std::uint8_t {
    Png = 1,
    Jpeg = 2,
};

// A picture as encoded bytes: the pixel grid fills the placement, and only the visible part of
// it shows (the clip in force when the PDF drew it); the visible part equals the placement when
// nothing is cut away. Positions and sizes in writer units, page coordinates, y down.
struct WriterEncodedPicture {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    float visibleLeft = 0;
    float visibleTop = 0;
    float visibleRight = 0;
    float visibleBottom = 0;
    PictureEncoding encoding = PictureEncoding::Png;
    std::uint32_t pixelWidth = 0;
    std::uint32_t pixelHeight = 0;
    std::vector<std::uint8_t> bytes;   // a whole PNG or JPEG file
};

// Where a link of the page leads.
enum class LinkAction : std::uint8_t {
    None = 0,  // nowhere this system follows (another file, a script)
    Uri = 1,   // an address on the web or elsewhere
    Page = 2,  // a place in this document
};

// A link area of the page; the text spans within it name it (WriterTextSpan::link). Positions in
// writer units, page coordinates, y down.
struct WriterLink {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    LinkAction action = LinkAction::None;
    std::string uri;                   // UTF-8, as the PDF gives it (Uri)
    std::uint32_t sourcePage = 0;      // the PDF's number of the page the link lies on (Page)
    std::uint32_t targetPage = 0;      // the PDF's number of the page it leads to (Page)
    float targetTop = -1;              // where on that page, writer units from its top; negative: its top
};

// An entry of the document's outline (its bookmarks) that leads to the page it is recorded on, in
// the order of the outline.
struct WriterOutlineEntry {
    std::string title;                 // UTF-8
    std::uint8_t depth = 1;            // 1 for a top-level entry
    float top = -1;                    // writer units from the page's top; negative: the page's top
};

struct WriterLine {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t dx = 0;               // end minus start, may be negative
    std::int32_t dy = 0;
    std::int32_t lineWidth = 1;
    std::uint32_t colour = 0;
    std::int32_t style = 0;            // 0 solid, 1 dashed
};

struct WriterRecord {
    std::int32_t kind = kWriterEmpty;
    std::variant<std::monostate, std::unique_ptr<WriterTextBlock>, std::unique_ptr<WriterPicture>,
                 std::unique_ptr<WriterLine>, std::unique_ptr<WriterTextDetail>, std::unique_ptr<WriterShape>,
                 std::unique_ptr<WriterEncodedPicture>, std::unique_ptr<WriterLink>,
                 std::unique_ptr<WriterOutlineEntry>>
        payload;

    WriterTextBlock* textBlock() const { return get<WriterTextBlock>(); }
    WriterTextDetail* textDetail() const { return get<WriterTextDetail>(); }
    WriterPicture* picture() const { return get<WriterPicture>(); }
    WriterLine* line() const { return get<WriterLine>(); }
    WriterShape* shape() const { return get<WriterShape>(); }
    WriterEncodedPicture* encodedPicture() const { return get<WriterEncodedPicture>(); }
    WriterLink* link() const { return get<WriterLink>(); }
    WriterOutlineEntry* outlineEntry() const { return get<WriterOutlineEntry>(); }

private:
    template <typename T>
    T* get() const {
        auto* owner = std::get_if<std::unique_ptr<T>>(&payload);
        return owner ? owner->get() : nullptr;
    }
};

// One page. Created with the defaults (an empty A4 page at 300 dpi); the layout builder sets the
// size, the record count and the records. A page owns its records and the rest of its chain.
struct WriterPage {
    std::int32_t width = 2480;
    std::int32_t height = 3508;
    std::int32_t dpi = 300;
    std::int32_t recordCount = 0;
    std::vector<WriterRecord> records;   // exactly recordCount entries
    std::unique_ptr<WriterPage> next;    // the following page, null on the last

    WriterPage() = default;
    WriterPage(const WriterPage&) = delete;
    WriterPage& operator=(const WriterPage&) = delete;
    // Releases the rest of the chain iteratively, so a long document cannot exhaust the stack.
    ~WriterPage() {
        std::unique_ptr<WriterPage> rest = std::move(next);
        while (rest) rest = std::move(rest->next);
    }
};

}  // namespace quillmark
