/*
 * Converts output formats from stored numbers and to and from names. The reverse lookup and the
 * extension both build on outputFormatName, so a name is changed in one place.
 */
#include "settings/output_format.h"

namespace quillmark {

OutputFormat outputFormatFromSetting(int stored) {
    switch (stored) {
    case 1: return OutputFormat::Docx;
    case 2: return OutputFormat::Odt;
    case 3: return OutputFormat::Rtf;
    default: return OutputFormat::Doc;
    }
}

std::string_view outputFormatName(OutputFormat format) {
    switch (format) {
    case OutputFormat::Doc: return "doc";
    case OutputFormat::Docx: return "docx";
    case OutputFormat::Odt: return "odt";
    case OutputFormat::Rtf: return "rtf";
    }
    // Reached only by a value that is none of the enumerators, such as an unchecked cast.
    return "doc";
}

// The match is exact: "DOCX" and ".docx" both give nothing.
std::optional<OutputFormat> outputFormatNamed(std::string_view name) {
    for (OutputFormat format : {OutputFormat::Doc, OutputFormat::Docx, OutputFormat::Odt, OutputFormat::Rtf}) {
        if (name == outputFormatName(format)) return format;
    }
    return std::nullopt;
}

std::string outputExtension(OutputFormat format) { return "." + std::string(outputFormatName(format)); }

}  // namespace quillmark
