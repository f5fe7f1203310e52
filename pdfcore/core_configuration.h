#pragma once
// The PDF core's process-wide configuration object (its GlobalParams), built from "config.lst"
// at every engine document open and released at its close.
//
// The configuration file is found by trying, through openResourceFile, "config.lst" (relative to
// the current directory, then beneath the program directory's "Resource/"...), then "pdfrc" in
// $HOME, then "pdfrc" in the program directory; when none opens the built-in defaults stand.
// Every data file it names is looked up through openResourceFile as well. The resolved files are
// handed to the core as a private data directory laid out the way the core reads its own data
// (nameToUnicode/, cidToUnicode/, unicodeMap/, cMap/<collection>/) of links to the resolved files.

#include <string>

#include "pdfcore/config_file.h"

namespace quillmark {

// Releases a configuration still installed, builds a fresh one and installs it.
void createCoreConfiguration();
// Deletes the installed configuration and clears the core's reference. The data directory of
// an unchanged configuration is kept for the next open and removed at exit.
void destroyCoreConfiguration();

// The configuration read by the last createCoreConfiguration (display fonts and rasteriser
// settings for the capture device); null when none is installed.
const CoreConfigurationData* activeCoreConfiguration();
// The path of the file the configuration was read from; empty when the defaults stand.
const std::string& activeConfigurationFile();

}  // namespace quillmark
