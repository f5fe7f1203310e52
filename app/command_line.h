#pragma once
// What the desktop program takes from its command line: whether the start-up screens (splash and
// tip of the day) are allowed, and files or folders to put in the list at start.

#include <string>
#include <vector>

namespace quillmark {

struct CommandLine {
    // Off for an embedded, automation, DDE or print start ("-Embedding", "--automation", "-dde",
    // "-p", "-pt", in any case). Paths begin with "/" here, so switches begin with "-".
    bool startupScreensAllowed = true;
    // Every argument that is not a switch: PDF files are added like files chosen in the Open File
    // dialog, folders are imported like Open Directory.
    std::vector<std::string> paths;
};

// The arguments without the program name.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

}  // namespace quillmark
