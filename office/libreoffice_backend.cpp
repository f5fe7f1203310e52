#include "office/libreoffice_backend.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "office/office_profile.h"
#include "platform/manual_reset_event.h"
#include "platform/process_runner.h"
#include "platform/program_directory.h"
#include "platform/user_directories.h"
#include "platform/whole_file.h"

namespace quillmark {
namespace fs = std::filesystem;

namespace {

// The Basic library installed into the private profile (resources "office/QuillmarkOffice") reads
// the lines "<name> <ext>" of "list.txt" in the working folder named by QUILLMARK_OFFICE_JOB (a file
// URL), converts each "in/<name>.rtf" to "out/<name>.<ext>" ("doc" Word 97-2003, "odt"
// OpenDocument text) and appends one line per file to
// "status.txt": "ready" once running, then "<name> ok" or "<name> error <text>", and "end". The run
// watches that file to follow the conversion and to notice a hung instance.
constexpr const char* kJobVariable = "QUILLMARK_OFFICE_JOB";

std::string numberedName(std::size_t index) {
    char name[24];
    std::snprintf(name, sizeof name, "%06zu", index + 1);
    return name;
}

// Ends the office instance's process group should this process die without ending it (a kill,
// a second Ctrl+C): a small shell in a process group of its own waits on a pipe from us; end of
// file without the word "done" means we are gone.
class InstanceWatchdog {
public:
    InstanceWatchdog() = default;
    InstanceWatchdog(const InstanceWatchdog&) = delete;
    InstanceWatchdog& operator=(const InstanceWatchdog&) = delete;
    ~InstanceWatchdog() { disarm(); }

    void watch(pid_t group) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return;
        ProcessOptions options;
        options.newProcessGroup = true;
        options.inputDescriptor = ends[0];
        const bool started = shell_.start({"/bin/sh", "-c",
                                           "trap '' INT TERM HUP; read word; "
                                           "[ \"$word\" = done ] || kill -KILL \"-$1\" 2>/dev/null",
                                           "quillmark-office-watchdog", std::to_string(group)},
                                          options);
        ::close(ends[0]);
        if (started) {
            writeEnd_ = ends[1];
        } else {
            ::close(ends[1]);
        }
    }

    void disarm() {
        if (writeEnd_ < 0) return;
        (void)!::write(writeEnd_, "done\n", 5);
        ::close(writeEnd_);
        writeEnd_ = -1;
        if (!shell_.wait(std::chrono::seconds(2))) shell_.end();
    }

private:
    ChildProcess shell_;
    int writeEnd_ = -1;
};

class OfficeRun {
public:
    OfficeRun(const LibreOfficeOptions& options, std::string program, const OfficeProfile& profile,
              const ManualResetEvent* stop)
        : options_(options), program_(std::move(program)), profile_(profile), stop_(stop) {}

    bool prepareProfile(std::string& reason);
    bool prepareWork();
    // Copies the RTF file to in/<name>.rtf; the reason on failure.
    std::optional<std::string> stage(std::size_t index, const std::string& rtfFile);
    // Runs one instance over the pending files and reports each file it finished or gave up. The
    // instance's whole process group has exited when it returns.
    enum class InstanceEnd { NotReady, Finished, Hung, Ended, StopRequested };
    InstanceEnd runInstance(std::vector<std::size_t>& pending, const OfficeBackend::ConversionDone& done);

    bool stopRequested() const { return stop_ && stop_->isSet(); }

private:
    std::vector<std::string> officeArguments(const std::vector<std::string>& tail) const;
    ProcessOptions processOptions() const;
    // How long the suite may take over the next pending file, by the size of its RTF file.
    std::chrono::milliseconds fileAllowance(const std::vector<std::size_t>& pending) const;

    const LibreOfficeOptions& options_;
    std::string program_;
    const OfficeProfile& profile_;
    const ManualResetEvent* stop_;
};

std::chrono::milliseconds OfficeRun::fileAllowance(const std::vector<std::size_t>& pending) const {
    if (pending.empty()) return options_.fileTimeout;
    std::error_code error;
    const std::uintmax_t bytes =
        fs::file_size(profile_.workFolder() / "in" / (numberedName(pending.front()) + ".rtf"), error);
    if (error) return options_.fileTimeout;
    const double megabytes = static_cast<double>(bytes) / (1024.0 * 1024.0);
    return options_.fileTimeout + std::chrono::duration_cast<std::chrono::milliseconds>(
                                      options_.fileTimeoutPerMegabyte * megabytes);
}

std::vector<std::string> OfficeRun::officeArguments(const std::vector<std::string>& tail) const {
    std::vector<std::string> arguments = {program_,          profile_.installationArgument(),
                                          "--headless",      "--invisible",
                                          "--norestore",     "--nologo",
                                          "--nodefault",     "--nolockcheck"};
    arguments.insert(arguments.end(), tail.begin(), tail.end());
    return arguments;
}

ProcessOptions OfficeRun::processOptions() const {
    ProcessOptions options;
    options.extraEnvironment = {std::string(kJobVariable) + "=" + fileUrlForPath(profile_.workFolder().string())};
    options.outputFile = (profile_.workFolder() / "office.log").string();
    options.newProcessGroup = true;
    return options;
}

bool OfficeRun::prepareProfile(std::string& reason) {
    if (!profile_.created()) {
        // A new profile: let the suite create it first, since it rewrites the Basic library list
        // of a profile it creates.
        ChildProcess child;
        if (!child.start(officeArguments({"--terminate_after_init"}), processOptions())) {
            reason = child.errorText();
            return false;
        }
        InstanceWatchdog watchdog;
        watchdog.watch(child.group());
        auto deadline = std::chrono::steady_clock::now() + options_.startTimeout;
        for (;;) {
            if (child.wait(std::chrono::milliseconds(100))) break;
            if (stopRequested() || std::chrono::steady_clock::now() >= deadline) {
                child.end();
                reason = stopRequested() ? "stopped" : "the office suite did not start in time";
                return false;
            }
        }
        child.settleGroup(options_.exitGrace);
        if (!profile_.created()) {
            reason = "the office suite did not create its profile";
            return false;
        }
    }
    std::string resources = options_.resourceFolder.value_or(joinPath(programDirectory(), "office"));
    return profile_.installLibrary(resources, reason);
}

bool OfficeRun::prepareWork() {
    std::error_code error;
    fs::remove_all(profile_.workFolder(), error);
    return fs::create_directories(profile_.workFolder() / "in", error) &&
           fs::create_directories(profile_.workFolder() / "out", error);
}

std::optional<std::string> OfficeRun::stage(std::size_t index, const std::string& rtfFile) {
    std::error_code error;
    fs::copy_file(rtfFile, profile_.workFolder() / "in" / (numberedName(index) + ".rtf"), error);
    if (error) return "cannot read " + rtfFile + ": " + error.message();
    return std::nullopt;
}

OfficeRun::InstanceEnd OfficeRun::runInstance(std::vector<std::size_t>& pending,
                                              const OfficeBackend::ConversionDone& done) {
    const fs::path work = profile_.workFolder();
    std::string list;
    for (std::size_t index : pending) list += numberedName(index) + " " + options_.documentExtension + "\n";
    fs::path statusFile = work / "status.txt";
    std::error_code error;
    fs::remove(statusFile, error);
    if (!writeWholeFile((work / "list.txt").string(), list)) return InstanceEnd::NotReady;

    ChildProcess child;
    if (!child.start(officeArguments({kOfficeMacroUrl}), processOptions())) return InstanceEnd::NotReady;
    InstanceWatchdog watchdog;
    watchdog.watch(child.group());

    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + options_.startTimeout;
    bool ready = false;
    std::size_t consumed = 0;
    for (;;) {
        std::optional<int> exitCode = child.wait(std::chrono::milliseconds(100));

        std::string status = readWholeFile(statusFile.string()).value_or("");
        for (size_t newline; (newline = status.find('\n', consumed)) != std::string::npos; consumed = newline + 1) {
            std::string line = status.substr(consumed, newline - consumed);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line == "ready") {
                ready = true;
                deadline = Clock::now() + fileAllowance(pending);
                continue;
            }
            size_t space = line.find(' ');
            if (space == std::string::npos || pending.empty()) continue;
            std::size_t index = pending.front();
            if (line.compare(0, space, numberedName(index)) != 0) continue;
            std::string verdict = line.substr(space + 1);
            OfficeConversion conversion;
            fs::path produced = work / "out" / (numberedName(index) + "." + options_.documentExtension);
            std::uintmax_t size = fs::file_size(produced, error);
            if (verdict == "ok" && !error && size > 0) {
                conversion.status = OfficeConversion::Converted;
                conversion.producedDoc = produced.string();
            } else {
                conversion.status = OfficeConversion::Failed;
                conversion.detail = verdict.rfind("error ", 0) == 0 ? verdict.substr(6) : "no document was written";
            }
            pending.erase(pending.begin());
            done(index, conversion);
            deadline = Clock::now() + fileAllowance(pending);
        }

        if (exitCode) break;
        if (stopRequested()) {
            child.end();
            return InstanceEnd::StopRequested;
        }
        if (Clock::now() >= deadline) {
            child.end();
            return ready ? InstanceEnd::Hung : InstanceEnd::NotReady;
        }
    }
    // The launcher has exited; the suite's own processes may still be shutting down.
    child.settleGroup(options_.exitGrace);
    if (!ready) return InstanceEnd::NotReady;
    return pending.empty() ? InstanceEnd::Finished : InstanceEnd::Ended;
}

}  // namespace

std::string fileUrlForPath(const std::string& absolutePath) {
    static const char* digits = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : absolutePath) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += digits[c >> 4];
            url += digits[c & 15];
        }
    }
    return url;
}

LibreOfficeBackend::LibreOfficeBackend(LibreOfficeOptions options) : options_(std::move(options)) {}

bool LibreOfficeBackend::available() const { return findProgram(options_.program).has_value(); }

bool LibreOfficeBackend::convert(const std::vector<std::string>& rtfFiles, const ConversionDone& done,
                                 const ManualResetEvent* stop) {
    lastError_.clear();
    std::optional<std::string> program = findProgram(options_.program);
    if (!program) {
        // A bare name is looked up on the search path: the suite may be installed elsewhere.
        lastError_ = options_.program.find('/') == std::string::npos
                         ? "the office suite (" + options_.program + ") is not on the search path (PATH)"
                         : "the office suite (" + options_.program + ") cannot be run";
        return false;
    }
    std::optional<std::string> cache = options_.cacheDirectory;
    if (!cache) cache = userCacheDirectory();
    if (!cache || !makeDirectories(*cache)) {
        lastError_ = "no private cache folder for the office profile";
        return false;
    }

    std::optional<OfficeProfile> profile = OfficeProfile::take(*cache);
    if (!profile) {
        lastError_ = "every office profile slot is in use by other runs";
        return false;
    }
    lastProfileDirectory_ = profile->directory().string();
    profile->endLeftoverInstances();
    OfficeRun run(options_, *program, *profile, stop);

    struct WorkCleanup {
        fs::path work;
        ~WorkCleanup() {
            std::error_code ignored;
            fs::remove_all(work, ignored);
        }
    } cleanup{profile->workFolder()};
    if (!run.prepareWork()) {
        lastError_ = "cannot create the office working folder " + profile->workFolder().string();
        return false;
    }
    if (!run.prepareProfile(lastError_)) {
        if (!run.stopRequested()) return false;
        // A stop while the suite sets up its profile is a stop of every file, not a suite that
        // cannot start (whose files would keep their RTF as the result).
        lastError_.clear();
        for (std::size_t index = 0; index < rtfFiles.size(); ++index) {
            done(index, OfficeConversion{OfficeConversion::Stopped, {}, "the run was stopped before it was saved"});
        }
        return true;
    }

    // Files that cannot be copied are reported in their place once the instance runs.
    std::map<std::size_t, std::string> unstaged;
    std::vector<std::size_t> pending;
    for (std::size_t index = 0; index < rtfFiles.size(); ++index) {
        if (std::optional<std::string> problem = run.stage(index, rtfFiles[index])) {
            unstaged[index] = *problem;
        } else {
            pending.push_back(index);
        }
    }
    std::size_t reported = 0;
    auto reportUnstagedBefore = [&](std::size_t limit) {
        for (; reported < limit; ++reported) {
            auto it = unstaged.find(reported);
            if (it != unstaged.end()) done(reported, OfficeConversion{OfficeConversion::Failed, {}, it->second});
        }
    };
    auto inOrder = [&](std::size_t index, const OfficeConversion& conversion) {
        reportUnstagedBefore(index);
        done(index, conversion);
        reported = index + 1;
    };
    auto giveUpPending = [&](OfficeConversion::Status status, const std::string& why) {
        for (std::size_t index : pending) inOrder(index, OfficeConversion{status, {}, why});
        pending.clear();
    };

    bool started = false;
    while (!pending.empty()) {
        if (run.stopRequested()) {
            giveUpPending(OfficeConversion::Stopped, "the run was stopped before it was saved");
            break;
        }
        OfficeRun::InstanceEnd end = run.runInstance(pending, inOrder);
        if (end == OfficeRun::InstanceEnd::StopRequested) {
            giveUpPending(OfficeConversion::Stopped, "the run was stopped before it was saved");
            break;
        }
        if (end == OfficeRun::InstanceEnd::NotReady) {
            if (!started) {
                lastError_ = "the office suite did not start (see " + (profile->workFolder() / "office.log").string() + ")";
                return false;
            }
            // A restart after a failure did not come up: the rest stays unconverted.
            giveUpPending(OfficeConversion::NotProcessed, "the office suite could not be started again");
            break;
        }
        started = true;
        if (end == OfficeRun::InstanceEnd::Finished) break;
        // The instance hung or ended on the first pending file: give that file up and go on with
        // a new instance for the rest.
        std::size_t culprit = pending.front();
        pending.erase(pending.begin());
        if (end == OfficeRun::InstanceEnd::Hung) {
            inOrder(culprit, OfficeConversion{OfficeConversion::TimedOut, {},
                                              "the office suite stopped answering and was ended"});
        } else {
            inOrder(culprit, OfficeConversion{OfficeConversion::Failed, {},
                                              "the office suite ended while converting this file"});
        }
    }
    // Also reached without starting an instance when no file could be copied.
    reportUnstagedBefore(rtfFiles.size());
    return true;
}

}  // namespace quillmark
