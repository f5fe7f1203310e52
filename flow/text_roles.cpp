/*
 * Searches a paragraph's spans in reading order; the result points into the piece's detail, so it
 * lasts no longer than that detail's roles.
 */
#include "flow/text_roles.h"

#include <string>

namespace quillmark::flow {

const WriterTextRole* leadingRole(const FlowParagraph& paragraph) {
    for (const FlowLine& line : paragraph.lines) {
        for (const LinePiece& piece : line.pieces) {
            if (!piece.detail || !piece.line) continue;
            for (const WriterTextSpan& span : piece.line->spans) {
                if (span.text.find_first_not_of(' ') == std::string::npos) continue;
                // Roles count from 1: 2 means roles[1]. 0 or a number past the end gives null at
                // once, without trying later spans.
                if (span.role == 0 || span.role > piece.detail->roles.size()) return nullptr;
                return &piece.detail->roles[span.role - 1];
            }
        }
    }
    return nullptr;
}

}  // namespace quillmark::flow
