#pragma once
// Text as the parts of a Word document hold it: UTF-8 XML. The record file's text is UTF-8 (the
// runs of text details) or bytes in the process code page (text blocks without detail); either way
// it may hold what XML cannot: control characters, malformed bytes. Those never reach a part, so
// every part stays well-formed whatever the PDF held.

#include <string>
#include <string_view>

namespace quillmark::docx {

// Appends UTF-8 text as XML character data or an attribute value: & < > " ' escaped, characters XML
// cannot hold (controls other than tab, line feed and carriage return; U+FFFE and U+FFFF) left out,
// a malformed byte as U+FFFD. Characters beyond the Basic Multilingual Plane pass as they are.
void appendXmlText(std::string& out, std::string_view utf8);

// Appends the content of a run for UTF-8 text: the text in <w:t> elements that keep their spaces,
// a tab as <w:tab/>, a line feed as <w:br/>; other control characters are left out, as above.
void appendRunText(std::string& out, std::string_view utf8);

}  // namespace quillmark::docx
