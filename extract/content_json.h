#pragma once
// The diagnostic trace of an extracted page: JSON Lines, one object for the page followed by one
// per item in item order. The format is stable: tests and tools read it.
//
//   {"type":"page","pageWidth":…,"pageHeight":…,"pageNumber":…,"pageCount":…,"resolution":…,"pdfVersion":…}
//   {"type":"text","x":…,"y":…,"text":"…","length":…,"faceName":"…","advance":…,"fontSize":…,
//    "bold":…,"italic":…,"orientation":…,"colour":…}
//   {"type":"picture","x":…,"y":…,"width":…,"height":…,"biWidth":…,"biHeight":…,"palette1":…,
//    "pixelBytes":…,"pixelsSha256":"…"}
//   {"type":"line","x1":…,"y1":…,"x2":…,"y2":…,"penWidth":…,"colour":…,"style":…}
//   {"type":"polygon","points":[[x,y],…],"fillRule":…,"colour":…}
//   {"type":"clip","bound":[l,t,r,b],"rects":[[l,t,r,b],…]}   ("bound":null,"rects":null: missing)
//
// Texts are UTF-8; colours are decimal numbers in the 0x00BBGGRR encoding.

#include <string>

#include "extract/page_content.h"

namespace quillmark {

std::string pageContentJsonLines(const PageContent& content);

}  // namespace quillmark
