#pragma once
// The options of `quillmark-cli convert`: what to convert, how (the conversion settings, starting
// from "Settings.ini" in the program directory), where the passwords come from, and what to do at
// the end. Parsing never reads a password: the argument list is visible to every user.

#include <optional>
#include <string>
#include <vector>

#include "settings/convert_settings.h"

namespace quillmark::cli {

// One conversion option set on the command line; applied over the settings file's values.
struct SettingOverride {
    int ConvertSettings::*field;
    int value;
};

// The K-th (1 to N) of N shares of a run's files, for spreading one batch over several machines.
struct Shard {
    int index = 1;
    int count = 1;
};

struct ConvertOptions {
    std::vector<std::string> inputs;             // PDF files and folders, in the order given
    std::vector<SettingOverride> overrides;      // in the order given; a later one wins
    std::optional<std::string> settingsFile;     // instead of the program directory's "Settings.ini"
    std::optional<std::string> passwordFile;     // owner line, user line; "-" reads standard input
    std::optional<std::string> passwordList;     // PATH <tab> OWNER <tab> USER lines
    bool askPassword = false;                    // prompt without echo on the terminal
    int jobs = 0;                                // files converted at once; 0: one per core
    std::optional<Shard> shard;                  // convert only this share of the files
    std::optional<std::string> reportFile;       // one JSON line per file
    bool openResult = false;                     // open the result when finished
    bool quiet = false;                          // no progress display
    bool help = false;
};

struct ParsedOptions {
    ConvertOptions options;
    std::string error;  // empty when the arguments are valid
};

ParsedOptions parseConvertOptions(const std::vector<std::string>& arguments);

// The settings a run uses: the file's values with the overrides applied in order.
ConvertSettings applyOverrides(ConvertSettings settings, const std::vector<SettingOverride>& overrides);

// The text of `quillmark-cli convert --help`.
std::string convertHelpText();

}  // namespace quillmark::cli
