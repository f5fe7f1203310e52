#pragma once
// The page being extracted. engineExtractPage names the PageContent it is filling here before the
// page is interpreted; the capture device appends every item it records to it. Process-wide
// because the engine is single-document and single-threaded.

#include "extract/page_content.h"

namespace quillmark {

PageContent* currentPage();
void setCurrentPage(PageContent* content);

}  // namespace quillmark
