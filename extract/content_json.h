#pragma once
// The diagnostic trace of an extracted page: JSON Lines, one object for the page followed by one
// per item in item order. The format is stable: tests and tools read it.
//
//   {"type":"page","pageWidth":…,"pageHeight":…,"pageNumber":…,"pageCount":…,"resolution":…,"pdfVersion":…}
//   {"type":"text","x":…,"y":…,"text":"…","length":…,"faceName":"…","advance":…,"fontSize":…,
//    "bold":…,"italic":…,"orientation":…,"colour":…}
//   {"type":"picture","x":…,"y":…,"width":…,"height":…,"biWidth":…,"biHeight":…,"palette1":…,
//    "pixelBytes":…,"pixelsSha256":"…","alpha":0|1,"jpegBytes":…,"visible":[l,t,r,b]|null}
//   {"type":"line","x1":…,"y1":…,"x2":…,"y2":…,"penWidth":…,"colour":…,"style":…}
//   {"type":"path","verbs":"MLCZ…","points":[[x,y],…],
//    "fill":{"colour":…,"evenOdd":…,"opacity":…},                    (null when not filled)
//    "stroke":{"colour":…,"opacity":…,"width":…,"cap":…,"join":…,"dash":[…],"dashPhase":…}}
//                                                                    (null when not stroked)
//   Verbs: M move (one point), L line (one point), C curve (three points), Z close (none).
//   {"type":"clip","bound":[l,t,r,b],"rects":[[l,t,r,b],…]}   ("bound":null,"rects":null: missing)
//
// Texts are UTF-8; colours are decimal numbers in the 0x00BBGGRR encoding.

#include <cstddef>
#include <string>
#include <string_view>

#include "extract/page_content.h"

namespace quillmark {

std::string pageContentJsonLines(const PageContent& content);

// The pieces every JSON Lines trace shares (the layout trace of quillmark-cli uses them too).
// A UTF-8 text escaped as the inside of a JSON string.
std::string jsonEscape(std::string_view utf8);
// Lower-case hexadecimal digits of the bytes.
std::string hexBytes(const void* data, std::size_t size);
// The SHA-256 digest of the bytes in lower-case hexadecimal.
std::string sha256Hex(const void* data, std::size_t size);

}  // namespace quillmark
