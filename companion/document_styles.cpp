/*
 * Turns the text of a document into paragraph styles, heading levels and lists in two steps.
 * notePage gathers counts of looks and one list candidate and tree role per flowing paragraph,
 * page after page; decide then picks the body look, ranks the heading sizes, flags the headings
 * among the list candidates and only then gathers the lists. The notes are tied together by the
 * paragraph's running index over the document, which roleOf takes too, so the caller must walk
 * paragraphs in the order of forEachFlowingParagraph. Styles, lists and roles hold their final
 * values only after decide.
 */
#include "companion/document_styles.h"

#include <algorithm>
#include <set>

#include "faces/font_table.h"
#include "flow/text_roles.h"
#include "records/word_units.h"

namespace quillmark::companion {
namespace {

// A running head or foot is a text at the head or foot of this many pages, the top or bottom
// eighth of the page.
constexpr std::size_t kRunningPages = 3;
constexpr float kRunningEdge = 0.125f;

// Returns a pointer into the map, valid only while the map keeps that entry, or null for an empty
// map. On a tie the smaller key wins, because a later one must have a strictly greater count; this
// makes the result the same from run to run.
template <typename Key>
const Key* mostCommon(const std::map<Key, std::size_t>& counts) {
    const Key* best = nullptr;
    std::size_t most = 0;
    for (const auto& [key, count] : counts) {
        if (count > most) {
            most = count;
            best = &key;
        }
    }
    return best;
}

// The text of a paragraph as running heads repeat it: digits (page numbers) all alike.
std::size_t runningTextHash(const flow::FlowParagraph& paragraph) {
    std::string text = flow::paragraphText(paragraph);
    for (char& c : text) {
        // "Page 3" and "Page 7" both become "Page #" and so share one hash.
        if (c >= '0' && c <= '9') c = '#';
    }
    return std::hash<std::string>{}(text);
}

// The size of the run that holds the byte `at` of the runs' text (the last run's past its end).
float sizeAt(const std::vector<WriterTextSpan>& spans, std::size_t at) {
    // Walks the runs, taking the length of each from the offset: with runs of 3 and 5 bytes,
    // offset 4 falls at byte 1 of the second. An offset beyond the text, npos included, ends at
    // the last run's size; no runs give 0.
    for (const WriterTextSpan& span : spans) {
        if (at < span.text.size()) return span.size;
        at -= span.text.size();
    }
    return spans.empty() ? 0 : spans.back().size;
}

}  // namespace

TextLook runLookOf(const WriterTextDetail& detail, const WriterTextSpan& span) {
    TextLook look;
    if (span.face < detail.faces.size()) look.family = faces::fontTableFamilyOf(detail.faces[span.face]);
    // A half-point is ten twips, and adding 5 first rounds to the nearest: 206 twips (10.3 pt)
    // give 211 / 10 = 21, or 10.5 pt. Looks are compared for equality and used as map keys, so
    // rounding also lets sizes that differ by a trace count as one.
    look.halfPoints = std::clamp<std::int64_t>((unitsToTwips(span.size) + 5) / 10, 2, 3276);
    look.colour = span.colour & 0x00FFFFFF;
    look.bold = span.bold != 0;
    look.italic = span.italic != 0;
    return look;
}

LookDifference differenceOf(const TextLook& style, const TextLook& run) {
    return {style.family != run.family, style.halfPoints != run.halfPoints, style.colour != run.colour,
            style.bold != run.bold, style.italic != run.italic};
}

StyleName styleName(ParagraphStyle style) {
    switch (style) {
    case ParagraphStyle::Normal: return {"Normal", "Normal"};
    case ParagraphStyle::Heading1: return {"Heading1", "heading 1"};
    case ParagraphStyle::Heading2: return {"Heading2", "heading 2"};
    case ParagraphStyle::Heading3: return {"Heading3", "heading 3"};
    case ParagraphStyle::Heading4: return {"Heading4", "heading 4"};
    case ParagraphStyle::Heading5: return {"Heading5", "heading 5"};
    case ParagraphStyle::Heading6: return {"Heading6", "heading 6"};
    case ParagraphStyle::ListParagraph: return {"ListParagraph", "List Paragraph"};
    case ParagraphStyle::Header: return {"Header", "header"};
    case ParagraphStyle::Footer: return {"Footer", "footer"};
    }
    return {"Normal", "Normal"};
}

// Relies on the heading enumerators standing in a row after Heading1. A level out of range is
// clamped, so 0 gives Heading1.
ParagraphStyle headingStyle(int level) {
    return static_cast<ParagraphStyle>(static_cast<int>(ParagraphStyle::Heading1) + std::clamp(level, 1, flow::kHeadingLevels) - 1);
}

// Uses the same row of enumerators the other way round: Heading2 gives index 1, Normal gives -1
// and falls through to the body look.
const TextLook& DocumentStyles::lookOf(ParagraphStyle style) const {
    const int heading = static_cast<int>(style) - static_cast<int>(ParagraphStyle::Heading1);
    return heading >= 0 && heading < flow::kHeadingLevels ? headings[static_cast<std::size_t>(heading)] : normal;
}

// A band with a table is reported once and its columns are skipped. Changing what is visited here,
// or in which order, shifts the index by which roles are found.
void forEachFlowingParagraph(flow::PageStructure& structure, const std::function<void(flow::FlowParagraph&)>& paragraph,
                             const std::function<void()>& table) {
    for (flow::FlowBand& band : structure.bands) {
        if (!band.table.empty()) {
            table();
            continue;
        }
        for (flow::FlowColumn& column : band.columns) {
            for (flow::FlowParagraph& p : column.paragraphs) paragraph(p);
        }
    }
}

void DocumentSurvey::notePage(const WriterPage& page, flow::PageStructure* structure) {
    ++pages_;
    for (const WriterRecord& record : page.records) {
        const WriterTextDetail* detail = record.kind == kWriterTextDetail ? record.textDetail() : nullptr;
        if (!detail) continue;
        for (const WriterTextLine& line : detail->lines) {
            for (const WriterTextSpan& span : line.spans) {
                const std::size_t characters =
                    static_cast<std::size_t>(std::count_if(span.text.begin(), span.text.end(), [](char c) { return c != ' '; }));
                // Counted over the page's records, before the structure is looked at, so text in
                // tables and on pages without a structure also weighs in the choice of body look.
                // The count is in bytes other than spaces.
                if (characters > 0) lookCharacters_[runLookOf(*detail, span)] += characters;
            }
        }
    }
    if (!structure) return;
    bool afterTable = false;
    forEachFlowingParagraph(
        *structure,
        [&](flow::FlowParagraph& paragraph) {
            // listCandidates_ and treeRoles_ each grow by one entry per paragraph, whatever is
            // found, so this index fits both and later roles_.
            const std::size_t index = listCandidates_.size();
            flow::ListCandidate candidate;
            // The paragraph must have a line and that line a piece, as front() on an empty vector
            // is undefined.
            const flow::FlowLine& first = paragraph.lines.front();
            candidate.markerLeft = paragraph.firstLeft;
            candidate.em = first.size;
            candidate.breaks = afterTable;
            afterTable = false;
            std::string firstText;
            for (const WriterTextSpan& span : first.pieces.front().line->spans) firstText += span.text;
            std::optional<flow::ListMarker> marker = flow::listMarkerOf(firstText);
            // The marker fills the first piece and the text follows in another: "1." then "Scope".
            // In "1. Scope" as one piece the marker is shorter than the piece instead. A marker
            // with nothing after it satisfies neither case and opens no list item.
            const bool markerApart = marker && marker->length >= firstText.size() && first.pieces.size() > 1;
            if (marker && (marker->length < firstText.size() || markerApart)) {
                candidate.marker = std::move(marker);
                if (markerApart) {
                    candidate.textLeft = first.pieces[1].left;
                    candidate.hanging = true;
                } else if (paragraph.lines.size() > 1) {
                    candidate.textLeft = paragraph.left;
                    // At size 10 the later lines must start more than 3 units right of the first
                    // to count as hanging, so small shifts in position do not.
                    candidate.hanging = paragraph.left > paragraph.firstLeft + 0.3f * first.size;
                }
                // A marker far from its text, or much larger than it, is a glyph of its own (a
                // form's box, a bar code's mark), no list's.
                const bool far = candidate.textLeft > paragraph.firstLeft + flow::kFarthestListTextEms * first.size;
                const std::vector<WriterTextSpan>& spans = first.pieces.front().line->spans;
                // With the text at size 12 the limit is 19.2, so a mark of size 20 is too large.
                // Within one piece the sizes compared are those at the first character that is not
                // a space and just after the marker.
                const bool large = markerApart ? first.pieces[0].size > 1.6f * first.pieces[1].size
                                               : sizeAt(spans, firstText.find_first_not_of(' ')) >
                                                     1.6f * sizeAt(spans, candidate.marker->length);
                // A line of pieces apart (a row of a table, an entry of a contents with its page)
                // keeps them apart with tabs, which a list's indents would move.
                const bool apart = first.pieces.size() > (markerApart ? 2u : 1u);
                // Only the marker is dropped; the candidate is still stored below, since leaving
                // it out would shift the indexes of the paragraphs after it.
                if (far || large || apart) {
                    candidate.marker.reset();
                    candidate.textLeft = 0;
                    candidate.hanging = false;
                }
            }
            listCandidates_.push_back(std::move(candidate));
            TreeRole tree;
            if (const WriterTextRole* role = flow::leadingRole(paragraph)) {
                tree.kind = role->kind;
                // The clamp starts at 1, so a heading tagged with level 0 still counts as one, and
                // a level of 0 here always means no heading.
                tree.headingLevel = role->kind == TextRoleKind::Heading ? std::clamp<int>(role->headingLevel, 1, flow::kHeadingLevels) : 0;
                if (tree.headingLevel > 0) {
                    treeHasHeadings_ = true;
                    const flow::LinePiece& lead = paragraph.lines.front().pieces.front();
                    const WriterTextSpan* longest = nullptr;
                    for (const WriterTextSpan& span : lead.line->spans) {
                        if (!longest || span.text.size() > longest->text.size()) longest = &span;
                    }
                    // The longest run of the first piece stands for the heading's look, so a short
                    // number or symbol set differently does not decide it. It is weighted with the
                    // length of the whole paragraph.
                    if (longest) {
                        treeHeadingLooks_[static_cast<std::size_t>(tree.headingLevel - 1)][runLookOf(*lead.detail, *longest)] +=
                            flow::paragraphText(paragraph).size();
                    }
                }
            }
            treeRoles_.push_back(tree);
            if (const std::optional<flow::HeadingShape> shape = flow::headingShapeOf(paragraph)) {
                const TextLook look = runLookOf(*shape->detail, *shape->span);
                // Face and colour stay out of the key, so headings that differ only in these share
                // a level; their looks are counted apart beneath it.
                const HeadingKey key{look.halfPoints, look.bold};
                headingLooks_[key][look] += shape->characters;
                const float baseline = paragraph.lines.front().baseline;
                // On a page 800 high, a baseline above 100 from the top or below 700 is at the
                // edge.
                const bool edge = baseline < kRunningEdge * static_cast<float>(page.height) ||
                                  baseline > (1 - kRunningEdge) * static_cast<float>(page.height);
                candidates_.push_back({index, key, runningTextHash(paragraph), pages_, edge});
            }
        },
        [&]() { afterTable = true; });
}

void DocumentSurvey::decide() {
    // A document without text keeps the defaults of TextLook.
    if (const TextLook* body = mostCommon(lookCharacters_)) styles_.normal = *body;
    const TextLook& body = styles_.normal;
    // Texts that recur at the head or foot of pages are no headings.
    std::map<std::size_t, std::set<int>> pagesOfText;
    for (const Candidate& c : candidates_) {
        // A set of pages, so a text repeated at the head and foot of one page counts once.
        if (c.edge) pagesOfText[c.text].insert(c.page);
    }
    auto running = [&](const Candidate& c) { return c.edge && pagesOfText[c.text].size() >= kRunningPages; };
    auto heading = [&](const HeadingKey& key) {
        // Both a tenth larger and at least one point larger. For a body of 24 half-points, 26
        // fails (260 < 264) and 27 passes; for a tiny body of 10, 11 meets the tenth but not the
        // point.
        const bool larger = key.halfPoints * 10 >= body.halfPoints * 11 && key.halfPoints >= body.halfPoints + 2;
        const bool bolder = key.bold && !body.bold && key.halfPoints >= body.halfPoints;
        return larger || bolder;
    };
    // With a tree that has headings, a paragraph it tags otherwise is none.
    auto untagged = [&](const Candidate& c) {
        return !treeHasHeadings_ || c.paragraph >= treeRoles_.size() || treeRoles_[c.paragraph].kind == TextRoleKind::None;
    };
    std::set<HeadingKey> used;
    for (const Candidate& c : candidates_) {
        // Running heads and tagged text are left out before ranking, or their sizes would use up
        // heading levels.
        if (heading(c.key) && !running(c) && untagged(c)) used.insert(c.key);
    }
    // Larger first; of one size, bold first.
    std::vector<HeadingKey> ranked(used.begin(), used.end());
    std::sort(ranked.begin(), ranked.end(), [](const HeadingKey& a, const HeadingKey& b) {
        return a.halfPoints != b.halfPoints ? a.halfPoints > b.halfPoints : a.bold > b.bold;
    });
    std::map<HeadingKey, int> levels;
    std::array<std::map<TextLook, std::size_t>, flow::kHeadingLevels> looks;
    for (std::size_t r = 0; r < ranked.size(); ++r) {
        // Sizes ranked beyond the last level share it, and their looks are added together there.
        const int level = std::min<int>(static_cast<int>(r) + 1, flow::kHeadingLevels);
        levels[ranked[r]] = level;
        for (const auto& [look, count] : headingLooks_[ranked[r]]) looks[static_cast<std::size_t>(level - 1)][look] += count;
    }
    for (std::size_t l = 0; l < looks.size(); ++l) {
        for (const auto& [look, count] : treeHeadingLooks_[l]) looks[l][look] += count;
    }
    for (std::size_t l = 0; l < looks.size(); ++l) {
        if (const TextLook* look = mostCommon(looks[l])) {
            styles_.headings[l] = *look;
        } else {
            // A level no text uses still gets a usable style, the body look in bold.
            styles_.headings[l] = body;
            styles_.headings[l].bold = true;
        }
    }
    roles_.assign(listCandidates_.size(), Role{});
    for (const Candidate& c : candidates_) {
        auto level = levels.find(c.key);
        if (level == levels.end() || running(c) || !untagged(c)) continue;
        roles_[c.paragraph].headingLevel = level->second;
        listCandidates_[c.paragraph].heading = true;
    }
    // No paragraph is set by both loops: one with a tree level has a tagged kind, so the loop
    // above skipped it as not untagged.
    for (std::size_t p = 0; p < treeRoles_.size() && p < roles_.size(); ++p) {
        if (treeRoles_[p].headingLevel == 0) continue;
        roles_[p].headingLevel = treeRoles_[p].headingLevel;
        listCandidates_[p].heading = true;
    }
    // Must come after both loops, since the candidates carry the heading flags set there.
    flow::DocumentLists lists = flow::gatherLists(listCandidates_);
    for (std::size_t p = 0; p < roles_.size(); ++p) roles_[p].listItem = lists.items[p];
    lists_ = std::move(lists.lists);
    // The notes are spent here, so decide may run only once: a second call would find no
    // candidates and empty roles_.
    lookCharacters_.clear();
    headingLooks_.clear();
    candidates_ = {};
    listCandidates_ = {};
    treeRoles_ = {};
    treeHeadingLooks_ = {};
}

// An index past the end, or a call before decide, gives a plain role: no heading level and no list
// item.
DocumentSurvey::Role DocumentSurvey::roleOf(std::size_t paragraph) const {
    return paragraph < roles_.size() ? roles_[paragraph] : Role{};
}

}  // namespace quillmark::companion
