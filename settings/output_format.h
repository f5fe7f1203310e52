#pragma once
// The kinds of document a run produces, as the "Output Format" setting stores them (its number in
// Settings.ini), the CLI names them (--format) and the file names end.

#include <optional>
#include <string>
#include <string_view>

namespace quillmark {

enum class OutputFormat : int {
    Doc = 0,   // Word 97-2003, saved by the office suite from the companion writer's RTF (the default)
    Docx = 1,  // Word, written by the companion writer "docx" with no office suite
    Odt = 2,   // OpenDocument text, saved by the office suite from the RTF
    Rtf = 3,   // the companion writer's RTF itself
};

// The format a stored setting names; a number outside the list (a damaged or newer file) reads as
// the default.
OutputFormat outputFormatFromSetting(int stored);

// "doc", "docx", "odt", "rtf": the CLI's names and the documents' extensions without the dot.
std::string_view outputFormatName(OutputFormat format);
std::optional<OutputFormat> outputFormatNamed(std::string_view name);

// ".doc", ...: the extension of the documents of a format.
std::string outputExtension(OutputFormat format);

// The choices of the settings row, in the order of the stored numbers.
inline constexpr const char* kOutputFormatLabels[] = {"Word 97-2003 (.doc)", "Word (.docx)",
                                                      "OpenDocument Text (.odt)", "Rich Text (.rtf)"};

// Whether the documents of a format are saved by the office suite (from the RTF).
inline bool savedByOfficeSuite(OutputFormat format) {
    return format == OutputFormat::Doc || format == OutputFormat::Odt;
}

}  // namespace quillmark
