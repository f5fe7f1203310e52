// The measuring stick of tagged PDFs: what a document's structure tree calls its lines (headings,
// list labels and bodies, table cells, artifacts, paragraphs), counted per document; and, given
// the same document with its tree removed, how the layout's own rules score against the tree on
// the lines they both see.
//
// Usage: tagged_roles TAGGED.pdf [UNTAGGED.pdf]
// Prints one tab-separated line per document (bench/tagged_roles.sh runs it over the corpus):
//   file pages lines heading list_label list_body table_cell artifact paragraph other none
// (list_label: lines that begin with a list item's label; list_body: the items' other lines)
// then, when UNTAGGED is given and its lines match the tagged file's, one line per rule:
//   file rule kind tree_lines rule_lines both
// A rule is scored on the untagged file only, so it cannot have read the tags. To score a new
// rule, add it to kRules: a name, the kind of line it claims to find and a function that marks
// the lines of a laid-out page it gives that kind.
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "extract/engine.h"
#include "flow/page_structure.h"
#include "layout/page_layout.h"
#include "settings/convert_settings.h"

namespace {

using namespace quillmark;

// Every text line of a laid-out page, in record order.
std::vector<const WriterTextLine*> linesOf(const WriterPage& page) {
    std::vector<const WriterTextLine*> lines;
    for (const WriterRecord& record : page.records) {
        if (const WriterTextDetail* detail = record.textDetail()) {
            for (const WriterTextLine& line : detail->lines) lines.push_back(&line);
        }
    }
    return lines;
}

std::string lineText(const WriterTextLine& line) {
    std::string text;
    for (const WriterTextSpan& span : line.spans) text += span.text;
    return text;
}

// What the tree calls a line: a list label where the line begins with one (a list item's first
// line, its label and body side by side), otherwise the kind of the role that holds most of its text.
TextRoleKind treeKind(const WriterTextDetail& detail, const WriterTextLine& line) {
    const auto kindOf = [&detail](std::uint16_t role) {
        return role == 0 || role > detail.roles.size() ? TextRoleKind::None : detail.roles[role - 1].kind;
    };
    for (const WriterTextSpan& span : line.spans) {
        if (span.text.find_first_not_of(' ') == std::string::npos) continue;
        if (kindOf(span.role) == TextRoleKind::ListLabel) return TextRoleKind::ListLabel;
        break;
    }
    std::map<std::uint16_t, std::size_t> length;
    for (const WriterTextSpan& span : line.spans) length[span.role] += span.text.size();
    std::uint16_t best = 0;
    std::size_t bestLength = 0;
    for (const auto& [role, size] : length) {
        if (size > bestLength) {
            best = role;
            bestLength = size;
        }
    }
    return kindOf(best);
}

struct LaidOutDocument {
    bool ok = false;
    std::vector<std::unique_ptr<WriterPage>> pages;
};

LaidOutDocument layOut(const char* path) {
    LaidOutDocument out;
    EngineDocument* document = engineOpenDocument(path, nullptr, nullptr, 72);
    if (!document) return out;
    ConvertSettings settings;
    settings.useTextBox = 0;  // the rules read flowing text
    const int count = engineGetPageCount(document);
    for (int number = 1; number <= count; ++number) {
        out.pages.push_back(std::make_unique<WriterPage>());
        if (PageContent* content = engineExtractPage(document, number)) {
            layoutPage(*out.pages.back(), *content, 1.0f, settings);
            engineFreePage(content);
        }
    }
    engineCloseDocument(document);
    out.ok = true;
    return out;
}

// A rule of the layout, and the kind of line it claims to find.
struct Rule {
    const char* name;
    TextRoleKind kind;
    std::function<std::set<const WriterTextLine*>(const WriterPage&)> mark;
};

void addParagraphLines(const flow::FlowParagraph& paragraph, std::set<const WriterTextLine*>& lines) {
    for (const flow::FlowLine& line : paragraph.lines) {
        for (const flow::LinePiece& piece : line.pieces) lines.insert(piece.line);
    }
}

const std::vector<Rule> kRules = {
    // Paragraphs that an entry of the PDF's outline leads to and that read as its title.
    {"outline headings", TextRoleKind::Heading,
     [](const WriterPage& page) {
         std::set<const WriterTextLine*> lines;
         const flow::PageStructure structure = flow::buildPageStructure(page);
         for (const flow::FlowBand& band : structure.bands) {
             for (const flow::FlowColumn& column : band.columns) {
                 for (const flow::FlowParagraph& paragraph : column.paragraphs) {
                     if (paragraph.outlineLevel >= 0) addParagraphLines(paragraph, lines);
                 }
             }
         }
         return lines;
     }},
    // The text of ruled tables' cells.
    {"ruled table cells", TextRoleKind::TableCell,
     [](const WriterPage& page) {
         std::set<const WriterTextLine*> lines;
         const flow::PageStructure structure = flow::buildPageStructure(page);
         for (const flow::FlowBand& band : structure.bands) {
             for (const flow::FlowTable& table : band.table) {
                 for (const flow::FlowColumn& cell : table.cells) {
                     for (const flow::FlowParagraph& paragraph : cell.paragraphs) addParagraphLines(paragraph, lines);
                 }
             }
         }
         return lines;
     }},
    // Hooks for the rules still to come:
    //   {"rank headings", TextRoleKind::Heading, ...}       headings by size rank
    //   {"list markers", TextRoleKind::ListLabel, ...}      bullets and numbers
    //   {"running text", TextRoleKind::Artifact, ...}       running heads and feet
};

constexpr std::array<TextRoleKind, 8> kCounted = {
    TextRoleKind::Heading,  TextRoleKind::ListLabel, TextRoleKind::ListBody, TextRoleKind::TableCell,
    TextRoleKind::Artifact, TextRoleKind::Paragraph, TextRoleKind::Other,    TextRoleKind::None,
};

const char* kindName(TextRoleKind kind) {
    switch (kind) {
    case TextRoleKind::Heading: return "heading";
    case TextRoleKind::ListLabel: return "list_label";
    case TextRoleKind::ListBody: return "list_body";
    case TextRoleKind::TableCell: return "table_cell";
    case TextRoleKind::Artifact: return "artifact";
    case TextRoleKind::Paragraph: return "paragraph";
    case TextRoleKind::Other: return "other";
    case TextRoleKind::None: return "none";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: tagged_roles TAGGED.pdf [UNTAGGED.pdf]\n");
        return 2;
    }
    const LaidOutDocument tagged = layOut(argv[1]);
    if (!tagged.ok) {
        std::fprintf(stderr, "tagged_roles: cannot open %s\n", argv[1]);
        return 1;
    }
    // The tree's kind of every line, page by page.
    std::vector<std::vector<TextRoleKind>> kinds(tagged.pages.size());
    std::map<TextRoleKind, int> counts;
    int lineCount = 0;
    for (std::size_t p = 0; p < tagged.pages.size(); ++p) {
        for (const WriterRecord& record : tagged.pages[p]->records) {
            const WriterTextDetail* detail = record.textDetail();
            if (!detail) continue;
            for (const WriterTextLine& line : detail->lines) {
                kinds[p].push_back(treeKind(*detail, line));
                ++counts[kinds[p].back()];
                ++lineCount;
            }
        }
    }
    std::printf("%s\t%zu\t%d", argv[1], tagged.pages.size(), lineCount);
    for (TextRoleKind kind : kCounted) std::printf("\t%d", counts[kind]);
    std::printf("\n");
    if (argc < 3) return 0;

    const LaidOutDocument untagged = layOut(argv[2]);
    if (!untagged.ok || untagged.pages.size() != tagged.pages.size()) {
        std::fprintf(stderr, "tagged_roles: %s does not match %s page for page\n", argv[2], argv[1]);
        return 1;
    }
    for (const Rule& rule : kRules) {
        int treeLines = 0, ruleLines = 0, both = 0, unmatchedPages = 0;
        for (std::size_t p = 0; p < untagged.pages.size(); ++p) {
            const std::vector<const WriterTextLine*> lines = linesOf(*untagged.pages[p]);
            const std::vector<const WriterTextLine*> taggedLines = linesOf(*tagged.pages[p]);
            // The tags must not change the layout's lines: a page where they differ is left out.
            bool same = lines.size() == taggedLines.size();
            for (std::size_t i = 0; same && i < lines.size(); ++i) same = lineText(*lines[i]) == lineText(*taggedLines[i]);
            if (!same) {
                ++unmatchedPages;
                continue;
            }
            const std::set<const WriterTextLine*> marked = rule.mark(*untagged.pages[p]);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const bool byTree = kinds[p][i] == rule.kind;
                const bool byRule = marked.count(lines[i]) != 0;
                treeLines += byTree;
                ruleLines += byRule;
                both += byTree && byRule;
            }
        }
        std::printf("%s\t%s\t%s\t%d\t%d\t%d", argv[1], rule.name, kindName(rule.kind), treeLines, ruleLines, both);
        if (unmatchedPages > 0) std::printf("\t(%d pages whose lines differ left out)", unmatchedPages);
        std::printf("\n");
    }
    return 0;
}
