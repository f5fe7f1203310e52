/*
 * Claims one of sixteen private office profiles through a lock file and makes it ready for a run:
 * processes left over in that profile are ended, and the Basic library is copied in and
 * registered. Taking the slot comes first, because ending processes and deleting lock files are
 * only right while the slot is held. The start argument and the search for leftovers share one
 * profile URL, which ties a process to its slot.
 */
#include "office/office_profile.h"

#include <signal.h>

#include <chrono>
#include <system_error>
#include <thread>

#include "office/libreoffice_backend.h"
#include "platform/process_table.h"
#include "platform/whole_file.h"

namespace quillmark {
namespace fs = std::filesystem;

// The name serves as a folder in the resources, a folder in the profile and the registered
// library, and the macro URL spells it out again, so all of them change together.
const char* const kOfficeLibraryName = "QuillmarkOffice";
const char* const kOfficeMacroUrl = "macro:///QuillmarkOffice.Finish.Run";

namespace {

constexpr int kProfileSlots = 16;

fs::path librariesList(const fs::path& profile) { return profile / "user" / "basic" / "script.xlc"; }

}  // namespace

std::optional<OfficeProfile> OfficeProfile::take(const fs::path& cache) {
    for (int slot = 1; slot <= kProfileSlots; ++slot) {
        std::string name = slot == 1 ? "office-profile" : "office-profile-" + std::to_string(slot);
        OfficeProfile taken;
        // A failed lock just moves on: with slot 1 busy, slot 2 uses office-profile-2.lock,
        // office-profile-2 and office-profile-2-work.
        if (!taken.lock_.tryLock((cache / (name + ".lock")).string())) continue;
        taken.profile_ = cache / name;
        taken.work_ = cache / (name + "-work");
        return taken;
    }
    return std::nullopt;
}

std::string OfficeProfile::installationArgument() const {
    return "-env:UserInstallation=" + fileUrlForPath(profile_.string());
}

std::size_t OfficeProfile::endLeftoverInstances() const {
    const std::string argument = installationArgument();
    std::vector<pid_t> leftovers = livingProcessesWithArgument(argument);
    if (leftovers.empty()) return 0;
    for (pid_t pid : leftovers) kill(pid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!livingProcessesWithArgument(argument).empty()) {
        // SIGTERM gets three seconds. After that each pass looks again before sending SIGKILL, so
        // the signal goes to the processes alive now and not to the first list. The loop ends only
        // when none is left.
        if (std::chrono::steady_clock::now() >= deadline) {
            for (pid_t pid : livingProcessesWithArgument(argument)) kill(pid, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return leftovers.size();
}

bool OfficeProfile::created() const {
    std::error_code error;
    return fs::exists(librariesList(profile_), error);
}

bool OfficeProfile::installLibrary(const fs::path& resourceFolder, std::string& reason) const {
    std::error_code error;
    // Our lock guarantees no instance of ours uses this profile now; a lock file left by an
    // instance that was killed would otherwise stop the start.
    fs::remove(profile_ / ".lock", error);
    fs::remove(profile_ / "user" / ".lock", error);

    const fs::path source = resourceFolder / kOfficeLibraryName;
    const fs::path target = profile_ / "user" / "basic" / kOfficeLibraryName;
    fs::create_directories(target, error);
    for (const char* file : {"script.xlb", "Finish.xba"}) {
        // An unreadable file and an empty one both become an empty string here, and both stop the
        // installation.
        std::string content = readWholeFile((source / file).string()).value_or("");
        if (content.empty()) {
            reason = "cannot read " + (source / file).string();
            return false;
        }
        if (!writeWholeFile((target / file).string(), content)) {
            reason = "cannot write " + (target / file).string();
            return false;
        }
    }

    std::optional<std::string> listed = readWholeFile(librariesList(profile_).string());
    if (!listed) {
        reason = "cannot read " + librariesList(profile_).string();
        return false;
    }
    std::string list = *listed;
    std::string entry = std::string("library:name=\"") + kOfficeLibraryName + "\"";
    // The profile outlives a run, so the entry is added only when it is absent, just before the
    // closing tag.
    if (list.find(entry) == std::string::npos) {
        size_t end = list.find("</library:libraries>");
        if (end == std::string::npos) {
            reason = "the office profile's library list is damaged";
            return false;
        }
        list.insert(end, std::string(" <library:library ") + entry + " library:link=\"false\"/>\n");
        if (!writeWholeFile(librariesList(profile_).string(), list)) {
            reason = "cannot write " + librariesList(profile_).string();
            return false;
        }
    }
    return true;
}

}  // namespace quillmark
