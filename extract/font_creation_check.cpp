/*
 * Accepts each description without reading any of its fields.
 */
#include "extract/font_creation_check.h"

namespace quillmark {

bool fontCreationAccepted(const LogicalFontDescription&) { return true; }

}  // namespace quillmark
