#pragma once
// The command line of a companion writer: NAME RECORDFILE OUTPUT WINDOW.
//
// WINDOW is the caller's window as a decimal number (0 for none); it is checked and otherwise
// unused. Exit status: 0 written, 1 the record file is bad or the output cannot be written (one
// line on standard error says why; no output is left behind), 2 wrong arguments. Warnings about
// records that could not be shown go to standard error, a line each.

#include <string>

#include "companion/record_passes.h"

namespace quillmark::companion {

using ConvertRecordFile = ConversionResult (*)(const std::string& recordPath, const std::string& outputPath);

// name: the writer's name ("rtf"), outputName: how its usage names the output ("RTFFILE").
int runWriterMain(int argc, char** argv, const char* name, const char* outputName, ConvertRecordFile convert);

}  // namespace quillmark::companion
