#pragma once
// The office suite's private profile for one run: a numbered slot below the user's cache directory,
// held with a lock so that two runs never share one; a leftover instance of an earlier run that was
// killed is ended before the slot is used; and the Basic library that converts the files
// (resources under the program directory's "office/") is installed into it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_lock.h"

namespace quillmark {

class OfficeProfile {
public:
    // Takes the first free slot in the cache folder; nothing when all are taken.
    static std::optional<OfficeProfile> take(const std::filesystem::path& cache);

    const std::filesystem::path& directory() const { return profile_; }
    // The run's working folder beside the profile (in/, out/, list.txt, status.txt).
    const std::filesystem::path& workFolder() const { return work_; }
    // The argument that points an office instance at this profile.
    std::string installationArgument() const;

    // Ends every process still running with this profile: only an instance of a run that was
    // killed can be, since the slot's lock is ours. Returns how many there were.
    std::size_t endLeftoverInstances() const;

    // Removes the stale lock files of a killed instance and installs our Basic library from the
    // resource folder, registering it in the profile's library list. The profile must exist (the
    // suite creates it on its first start). False, with the reason, when something cannot be
    // written or read.
    bool installLibrary(const std::filesystem::path& resourceFolder, std::string& reason) const;
    // Whether the suite has created the profile's Basic library list yet.
    bool created() const;

private:
    FileLock lock_;
    std::filesystem::path profile_;
    std::filesystem::path work_;
};

// The name of the Basic library we install and the macro URL of its entry point.
extern const char* const kOfficeLibraryName;
extern const char* const kOfficeMacroUrl;

}  // namespace quillmark
