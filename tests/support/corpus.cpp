/*
 * Locates a shared folder of sample PDFs and turns its tab-separated manifest into CorpusFile
 * entries. Without the folder the list is empty, so callers can skip their tests and show
 * corpusMissingMessage.
 */
#include "tests/support/corpus.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quillmark::test {
namespace {

// A tab at the very end adds no empty field: "a\tb\t" gives two.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) fields.push_back(field);
    return fields;
}

// Keeps a password that is not known (no value) apart from one known to be empty.
std::optional<std::string> password(const std::string& field) {
    if (field == "-" || field == "unknown") return std::nullopt;
    if (field == "(empty)") return std::string();
    return field;
}

}  // namespace

std::optional<std::string> corpusDirectory() {
    if (const char* configured = std::getenv("QUILLMARK_CORPUS")) {
        // A configured folder without a manifest ends the search; the folder beside the checkout
        // is not tried.
        if (std::filesystem::exists(std::string(configured) + "/MANIFEST.tsv")) return std::string(configured);
        return std::nullopt;
    }
    std::filesystem::path beside = std::filesystem::path(QUILLMARK_SOURCE_DIR) / ".." / "shared" / "corpus";
    if (std::filesystem::exists(beside / "MANIFEST.tsv")) return std::filesystem::canonical(beside).string();
    return std::nullopt;
}

std::vector<CorpusFile> corpusFiles() {
    std::vector<CorpusFile> files;
    auto directory = corpusDirectory();
    if (!directory) return files;
    std::ifstream manifest(*directory + "/MANIFEST.tsv");
    std::string line;
    std::getline(manifest, line);  // header
    while (std::getline(manifest, line)) {
        auto f = splitTabs(line);
        // Index 11 is read below, so shorter rows are skipped.
        if (f.size() < 12) continue;
        CorpusFile file;
        file.name = f[0];
        file.path = *directory + "/" + f[0];
        // -1 marks a count the manifest leaves open.
        file.pages = f[3] == "-" ? -1 : std::atoi(f[3].c_str());
        file.encryption = f[5];
        file.ownerPassword = password(f[6]);
        file.userPassword = password(f[7]);
        file.categories = f[9];
        file.textChars = f[11] == "-" ? -1 : std::atoll(f[11].c_str());
        files.push_back(file);
    }
    return files;
}

std::string corpusMissingMessage() {
    return "the shared PDF corpus (../shared/corpus beside the checkout, or QUILLMARK_CORPUS) is not "
           "present; corpus tests are skipped";
}

}  // namespace quillmark::test
