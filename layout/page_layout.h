#pragma once
// Page layout: turns the PageContent of one PDF page into one WriterPage. The page gets the
// scaled size; pictures and painted paths come first in the order the page paints them, then the
// link borders, then the text blocks top to bottom (text lies over every graphic); the records
// behind the last filled one stay empty.

#include <string>

#include "settings/convert_settings.h"
#include "extract/page_content.h"
#include "records/writer_model.h"

namespace quillmark {

// Lays the page out with the character and graphics options of `settings`, converting text to the
// process code page. zoomScale converts device units to writer units (zoomScaleFromPageZoom).
void layoutPage(WriterPage& page, const PageContent& content, float zoomScale, const ConvertSettings& settings);

// The same, moving the pictures' pixels out of the content instead of copying them: for a caller
// that is done with the content once the page is laid out.
void layoutPage(WriterPage& page, PageContent&& content, float zoomScale, const ConvertSettings& settings);

// The same with the text converted to the given code page (an iconv name such as "CP1252").
void layoutPage(WriterPage& page, const PageContent& content, float zoomScale, const ConvertSettings& settings,
                const std::string& codePage);

}  // namespace quillmark
