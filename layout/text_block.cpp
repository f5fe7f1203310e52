/*
 * Collects the characters of one text block and turns them into a TextBlock in writer units. The
 * constructor fixes the block's angle and basic style from the first run; appendCharacter then
 * feeds both a flat encoded text and a detailed model of lines and styled spans, with breakLine
 * called between lines. Spans refer to faces and roles by index into tables that only grow, so
 * indices handed out earlier stay valid. A parallel list of drawn characters per line lets finish
 * put right-to-left text in reading order and rebuild the spans before it scales the copy.
 */
#include "layout/text_block.h"

#include <algorithm>
#include <cmath>

#include "layout/combining_marks.h"
#include "records/writer_units.h"
#include "platform/code_page.h"

namespace quillmark {
namespace {

constexpr std::int32_t kFixedPitchFlag = 1;
constexpr std::int32_t kSerifFlag = 2;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD, control characters are left out.
void appendUtf16AsUtf8(std::string& out, std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        // A character may therefore add no text at all, which appendCharacter has to allow for.
        if (c < 0x20 || c == 0x7F) continue;
        appendCodePointAsUtf8(out, c);
    }
}

// Sizes are compared with the span's first character, so 11.98 joins a span of 12.00 and small
// differences cannot add up along it.
bool sameSpanStyle(const WriterTextSpan& span, std::uint16_t face, const TextRun& run, double size, std::uint16_t link,
                   std::uint16_t role) {
    return span.face == face && span.bold == (run.bold != 0) && span.italic == (run.italic != 0) &&
           span.colour == run.colour && std::fabs(span.size - size) < 0.05 && span.link == link && span.role == role;
}

WriterTextRole writerRole(const ContentRole& role) {
    WriterTextRole out;
    out.kind = static_cast<TextRoleKind>(role.kind);
    out.headingLevel = role.headingLevel;
    out.element = role.element;
    out.list = role.list;
    out.listDepth = role.listDepth;
    out.table = role.table;
    out.row = role.row;
    out.column = role.column;
    out.headerCell = role.headerCell ? 1 : 0;
    return out;
}
// writerRole casts the kind by its number, so both enumerations must keep the same numbering;
// renumbering one of these three alone stops the build.
static_assert(static_cast<int>(TextRoleKind::Artifact) == static_cast<int>(ContentKind::Artifact) &&
                  static_cast<int>(TextRoleKind::TableCell) == static_cast<int>(ContentKind::TableCell) &&
                  static_cast<int>(TextRoleKind::Heading) == static_cast<int>(ContentKind::Heading),
              "the record's role kinds are the structure tree's");

// Whether a line has a character at U+0590 or above, where the right-to-left scripts begin: the
// lead bytes of their UTF-8 forms are 0xD6 and up.
bool mayHoldRightToLeft(const WriterTextLine& line) {
    // This is a cheap filter that may say yes too often, for instance for Chinese text;
    // putRightToLeftInReadingOrder gives the exact answer. Continuation bytes end at 0xBF and
    // cannot trigger it, and the cast matters where char is signed.
    return std::any_of(line.spans.begin(), line.spans.end(), [](const WriterTextSpan& span) {
        return std::any_of(span.text.begin(), span.text.end(),
                           [](char byte) { return static_cast<unsigned char>(byte) >= 0xD6; });
    });
}

// The line's spans rebuilt from its characters in reading order: consecutive characters of one
// style run make one span.
void respanInReadingOrder(WriterTextLine& line, const std::vector<DrawnCharacter>& characters) {
    // The new spans are built aside because character.style indexes the old ones until the loop
    // ends. An old span can come back in several pieces: styles 0, 1, 0 make three spans.
    std::vector<WriterTextSpan> spans;
    std::size_t lastStyle = 0;
    for (const DrawnCharacter& character : characters) {
        if (spans.empty() || character.style != lastStyle) {
            WriterTextSpan span = line.spans[character.style];
            span.text.clear();
            spans.push_back(std::move(span));
            lastStyle = character.style;
        }
        spans.back().text += character.text;
    }
    line.spans = std::move(spans);
}

}  // namespace

// Returns the link's position counted from 1, with 0 for no link. Where links overlap the first in
// the list wins, and a point on the edge counts as inside.
std::uint16_t linkOfCharacter(const RunGeometry& at, const std::vector<DocumentLink>& links) {
    if (links.empty()) return 0;
    // The middle of the character: half its advance along the baseline, a third of its size above it.
    const double radians = at.angle * kRadiansPerDegree;
    const double along = at.advance / 2;
    const double above = at.size / 3;
    // An unrotated character at (100, 200) with advance 6 and size 12 is tested at (103, 196);
    // turned by 90 degrees it is tested at (96, 197).
    const double x = at.x + std::cos(radians) * along - std::sin(radians) * above;
    const double y = at.y - std::sin(radians) * along - std::cos(radians) * above;
    // The cap keeps i + 1 within 16 bits; links beyond it are not looked at.
    const std::size_t count = std::min<std::size_t>(links.size(), 0xFFFF);
    for (std::size_t i = 0; i < count; ++i) {
        const DocumentLink& link = links[i];
        if (link.action == DocumentLink::Action::None) continue;
        if (x >= link.left && x <= link.right && y >= link.top && y <= link.bottom) {
            return static_cast<std::uint16_t>(i + 1);
        }
    }
    return 0;
}

// The name is tested before the flags, so a symbol face stays Symbol whatever its flags say, and a
// face flagged both fixed-pitch and serif counts as Monospace.
FaceClass faceClassOf(const TextRun& run) {
    std::string_view name = run.faceName;
    if (!name.empty() && name.front() == '@') name.remove_prefix(1);
    if (name == "Symbol" || name == "ZapfDingbats" || name.find("Wingding") != std::string_view::npos ||
        name.find("Dingbat") != std::string_view::npos) {
        return FaceClass::Symbol;
    }
    if (run.fontFlags & kFixedPitchFlag) return FaceClass::Monospace;
    if (run.fontFlags & kSerifFlag) return FaceClass::Serif;
    return FaceClass::Unknown;
}

// Bold, italic, colour and angle of the whole block come from this run; later differences in bold,
// italic and colour show up only in the spans.
TextBlockBuilder::TextBlockBuilder(const TextRun& first)
    : firstX_(first.x), firstY_(first.y), bold_(first.bold), italic_(first.italic), colour_(first.colour) {
    const double degrees = geometryOf(first).angle;
    cos_ = std::cos(degrees * kRadiansPerDegree);
    sin_ = std::sin(degrees * kRadiansPerDegree);
    detail_.angle = static_cast<float>(degrees);
}

// Distance from the first line's origin along the block's baseline, so a line must already exist.
// At 90 degrees a point 10 units higher on the page has a y smaller by 10 and gives +10.
double TextBlockBuilder::along(double x, double y) const {
    // Counter-clockwise on the page is clockwise in device space, whose y grows downward.
    return (x - detail_.lines.front().x) * cos_ - (y - detail_.lines.front().baseline) * sin_;
}

std::uint16_t TextBlockBuilder::faceIndex(const TextRun& run) {
    // Consecutive characters nearly always share their face: the last answer is kept.
    const FaceClass faceClass = faceClassOf(run);
    // The comparison has to cover everything lookUpFace depends on; an input left out here would
    // return the index of a different face.
    if (lastFace_ && run.faceName == lastFaceName_ && faceClass == lastFaceClass_ && run.panose == lastPanose_) {
        return *lastFace_;
    }
    lastFaceName_ = run.faceName;
    lastFaceClass_ = faceClass;
    lastPanose_ = run.panose;
    lastFace_ = lookUpFace(run.faceName, faceClass, run.panose);
    return *lastFace_;
}

// Indices count from 1 because 0 means no role, unlike the face indices, which count from 0. Once
// 0xFFFF roles are stored a new one is reported as 0, while known ones are still found.
std::uint16_t TextBlockBuilder::roleIndex(const ContentRole& role) {
    if (role.kind == ContentKind::None) return 0;
    const WriterTextRole wanted = writerRole(role);
    const auto same = std::find(detail_.roles.begin(), detail_.roles.end(), wanted);
    if (same != detail_.roles.end()) return static_cast<std::uint16_t>(same - detail_.roles.begin() + 1);
    if (detail_.roles.size() >= 0xFFFF) return 0;
    detail_.roles.push_back(wanted);
    return static_cast<std::uint16_t>(detail_.roles.size());
}

std::uint16_t TextBlockBuilder::lookUpFace(std::string_view name, FaceClass faceClass, const Panose& panose) {
    if (!name.empty() && name.front() == '@') name.remove_prefix(1);
    const std::string family = codePageToUtf8(name);
    std::vector<std::uint8_t> classification;
    // An all-zero classification is stored as an empty one.
    if (std::any_of(panose.begin(), panose.end(), [](std::uint8_t digit) { return digit != 0; })) {
        classification.assign(panose.begin(), panose.end());
    }
    for (std::size_t i = 0; i < detail_.faces.size(); ++i) {
        if (detail_.faces[i].family == family && detail_.faces[i].faceClass == faceClass &&
            detail_.faces[i].panose == classification) {
            return static_cast<std::uint16_t>(i);
        }
    }
    detail_.faces.push_back(WriterFace{family, faceClass, std::move(classification)});
    return static_cast<std::uint16_t>(detail_.faces.size() - 1);
}

void TextBlockBuilder::appendCharacter(const TextRun& run, std::string_view encoded, bool gapSpace, std::uint16_t link) {
    if (gapSpace) text_ += ' ';
    text_ += encoded;
    advanceSum_ += run.advance;
    // A running mean in which the newest character weighs half: sizes 10, 10, 14 give 12. Zero
    // stands for no height yet.
    height_ = height_ == 0 ? run.fontSize : (height_ + run.fontSize) / 2;

    const RunGeometry at = geometryOf(run);
    // The line starts at its first character's position. drawn_ gains an entry at the same time,
    // because finish pairs the two lists by index. A gap before the first character is dropped
    // from the line, though text_ already has its space.
    if (newLine_) {
        detail_.lines.push_back(WriterTextLine{static_cast<float>(at.x), static_cast<float>(at.y), 0, {}});
        drawn_.emplace_back();
        newLine_ = false;
        gapSpace = false;
    }
    WriterTextLine& line = detail_.lines.back();
    const std::uint16_t face = faceIndex(run);
    const std::uint16_t role = roleIndex(run.role);
    // The span before may be empty: a character without text (a glyph that maps to nothing) begun it.
    if (gapSpace && !line.spans.empty() &&
        (line.spans.back().text.empty() || line.spans.back().text.back() != ' ')) {
        // The space takes the style and link of the span before it. It is recorded in drawn_ as
        // well, or a line rebuilt in reading order would lose it.
        line.spans.back().text += ' ';
        drawn_.back().push_back(DrawnCharacter{line.spans.size() - 1, " "});
    }
    if (line.spans.empty() || !sameSpanStyle(line.spans.back(), face, run, at.size, link, role)) {
        WriterTextSpan span;
        span.link = link;
        span.role = role;
        span.face = face;
        span.bold = run.bold != 0;
        span.italic = run.italic != 0;
        span.colour = run.colour;
        span.size = static_cast<float>(at.size);
        line.spans.push_back(std::move(span));
    }
    // The index is taken after a new span may have been added, so it names the span that receives
    // the text.
    DrawnCharacter drawn{line.spans.size() - 1, {}};
    appendUtf16AsUtf8(drawn.text, run.text);
    line.spans.back().text += drawn.text;
    if (!drawn.text.empty()) drawn_.back().push_back(std::move(drawn));
    // The line's length along the baseline, from the line's own origin.
    const double end = (at.x - line.x) * cos_ - (at.y - line.baseline) * sin_ + at.advance;
    // The width is the furthest end reached, so a character drawn further back does not shrink it.
    // lineEnd_ below is measured from the block's first line instead.
    if (end > line.width) line.width = static_cast<float>(end);
    // A combining mark drawn back over its letter does not move the line's end back.
    const double blockEnd = along(at.x, at.y) + at.advance;
    lineEnd_ = startsWithCombiningMark(run.text) ? std::max(lineEnd_, blockEnd) : blockEnd;
}

// The separator goes into the flat text only. The new line is opened by the next appendCharacter,
// so a break at the very end leaves no empty line.
void TextBlockBuilder::breakLine(char separator) {
    text_ += separator;
    if (separator != '\n') detail_.flags |= kDetailLinesJoined;
    newLine_ = true;
}

std::optional<TextBlock> TextBlockBuilder::finish(float zoomScale) const {
    if (text_.empty()) return std::nullopt;
    TextBlock block;
    // The block's top lies one and a half line heights above the first baseline; its left edge a
    // third of the line height right of the first character.
    block.x = scaleTruncated(firstX_ + height_ / 3, zoomScale);
    // With firstY_ 100, height_ 12 and a zoom of 20 this is (100 - 18) * 20 = 1640.
    block.y = truncateToInt32((static_cast<double>(firstY_) - 1.5 * static_cast<double>(height_)) *
                              static_cast<double>(zoomScale));
    block.width = scaleTruncated(advanceSum_ + 10, zoomScale);
    block.height = scaleTruncated(height_, zoomScale);
    block.text = text_;
    block.bold = bold_;
    block.italic = italic_;
    block.colour = colour_;
    block.detail = detail_;
    for (std::size_t i = 0; i < block.detail.lines.size() && i < drawn_.size(); ++i) {
        if (!mayHoldRightToLeft(block.detail.lines[i])) continue;
        // A copy is reordered, as finish is const and leaves the builder unchanged. block.text
        // keeps the order in which the characters were appended.
        std::vector<DrawnCharacter> characters = drawn_[i];
        if (putRightToLeftInReadingOrder(characters)) respanInReadingOrder(block.detail.lines[i], characters);
    }
    // Positions and sizes in the detail keep their fractions, unlike the truncated block fields
    // above; the angle needs no scaling.
    for (WriterTextLine& line : block.detail.lines) {
        line.x *= zoomScale;
        line.baseline *= zoomScale;
        line.width *= zoomScale;
        for (WriterTextSpan& span : line.spans) span.size *= zoomScale;
    }
    return block;
}

}  // namespace quillmark
