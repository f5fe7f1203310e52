#pragma once
// The document's styles and the part each flowing paragraph plays in it, decided once for both
// companion writers in their first pass over the record file:
//   - Normal takes the look of the body text: the face, size, colour and weight most of the
//     document's characters are set in;
//   - a short paragraph standing alone (flow/headings.h) set larger than the body text, or bold
//     where the body is not, is a heading, Heading 1 for the largest such size and so on down to
//     Heading 6; a text at the head or foot of three pages or more (a running head) is none;
//   - lines that open with a list marker form lists (flow/lists.h), each a List Paragraph.
// Every run of text then says only how it differs from the look of its paragraph's style.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "flow/headings.h"
#include "flow/lists.h"
#include "flow/page_structure.h"
#include "records/writer_model.h"

namespace quillmark::companion {

// How a run of text looks: its face (the family the font table gives it), its size in half-points
// (within what the word processors accept), its colour (0x00BBGGRR) and weight.
struct TextLook {
    std::string family;
    std::int64_t halfPoints = 24;
    std::uint32_t colour = 0;
    bool bold = false;
    bool italic = false;
    auto operator<=>(const TextLook&) const = default;
};
TextLook runLookOf(const WriterTextDetail& detail, const WriterTextSpan& span);

// What a run must say of itself in a paragraph of a style of the look `style`.
struct LookDifference {
    bool family = false, size = false, colour = false, bold = false, italic = false;
};
LookDifference differenceOf(const TextLook& style, const TextLook& run);

// The styles of the document's paragraphs. Their names and identifiers are those of the word
// processors' built-in styles, so a user finds them where Word and the office suite keep theirs.
enum class ParagraphStyle { Normal, Heading1, Heading2, Heading3, Heading4, Heading5, Heading6, ListParagraph, Header, Footer };
struct StyleName {
    const char* id;    // "Heading1": the .docx's style identifier
    const char* name;  // "heading 1": the name the word processors know it by
};
StyleName styleName(ParagraphStyle style);
ParagraphStyle headingStyle(int level);  // 1 to 6
// The table style whose cells are ruled all round.
inline constexpr StyleName kTableGridStyle{"TableGrid", "Table Grid"};

struct DocumentStyles {
    TextLook normal;  // List Paragraph, Header and Footer are Normal's look too
    std::array<TextLook, flow::kHeadingLevels> headings;
    const TextLook& lookOf(ParagraphStyle style) const;
};

// The flowing paragraphs of a page's structure in reading order, table cells aside, as both passes
// count them; `table` is told of each table between them.
void forEachFlowingParagraph(flow::PageStructure& structure, const std::function<void(flow::FlowParagraph&)>& paragraph,
                             const std::function<void()>& table);

// What the first pass notes of every page, and what it decides for the second.
//
// Where the PDF's structure tree names the text (a tagged PDF), the tree decides the headings: a
// paragraph tagged as a heading is one, of the tree's level, and any other tagged paragraph is
// none, however it is set. Text the tree leaves out, and every paragraph of a tree without
// headings, goes by the rank of its size.
class DocumentSurvey {
public:
    // A page, with the structure of its flowing text where it has one (built as the second pass
    // builds it).
    void notePage(const WriterPage& page, flow::PageStructure* structure);
    // After the last page.
    void decide();

    const DocumentStyles& styles() const { return styles_; }
    const std::vector<flow::DocumentList>& lists() const { return lists_; }
    struct Role {
        int headingLevel = 0;
        std::optional<flow::ListItem> listItem;
    };
    // The role of the document's n-th flowing paragraph (forEachFlowingParagraph's count over the pages).
    Role roleOf(std::size_t paragraph) const;

private:
    struct HeadingKey {
        std::int64_t halfPoints = 0;
        bool bold = false;
        auto operator<=>(const HeadingKey&) const = default;
    };
    struct Candidate {
        std::size_t paragraph = 0;
        HeadingKey key;
        std::size_t text = 0;  // hash of its text
        int page = 0;
        bool edge = false;     // at the head or foot of its page
    };

    // What the structure tree says the paragraph is: the role of its first text; None where the
    // PDF has no tree or the tree leaves the text out.
    struct TreeRole {
        TextRoleKind kind = TextRoleKind::None;
        int headingLevel = 0;
    };

    std::map<TextLook, std::size_t> lookCharacters_;  // characters set in each look
    std::vector<TreeRole> treeRoles_;                 // one per flowing paragraph
    std::array<std::map<TextLook, std::size_t>, flow::kHeadingLevels> treeHeadingLooks_;
    bool treeHasHeadings_ = false;
    std::map<HeadingKey, std::map<TextLook, std::size_t>> headingLooks_;
    std::vector<Candidate> candidates_;
    std::vector<flow::ListCandidate> listCandidates_;  // one per flowing paragraph
    int pages_ = 0;

    DocumentStyles styles_;
    std::vector<flow::DocumentList> lists_;
    std::vector<Role> roles_;
};

}  // namespace quillmark::companion
