/*
 * Collects the fields in body_ without the outer braces, so an empty body marks the first field,
 * the one that takes no comma before it.
 */
#include "cli/json_line.h"

#include <cstdio>

namespace quillmark::cli {

void JsonLine::key(std::string_view name) {
    if (!body_.empty()) body_ += ',';
    body_ += '"';
    body_ += jsonEscape(name);
    body_ += "\":";
}

JsonLine& JsonLine::number(std::string_view name, std::int64_t value) {
    key(name);
    body_ += std::to_string(value);
    return *this;
}

// Nine significant digits are enough to tell any two floats apart; a float 1.7 widened to double
// prints as 1.70000005.
std::string JsonLine::realText(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

JsonLine& JsonLine::real(std::string_view name, double value) {
    key(name);
    body_ += realText(value);
    return *this;
}

JsonLine& JsonLine::raw(std::string_view name, std::string_view json) {
    key(name);
    body_ += json;
    return *this;
}

JsonLine& JsonLine::text(std::string_view name, std::string_view value) {
    key(name);
    body_ += '"';
    body_ += jsonEscape(value);
    body_ += '"';
    return *this;
}

}  // namespace quillmark::cli
