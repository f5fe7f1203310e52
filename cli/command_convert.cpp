// quillmark-cli convert: the conversion worker with the console as its host.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <atomic>
#include <thread>

#include "batch/conversion_worker.h"
#include "cli/cli_command.h"
#include "cli/console_host.h"
#include "cli/convert_options.h"
#include "cli/folder_import.h"
#include "cli/password_source.h"
#include "output/libreoffice_backend.h"
#include "output/office_finishing.h"
#include "platform/file_info.h"
#include "platform/program_directory.h"

namespace quillmark::cli {
namespace {

constexpr int kExitConverted = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitUsage = 2;

int usageError(const std::string& text) {
    std::fprintf(stderr, "quillmark-cli convert: %s\nTry 'quillmark-cli convert --help'.\n", text.c_str());
    return kExitUsage;
}

// Ctrl+C and SIGTERM become a stop request, which ends the page loop, the companion writer and the
// office phase at once. The handler only writes the signal number into a pipe (all it may do
// safely); a watcher thread sets the stop event. The handler is installed for one signal only: a
// second Ctrl+C ends the program at once (the office instance's watchdog ends the suite then, and
// the next run removes the working files left).
class StopOnSignal {
public:
    explicit StopOnSignal(ManualResetEvent& stopEvent) : stopEvent_(stopEvent) {
        if (pipe2(pipe_, O_CLOEXEC) != 0) return;
        writeEnd_ = pipe_[1];
        struct sigaction action {};
        action.sa_handler = &StopOnSignal::onSignal;
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &savedInt_);
        sigaction(SIGTERM, &action, &savedTerm_);
        watcher_ = std::thread([this] { watch(); });
    }

    ~StopOnSignal() {
        if (!watcher_.joinable()) return;
        sigaction(SIGINT, &savedInt_, nullptr);
        sigaction(SIGTERM, &savedTerm_, nullptr);
        char done = 0;
        (void)!write(pipe_[1], &done, 1);
        watcher_.join();
        writeEnd_ = -1;
        close(pipe_[0]);
        close(pipe_[1]);
    }

    // The signal that asked for the stop, 0 when none came.
    int signalNumber() const { return received_; }

private:
    static void onSignal(int signalNumber) {
        char byte = static_cast<char>(signalNumber);
        if (writeEnd_ >= 0) (void)!write(writeEnd_, &byte, 1);
    }

    void watch() {
        char byte = 0;
        while (read(pipe_[0], &byte, 1) == 1) {
            if (byte == 0) return;
            if (received_ == 0) {
                received_ = byte;
                stopEvent_.set();
                const std::string text = byte == SIGINT ? "\nStopping; nothing half-made is kept (Ctrl+C again ends at once)...\n"
                                                        : "\nStopping; nothing half-made is kept...\n";
                (void)!write(STDERR_FILENO, text.data(), text.size());
            }
        }
    }

    ManualResetEvent& stopEvent_;
    int pipe_[2] = {-1, -1};
    static inline volatile sig_atomic_t writeEnd_ = -1;
    std::atomic<int> received_{0};
    struct sigaction savedInt_ {};
    struct sigaction savedTerm_ {};
    std::thread watcher_;
};

struct PasswordSources {
    std::map<std::string, RowPasswords> byPath;
    RowPasswords forOthers;
};

// Reads the password sources the options name; the error text names a file, never a password.
std::string loadPasswords(const ConvertOptions& options, PasswordSources& sources) {
    auto openInput = [](const std::string& name, std::ifstream& file) -> std::istream* {
        if (name == "-") return &std::cin;
        file.open(name);
        return file ? &file : nullptr;
    };
    if (options.passwordList) {
        std::ifstream file;
        std::istream* in = openInput(*options.passwordList, file);
        if (!in) return "cannot read the password list '" + *options.passwordList + "'";
        PasswordListLoad load = readPasswordList(*in);
        if (!load.error.empty()) return load.error + " ('" + *options.passwordList + "')";
        sources.byPath = std::move(load.byPath);
    }
    if (options.passwordFile) {
        std::ifstream file;
        std::istream* in = openInput(*options.passwordFile, file);
        if (!in) return "cannot read the password file '" + *options.passwordFile + "'";
        PasswordLoad load = readPasswordFile(*in);
        if (!load.passwords) return load.error + " ('" + *options.passwordFile + "')";
        sources.forOthers = *load.passwords;
    }
    return {};
}

// The prompt runs before the stop handler is installed; Ctrl+C while typing interrupts the read
// (no restart), so the terminal's echo is switched back on before the program ends.
std::optional<RowPasswords> askForPasswords() {
    struct sigaction action {};
    struct sigaction saved {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &saved);
    PasswordLoad load = promptForPasswords();
    sigaction(SIGINT, &saved, nullptr);
    if (!load.passwords) std::fprintf(stderr, "quillmark-cli convert: %s\n", load.error.c_str());
    return load.passwords;
}

}  // namespace

int runConvert(const std::vector<std::string>& arguments) {
    ParsedOptions parsed = parseConvertOptions(arguments);
    if (!parsed.error.empty()) return usageError(parsed.error);
    const ConvertOptions& options = parsed.options;
    if (options.help) {
        std::fputs(convertHelpText().c_str(), stdout);
        return kExitConverted;
    }

    std::string settingsFile = options.settingsFile.value_or(settingsFilePath());
    if (options.settingsFile && !fileExists(settingsFile)) {
        return usageError("cannot read the settings file '" + settingsFile + "'");
    }
    ConvertSettings settings = applyOverrides(loadSettings(settingsFile), options.overrides);

    PasswordSources passwords;
    if (std::string error = loadPasswords(options, passwords); !error.empty()) return usageError(error);

    ImportedFiles imported = importInputs(options.inputs);
    for (const auto& path : imported.missing) {
        std::fprintf(stderr, "quillmark-cli convert: cannot find '%s'\n", path.c_str());
    }
    for (const auto& path : imported.duplicates) {
        std::fprintf(stderr, "quillmark-cli convert: '%s' is named more than once; it is converted once\n",
                     path.c_str());
    }
    if (imported.files.empty()) {
        std::fprintf(stderr, "quillmark-cli convert: no PDF files to convert\n");
        return kExitSomeFailed;
    }
    if (options.askPassword) {
        auto typed = askForPasswords();
        if (!typed) return kExitUsage;
        passwords.forOthers = *typed;
    }

    // One entry per file; row r of the run holds the passwords of entry r - 1.
    std::vector<ConversionEntry> entries;
    std::vector<RowPasswords> rowPasswords;
    for (const auto& file : imported.files) {
        entries.push_back({file, static_cast<int>(entries.size()) + 1});
        auto listed = passwords.byPath.find(file);
        rowPasswords.push_back(listed != passwords.byPath.end() ? listed->second : passwords.forOthers);
    }

    ConsoleHost::Display display = options.quiet           ? ConsoleHost::Display::Quiet
                                   : isTerminal(stderr)    ? ConsoleHost::Display::Live
                                                           : ConsoleHost::Display::Lines;
    ConsoleHost host(stderr, display, settings, std::move(rowPasswords), terminalColumns(stderr));
    ManualResetEvent stopEvent;

    ConversionRun run{host, entries, stopEvent, {}, {}, {}};
    run.services.fileStarted = [&](const std::string& path, int pages) { host.fileStarted(path, pages); };
    run.services.rtfIsOutput = options.rtfOnly;
    run.services.finishInWord = [&](const std::vector<OfficeJob>& jobs, std::vector<OfficeFileResult>& results,
                                    const ManualResetEvent& stop, std::string& startError) {
        host.note("Saving " + std::to_string(jobs.size()) + " document" + (jobs.size() == 1 ? "" : "s") +
                  " as .doc with LibreOffice...");
        LibreOfficeBackend backend;
        bool started = finishInWord(jobs, backend, &results, &stop, &startError);
        if (!started) host.note("LibreOffice could not be started: " + startError);
        return started;
    };
    if (!options.openResult) {
        run.services.shellOpen = [](const std::string&) {};
        run.services.shellExplore = [](const std::string&) {};
    }

    int stopSignal = 0;
    {
        StopOnSignal stopOnSignal(stopEvent);
        conversionWorker(run);
        stopSignal = stopOnSignal.signalNumber();
    }
    host.finishDisplay();

    // What became of each file: every file has exactly one outcome, with its reason.
    int converted = 0;
    int failed = 0;
    int stopped = 0;
    int skipped = static_cast<int>(imported.missing.size());
    for (const FileReport& report : run.reports) {
        switch (report.result) {
            case FileResult::Converted: ++converted; break;
            case FileResult::WriterFailed:
            case FileResult::OfficeFailed: ++failed; break;
            case FileResult::Stopped: ++stopped; break;
            default: ++skipped; break;
        }
    }

    for (const FileReport& report : run.reports) {
        if (report.result == FileResult::Converted) std::printf("%s\n", report.outputPath.c_str());
    }
    std::fflush(stdout);
    std::fprintf(stderr, "Converted %d of %d file%s", converted, static_cast<int>(entries.size()),
                 entries.size() == 1 ? "" : "s");
    std::fprintf(stderr, "; %d failed, %d skipped", failed, skipped);
    if (stopped > 0) std::fprintf(stderr, ", %d stopped", stopped);
    std::fprintf(stderr, ".\n");
    for (const FileReport& report : run.reports) {
        if (report.result == FileResult::Converted) continue;
        std::fprintf(stderr, "  %-8s %s: %s\n", (std::string(fileResultKind(report.result)) + ":").c_str(),
                     report.path.c_str(), report.reason.c_str());
    }
    for (const auto& path : imported.missing) std::fprintf(stderr, "  skipped: %s: not found\n", path.c_str());

    if (stopSignal != 0) return 128 + stopSignal;
    return failed == 0 && skipped == 0 && stopped == 0 ? kExitConverted : kExitSomeFailed;
}

}  // namespace quillmark::cli
