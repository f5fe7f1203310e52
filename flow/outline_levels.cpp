/*
 * Gives paragraphs of a page the levels of the outline entries that lead there, matching by title
 * first and by distance second. Entries are handled in record order, and a paragraph that has a
 * level is passed over by later ones. writtenHeadingLevel prefers the level set here, so this has
 * to run before it is asked.
 */
#include "flow/outline_levels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "flow/headings.h"

namespace quillmark::flow {
namespace {

// The result is a view into the key's own storage, so the caller's string must outlive it.
std::string_view withoutLeadingDigits(std::string_view key) {
    while (!key.empty() && key.front() >= '0' && key.front() <= '9') key.remove_prefix(1);
    return key;
}

// Paragraphs longer than this many characters are body text, not a title.
constexpr std::size_t kLongestTitleText = 400;

}  // namespace

std::string titleKey(std::string_view text) {
    std::string key;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are kept whole, so UTF-8 sequences survive, but É and é stay
        // different.
        if (byte >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) {
            key += c;
        } else if (c >= 'A' && c <= 'Z') {
            key += static_cast<char>(c - 'A' + 'a');
        }
    }
    return key;
}

bool readsAsTitle(std::string_view paragraphText, std::string_view title) {
    const std::string text = titleKey(paragraphText);
    const std::string wanted = titleKey(title);
    if (text.empty() || wanted.empty()) return false;
    if (text == wanted) return true;
    const std::string_view bareText = withoutLeadingDigits(text);
    const std::string_view bareWanted = withoutLeadingDigits(wanted);
    // Without the empty check, "12" and "13" would both shrink to nothing and match.
    return !bareText.empty() && bareText == bareWanted;
}

void markOutlineLevels(const WriterPage& page, PageStructure& structure) {
    std::vector<FlowParagraph*> paragraphs;
    for (FlowBand& band : structure.bands) {
        for (FlowColumn& column : band.columns) {
            for (FlowParagraph& paragraph : column.paragraphs) paragraphs.push_back(&paragraph);
        }
    }
    if (paragraphs.empty()) return;
    std::vector<std::string> texts;
    for (const FlowParagraph* paragraph : paragraphs) {
        std::string text = paragraphText(*paragraph);
        // Cleared rather than skipped, so texts and paragraphs keep the same indexes; an empty
        // text matches no title.
        if (text.size() > kLongestTitleText) text.clear();
        texts.push_back(std::move(text));
    }
    for (const WriterRecord& record : page.records) {
        const WriterOutlineEntry* entry = record.kind == kWriterOutlineEntry ? record.outlineEntry() : nullptr;
        if (!entry) continue;
        FlowParagraph* best = nullptr;
        float bestDistance = std::numeric_limits<float>::max();
        for (std::size_t i = 0; i < paragraphs.size(); ++i) {
            FlowParagraph& paragraph = *paragraphs[i];
            // A paragraph without lines has an empty text and stops here, which keeps front()
            // below valid.
            if (paragraph.outlineLevel >= 0 || !readsAsTitle(texts[i], entry->title)) continue;
            // Below the destination is nearer than above it.
            const float baseline = paragraph.lines.front().baseline;
            const float top = std::max(entry->top, 0.0f);
            // With top at 100, a baseline at 130 is 30 away and one at 90 counts as 40, so the
            // lower paragraph wins.
            const float distance = baseline >= top ? baseline - top : (top - baseline) * 4;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = &paragraph;
            }
        }
        // Depth 1 becomes level 0, and depths past 9 share level 8.
        if (best) best->outlineLevel = std::clamp(entry->depth - 1, 0, 8);
    }
}

}  // namespace quillmark::flow
