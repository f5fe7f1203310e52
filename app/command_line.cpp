/*
 * Sorts the arguments in one pass into quiet-start switches, which turn the start-up screens off,
 * and paths, which keep their order.
 */
#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace quillmark {

namespace {

// The starts that must not show the splash or the tip of the day.
bool isQuietStartSwitch(const std::string& argument) {
    static const std::array<const char*, 5> switches = {"embedding", "automation", "dde", "p", "pt"};
    if (argument.size() < 2 || argument[0] != '-') return false;
    // One or two dashes are cut off and the rest is lowered, so "--DDE" and "-dde" both become
    // "dde".
    std::string name = argument.substr(argument[1] == '-' ? 2 : 1);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(switches.begin(), switches.end(), name) != switches.end();
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine result;
    for (const std::string& argument : arguments) {
        if (isQuietStartSwitch(argument)) {
            result.startupScreensAllowed = false;
        } else if (!argument.empty() && argument[0] != '-') {
            // Other arguments with a dash, a lone "-" included, and empty ones are dropped without
            // a message.
            result.paths.push_back(argument);
        }
    }
    return result;
}

}  // namespace quillmark
