#pragma once
// Turns the console's PDF and folder arguments into the files of a run: a file is taken as
// named, a folder contributes every PDF file in it and below it, and a file met twice is taken once:
// a path met again, or a file met both through a symbolic link and under its own path (then under
// its own path, wherever it was met first).

#include <string>
#include <vector>

namespace quillmark::cli {

struct ImportedFiles {
    std::vector<std::string> files;       // absolute paths, in argument order, each once
    std::vector<std::string> shardKeys;   // by file: the shardKey of its path below the folder argument
                                          // it was found in, or of the file argument as given
    std::vector<std::string> duplicates;  // files met again, each reported once
    std::vector<std::string> missing;     // arguments that name nothing readable
};

ImportedFiles importInputs(const std::vector<std::string>& inputs);

}  // namespace quillmark::cli
