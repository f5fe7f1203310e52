#include "layout/run_text_encoder.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/code_page.h"

namespace quillmark {
namespace {

// UTF-16 to UTF-8 without a conversion descriptor: the default code page is UTF-8 and this runs
// once per character. An unpaired surrogate becomes "?", as the general conversion does.
std::string utf16ToUtf8(std::u16string_view units) {
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out += '?';
            continue;
        }
        appendCodePointAsUtf8(out, c);
    }
    return out;
}

}  // namespace

RunTextEncoder::RunTextEncoder(std::string codePage) : codePage_(std::move(codePage)), utf8_(codePage_ == "UTF-8") {}

std::string RunTextEncoder::convert(std::u16string_view units) const {
    if (utf8_) return utf16ToUtf8(units);
    if (units.size() != 1) return utf16ToCodePage(units, codePage_);
    auto known = singleUnits_.find(units[0]);
    if (known == singleUnits_.end()) known = singleUnits_.emplace(units[0], utf16ToCodePage(units, codePage_)).first;
    return known->second;
}

std::string RunTextEncoder::encode(const TextRun& run) const {
    std::u16string_view units(run.text);
    units = units.substr(0, static_cast<std::size_t>(std::max(run.length, 0)));
    std::string form = convert(units);
    if (form.size() > kMaxBytes) return {};
    form.resize(std::strlen(form.c_str()));

    const auto byte = [&form](std::size_t index) { return static_cast<unsigned char>(form[index]); };
    if (!form.empty() && byte(0) == '?' && (units[0] & 0xFF) != 0x3F) {
        form[0] = ' ';  // the code page cannot show this character
    } else if (form.size() >= 2 && byte(0) == 0xA1) {
        if (byte(1) == 0xAE || byte(1) == 0xAF) {
            form = "'";  // code page 936 left and right single quotation marks
        } else if (byte(1) == 0xB0 || byte(1) == 0xB1) {
            form = "\"";  // code page 936 left and right double quotation marks
        }
    }
    return form;
}

}  // namespace quillmark
