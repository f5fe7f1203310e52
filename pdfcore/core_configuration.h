#pragma once
// The PDF core's process-wide configuration object (its GlobalParams), built from "config.lst"
// at every engine document open and released at its close.

namespace quillmark {

// Releases a configuration still installed, builds a fresh one from "config.lst" and installs it.
void createCoreConfiguration();
// Deletes the installed configuration and clears the core's reference to it.
void destroyCoreConfiguration();

}  // namespace quillmark
