/*
 * Holds one unowned page pointer, null until set, kept until set again.
 */
#include "extract/current_page.h"

namespace quillmark {

namespace {
PageContent* pageBeingFilled = nullptr;
}

PageContent* currentPage() { return pageBeingFilled; }

void setCurrentPage(PageContent* content) { pageBeingFilled = content; }

}  // namespace quillmark
