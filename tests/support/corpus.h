#pragma once
// The shared corpus of third-party PDFs beside the checkout (../shared/corpus) and its manifest.
// Tests that need it call GTEST_SKIP with corpusMissingMessage() when it is absent (a user's clone).

#include <optional>
#include <string>
#include <vector>

namespace quillmark::test {

struct CorpusFile {
    std::string name;
    std::string path;
    int pages = -1;                        // -1: Poppler cannot open it
    std::string encryption;                // "none" or the method
    std::optional<std::string> ownerPassword;  // nothing when unknown or not encrypted
    std::optional<std::string> userPassword;   // "" for the empty password
    std::string categories;
    long long textChars = -1;
};

// The corpus directory, or nothing when it is absent. QUILLMARK_CORPUS overrides the location.
std::optional<std::string> corpusDirectory();
std::vector<CorpusFile> corpusFiles();
std::string corpusMissingMessage();

}  // namespace quillmark::test
