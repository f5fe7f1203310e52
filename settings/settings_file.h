#pragma once
// Where the programs keep "Settings.ini", the file of the conversion settings and of the tips
// state. The one place that decides it; both programs and the tips ask here.
//
// Beside the programs while their directory is writable for this user (the build tree, a portable
// copy), as the programs have always done. An installed program directory (/usr/lib/quillmark) is
// not: then every user has a file of their own in the configuration directory,
// $XDG_CONFIG_HOME/quillmark/Settings.ini (default ~/.config/quillmark/), begun on first use as a
// copy of the program directory's "Settings.ini" when there is one, so a distributor or an
// administrator can ship defaults there. Without a configuration directory, or when that copy
// cannot be made, the file stays beside the programs: it is read from there, and a save fails and
// is reported.

#include <optional>
#include <string>

namespace quillmark {

inline constexpr const char* kSettingsFileName = "Settings.ini";

// The choice with everything it depends on given: the program directory, whether this user may
// write in it, and the user's configuration directory (none when it cannot be had). Seeds the
// per-user file from the program directory's file when it chooses a per-user file that does not
// exist yet.
std::string chooseSettingsFile(const std::string& programDirectory, bool programDirectoryWritable,
                               const std::optional<std::string>& userConfigDirectory);

// The settings file of the programs in programDirectory, for this user.
std::string settingsFileFor(const std::string& programDirectory);

// The settings file of the running program.
std::string settingsFilePath();

}  // namespace quillmark
