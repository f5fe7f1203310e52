/*
 * Builds the list of files for a run, checking each candidate twice for repeats: first by
 * normalised path, then by file identity, which also catches a file reached through a symbolic
 * link. The files and shardKeys lists grow together and must stay aligned by index.
 */
#include "cli/folder_import.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "batch/pdf_file_scan.h"
#include "cli/password_source.h"
#include "cli/shard.h"
#include "platform/file_info.h"

namespace quillmark::cli {

ImportedFiles importInputs(const std::vector<std::string>& inputs) {
    ImportedFiles imported;
    std::set<std::string> seen;
    std::set<std::string> reported;
    std::map<FileIdentity, std::size_t> byIdentity;  // file -> its entry in imported.files
    auto met = [&](const std::string& path) {
        if (reported.insert(path).second) imported.duplicates.push_back(path);
    };
    auto add = [&](const std::string& path, const std::string& shardKey) {
        std::string full = normalisedPath(path);
        if (!seen.insert(full).second) return met(full);
        // One file reached through a link and under its own path is the file under its own path
        // (its document belongs beside it).
        if (std::optional<FileIdentity> identity = fileIdentity(full)) {
            // The index stored is the one the push below will fill. An identity already known
            // keeps its first entry; if neither path goes through a link, as with two hard links,
            // both files stay in the run.
            auto [known, added] = byIdentity.emplace(*identity, imported.files.size());
            if (!added && (reachedThroughLink(imported.files[known->second]) || reachedThroughLink(full))) {
                std::string& earlier = imported.files[known->second];
                if (reachedThroughLink(earlier) && !reachedThroughLink(full)) {
                    // The file's own path takes over the link's place in the order, and full now
                    // holds the link path, which is reported as the duplicate.
                    std::swap(earlier, full);
                    imported.shardKeys[known->second] = shardKey;
                }
                return met(full);
            }
        }
        imported.files.push_back(full);
        imported.shardKeys.push_back(shardKey);
    };
    for (const auto& input : inputs) {
        struct stat info {};
        if (stat(input.c_str(), &info) != 0) {
            imported.missing.push_back(input);
        } else if (S_ISDIR(info.st_mode)) {
            std::string folder = normalisedPath(input);
            // Normalising keeps a trailing slash, which would spoil the prefix test below; "/"
            // becomes empty and still matches.
            if (!folder.empty() && folder.back() == '/') folder.pop_back();
            for (const auto& file : scanPdfFolder(folder)) {
                // For folder "/data/in", the file "/data/in/a/b.pdf" gets its key from "a/b.pdf",
                // so the key does not depend on where the folder lies.
                add(file, shardKey(file.compare(0, folder.size() + 1, folder + "/") == 0 ? file.substr(folder.size() + 1) : file));
            }
        } else {
            // A file named on the command line is converted whatever its name.
            add(input, shardKey(std::filesystem::path(input).lexically_normal().string()));
        }
    }
    return imported;
}

}  // namespace quillmark::cli
