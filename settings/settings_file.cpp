#include "settings/settings_file.h"

#include "platform/file_info.h"
#include "platform/program_directory.h"
#include "platform/user_directories.h"
#include "platform/whole_file.h"

namespace quillmark {

std::string chooseSettingsFile(const std::string& programDirectory, bool programDirectoryWritable,
                               const std::optional<std::string>& userConfigDirectory) {
    const std::string shared = joinPath(programDirectory, kSettingsFileName);
    if (programDirectoryWritable || !userConfigDirectory) return shared;
    const std::string own = joinPath(*userConfigDirectory, kSettingsFileName);
    if (!fileExists(own)) {
        // The first use: the program directory's file, if any, gives the starting values. A file
        // another start created meanwhile is kept (the copy appears whole or not at all).
        if (std::optional<std::string> defaults = readWholeFile(shared)) {
            // A copy that cannot be made leaves the shipped values to be read where they are; a
            // save there then fails and is reported.
            if (!writeNewFile(own, *defaults) && !fileExists(own)) return shared;
        }
    }
    return own;
}

std::string settingsFileFor(const std::string& programDirectory) {
    const bool writable = isWritableDirectory(programDirectory);
    // The configuration directory is only asked for (and created) when it is needed.
    return chooseSettingsFile(programDirectory, writable, writable ? std::nullopt : userConfigDirectory());
}

std::string settingsFilePath() { return settingsFileFor(programDirectory()); }

}  // namespace quillmark
