// quillmark-cli convert: the conversion worker with the console as its host.
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <algorithm>
#include <map>

#include "batch/conversion_worker.h"
#include "batch/worker_count.h"
#include "cli/cli_command.h"
#include "cli/console_host.h"
#include "cli/convert_options.h"
#include "cli/folder_import.h"
#include "cli/password_source.h"
#include "cli/run_report.h"
#include "cli/shard.h"
#include "cli/stop_on_signal.h"
#include "cli/worker_processes.h"
#include "office/libreoffice_backend.h"
#include "office/office_finishing.h"
#include "platform/file_info.h"
#include "platform/program_directory.h"
#include "platform/shell_open.h"
#include "settings/output_format.h"
#include "settings/settings_file.h"

namespace quillmark::cli {
namespace {

// A run ended by a signal uses none of these: it returns 128 plus the signal number.
constexpr int kExitConverted = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitUsage = 2;

// Returns the exit status as well as printing, so a caller can report and leave in one statement.
int usageError(const std::string& text) {
    std::fprintf(stderr, "quillmark-cli convert: %s\nTry 'quillmark-cli convert --help'.\n", text.c_str());
    return kExitUsage;
}

// byPath is looked up with the file's path as the import step spelled it; forOthers serves the
// files without an entry there.
struct PasswordSources {
    std::map<std::string, RowPasswords> byPath;
    RowPasswords forOthers;
};

// Reads the password sources the options name; the error text names a file, never a password.
std::string loadPasswords(const ConvertOptions& options, PasswordSources& sources) {
    // The caller owns the ifstream, so the returned pointer is good only while that object lives.
    // Null means the file could not be opened; "-" gives standard input.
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
    // An empty text means success, including when neither option was given.
    return {};
}

// The prompt runs before the stop handler is installed; Ctrl+C while typing interrupts the read
// (no restart), so the terminal's echo is switched back on before the program ends.
std::optional<RowPasswords> askForPasswords() {
    struct sigaction action {};
    struct sigaction saved {};
    // A handler that does nothing differs from ignoring the signal: an ignored SIGINT would not
    // interrupt the read. The zeroed sa_flags leave out SA_RESTART, so the read is not resumed.
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &saved);
    PasswordLoad load = promptForPasswords();
    // The earlier handling comes back on success and failure alike, before the run installs its
    // own stop handler.
    sigaction(SIGINT, &saved, nullptr);
    if (!load.passwords) std::fprintf(stderr, "quillmark-cli convert: %s\n", load.error.c_str());
    return load.passwords;
}

// The host of a worker process: quiet but for the run's messages, its page progress passed on to
// the program that started it.
class WorkerConsoleHost : public ConsoleHost {
public:
    WorkerConsoleHost(const ConvertSettings& settings, const std::vector<RowPasswords>& passwords,
                      const std::function<void(int, const std::string&)>& pageProgress)
        : ConsoleHost(stderr, Display::Quiet, settings, passwords), pageProgress_(pageProgress) {}
    void showPageProgress(int position, const std::string& text) override { pageProgress_(position, text); }

private:
    // Held by reference, so the function passed to the constructor must outlive this host.
    const std::function<void(int, const std::string&)>& pageProgress_;
};

// The services every conversion of this command uses, in one process or in each worker: the
// office phase through LibreOffice in the run's format, the results opened only when asked.
void setConsoleServices(ConversionServices& services, ConsoleHost& host, OutputFormat format, bool openResult) {
    // The host is captured by reference and must outlive the services, while the format is copied.
    // A false return means LibreOffice did not start; the reason is both shown as a note and
    // handed back through startError.
    services.finishInWord = [&host, format](const std::vector<OfficeJob>& jobs, std::vector<OfficeFileResult>& results,
                                            const ManualResetEvent& stop, std::string& startError) {
        host.note("Saving " + std::to_string(jobs.size()) + " document" + (jobs.size() == 1 ? "" : "s") + " as " +
                  outputExtension(format) + " with LibreOffice...");
        LibreOfficeOptions office;
        office.documentExtension = outputFormatName(format);
        LibreOfficeBackend backend(office);
        bool started = finishInWord(jobs, backend, &results, &stop, &startError);
        if (!started) host.note("LibreOffice could not be started: " + startError);
        return started;
    };
    // Functions that do nothing replace the openers, so the conversion can call them without a
    // check. With openResult set, the services keep the ones they came with.
    if (!openResult) {
        services.shellOpen = [](const std::string&) {};
        services.shellExplore = [](const std::string&) {};
    }
}

// As a run in one process does when asked to open its results: one document opens, several show
// the folder of the first.
void openResults(const std::vector<FileReport>& reports) {
    std::vector<std::string> produced;
    for (const FileReport& report : reports) {
        if (report.result == FileResult::Converted) produced.push_back(report.outputPath);
    }
    // With three converted files out of five, the folder of the first converted one is shown; with
    // none, nothing opens.
    if (produced.size() == 1) {
        shellOpen(produced.front());
    } else if (!produced.empty()) {
        shellExplore(directoryOf(produced.front()));
    }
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

    const std::string settingsFile = options.settingsFile ? *options.settingsFile : settingsFilePath();
    // Only a settings file named by the user has to exist; the default path is passed on without
    // this check.
    if (options.settingsFile && !fileExists(settingsFile)) {
        return usageError("cannot read the settings file '" + settingsFile + "'");
    }
    ConvertSettings settings = applyOptions(loadSettings(settingsFile), options);
    const OutputFormat format = outputFormatFromSetting(settings.outputFormat);

    PasswordSources passwords;
    if (std::string error = loadPasswords(options, passwords); !error.empty()) return usageError(error);

    ImportedFiles imported = importInputs(options.inputs);
    RunReport report;
    if (options.reportFile) {
        // The report replaces its file: never one the run reads, nor a PDF file.
        if (std::string refusal = reportFileRefusal(*options.reportFile, imported.files);
            !refusal.empty()) {
            return usageError("the report file '" + *options.reportFile + "' " + refusal + "; it is not replaced");
        }
        std::string error;
        // Opened before any conversion starts, so a path that cannot be written ends the command
        // at once and not after a long run.
        if (!report.open(*options.reportFile, error)) {
            return usageError("cannot write the report file '" + *options.reportFile + "': " + error);
        }
    }
    // A missing input does not stop the others, but it is counted as skipped below and so makes
    // the exit status 1.
    for (const auto& path : imported.missing) {
        std::fprintf(stderr, "quillmark-cli convert: cannot find '%s'\n", path.c_str());
        report.write(missingInputLine(path));
    }
    for (const auto& path : imported.duplicates) {
        std::fprintf(stderr, "quillmark-cli convert: '%s' is named more than once; it is converted once\n",
                     path.c_str());
    }
    std::vector<std::string> files;
    // shardKeys runs parallel to files, so index i must address the same file in both. Without a
    // share, every file is taken.
    for (std::size_t i = 0; i < imported.files.size(); ++i) {
        if (!options.shard || inShard(imported.shardKeys[i], *options.shard)) files.push_back(imported.files[i]);
    }
    if (files.empty()) {
        // Without a share, files is empty only when imported.files is too, and this branch
        // returns. Past it a share is therefore set, and options.shard can be dereferenced.
        if (imported.files.empty() || imported.missing.size() > 0) {
            std::fprintf(stderr, "quillmark-cli convert: no PDF files to convert\n");
            return kExitSomeFailed;
        }
        // A share with no file in it has nothing to do, which is no failure.
        std::fprintf(stderr, "Share %d of %d holds none of the %d files found; nothing to convert.\n",
                     options.shard->index, options.shard->count, static_cast<int>(imported.files.size()));
        return kExitConverted;
    }
    if (options.shard) {
        std::fprintf(stderr, "Share %d of %d: %d of the %d files found.\n", options.shard->index,
                     options.shard->count, static_cast<int>(files.size()), static_cast<int>(imported.files.size()));
    }
    // Asked only once there is something to convert. The typed passwords replace those of the
    // password file, but entries of the password list still win.
    if (options.askPassword) {
        auto typed = askForPasswords();
        if (!typed) return kExitUsage;
        passwords.forOthers = *typed;
    }

    // One entry per file; row r of the run holds the passwords of entry r - 1.
    std::vector<ConversionEntry> entries;
    std::vector<RowPasswords> rowPasswords;
    for (const auto& file : files) {
        // The size is read before the entry is added, so the first file gets row 1 and the
        // matching rowPasswords index is 0.
        entries.push_back({file, static_cast<int>(entries.size()) + 1});
        auto listed = passwords.byPath.find(file);
        // A listed file takes its whole entry from the list; nothing is filled in from forOthers.
        rowPasswords.push_back(listed != passwords.byPath.end() ? listed->second : passwords.forOthers);
    }

    // Quiet wins over the terminal check. All display goes to stderr, which leaves stdout to the
    // paths of the converted files.
    ConsoleHost::Display display = options.quiet           ? ConsoleHost::Display::Quiet
                                   : isTerminal(stderr)    ? ConsoleHost::Display::Live
                                                           : ConsoleHost::Display::Lines;
    ConsoleHost host(stderr, display, settings, rowPasswords, terminalColumns(stderr));
    ManualResetEvent stopEvent;
    // For formats saved by the office suite the count depends on the entries themselves, otherwise
    // just on how many there are.
    const int jobs = savedByOfficeSuite(format) ? officeRunWorkerCount(options.jobs, entries)
                                                : runWorkerCount(options.jobs, entries.size());

    std::vector<FileReport> reports;
    int stopSignal = 0;
    if (jobs <= 1) {
        ConversionRun run{host, entries, stopEvent, {}, {}, {}};
        run.services.fileStarted = [&](const std::string& path, int pages) { host.fileStarted(path, pages); };
        run.services.fileFinished = [&](const FileReport& finished) { report.write(reportLine(finished)); };
        setConsoleServices(run.services, host, format, options.openResult);
        StopOnSignal stopOnSignal(stopEvent);
        conversionWorker(run);
        // Read inside this block, because the handler object ends with it. It stays 0 when no
        // signal came.
        stopSignal = stopOnSignal.signalNumber();
        reports = std::move(run.reports);
    } else {
        host.note("Converting " + std::to_string(entries.size()) + " files with " + std::to_string(jobs) +
                  " worker processes...");
        int finished = 0;
        WorkerProcessRun run{jobs, entries, stopEvent, {}, {}, {}, {}, {}};
        // This is the body of one worker process. It has a stop event of its own and listens for
        // termination only, since Ctrl+C at a terminal reaches the whole foreground process group
        // and the parent already handles the interrupt.
        run.runWorker = [&](ConversionServices services,
                            const std::function<void(int, const std::string&)>& pageProgress) {
            // The worker's own display stays quiet: the parent shows the run's progress.
            ManualResetEvent workerStop;
            WorkerConsoleHost workerHost(settings, rowPasswords, pageProgress);
            ConversionRun workerRun{workerHost, entries, workerStop, {}, std::move(services), {}};
            // Passing false keeps the workers from opening results; the parent does that once,
            // after all of them are done.
            setConsoleServices(workerRun.services, workerHost, format, false);
            StopOnSignal stopOnSignal(workerStop, StopOnSignal::Signals::TerminateOnly);
            conversionWorker(workerRun);
        };
        run.fileStarted = [&](const ConversionEntry& entry, int pages) {
            host.fileStarted(entry.path, pages);
            // A file that starts does not move the bar, as finished still counts completed files
            // only. Division is on integers: 3 of 8 gives 37.
            host.showFileProgress(finished * 100 / static_cast<int>(entries.size()),
                                  std::to_string(finished) + " of " + std::to_string(entries.size()) + " files done");
        };
        run.pageProgress = [&](const ConversionEntry& entry, int position, const std::string& text) {
            host.showPageProgressOf(entry.path, position, text);
        };
        run.fileFinished = [&](const FileReport& done) {
            // Counted before the progress is shown, so the file just done is included and the last
            // one brings the bar to 100.
            ++finished;
            report.write(reportLine(done));
            host.showFileProgress(finished * 100 / static_cast<int>(entries.size()),
                                  std::to_string(finished) + " of " + std::to_string(entries.size()) + " files done");
        };
        // Its watcher thread starts once the workers are forked.
        StopOnSignal stopOnSignal(stopEvent, StopOnSignal::Signals::InterruptAndTerminate, StopOnSignal::Watch::Later);
        // fork copies only the calling thread, and a lock held by another thread would stay locked
        // in the child. Starting the watcher after the forks avoids that.
        run.workersForked = [&] { stopOnSignal.startWatching(); };
        reports = convertInWorkerProcesses(run);
        stopSignal = stopOnSignal.signalNumber();
        if (options.openResult) openResults(reports);
    }
    host.finishDisplay();
    // A batch system reads the report: a report that lacks lines fails the run.
    const bool reportWritten = report.close();
    if (!reportWritten) {
        std::fprintf(stderr, "quillmark-cli convert: the report file '%s' could not be written completely: %s\n",
                     options.reportFile->c_str(), report.errorText().c_str());
    }

    // What became of each file: every file has exactly one outcome, with its reason.
    int converted = 0;
    int failed = 0;
    int stopped = 0;
    // Missing inputs never became entries and have no FileReport, so they are added up front.
    int skipped = static_cast<int>(imported.missing.size());
    for (const FileReport& fileReport : reports) {
        switch (fileReport.result) {
            case FileResult::Converted: ++converted; break;
            case FileResult::WriterFailed:
            case FileResult::OfficeFailed: ++failed; break;
            case FileResult::Stopped: ++stopped; break;
            // Results not named above count as skipped, so a new FileResult value lands here
            // unless it gets its own case.
            default: ++skipped; break;
        }
    }

    for (const FileReport& fileReport : reports) {
        if (fileReport.result == FileResult::Converted) std::printf("%s\n", fileReport.outputPath.c_str());
    }
    // Flushed before the summary, so the paths come first when stdout and stderr go to the same
    // place.
    std::fflush(stdout);
    // The total covers entries only, not missing inputs. Four entries with one failure, plus one
    // missing path, print "Converted 3 of 4 files; 1 failed, 1 skipped."
    std::fprintf(stderr, "Converted %d of %d file%s", converted, static_cast<int>(entries.size()),
                 entries.size() == 1 ? "" : "s");
    std::fprintf(stderr, "; %d failed, %d skipped", failed, skipped);
    if (stopped > 0) std::fprintf(stderr, ", %d stopped", stopped);
    std::fprintf(stderr, ".\n");
    for (const FileReport& fileReport : reports) {
        if (fileReport.result == FileResult::Converted) continue;
        // The kind and its colon are padded to 8 characters, the length of "skipped:", so that
        // paths line up with the lines printed below.
        std::fprintf(stderr, "  %-8s %s: %s\n", (std::string(fileResultKind(fileReport.result)) + ":").c_str(),
                     fileReport.path.c_str(), fileReport.reason.c_str());
    }
    for (const auto& path : imported.missing) std::fprintf(stderr, "  skipped: %s: not found\n", path.c_str());
    int recognised = 0;
    // Adds up every report, whatever its result, so pages of a file that failed later count as
    // well.
    for (const FileReport& fileReport : reports) recognised += fileReport.pagesRecognised;
    if (recognised > 0) {
        std::fprintf(stderr, "Text recognised on %d scanned page%s.\n", recognised, recognised == 1 ? "" : "s");
    }
    for (const FileReport& fileReport : reports) {
        if (fileReport.recognitionFailedPages.empty()) continue;
        std::string pages;
        // The separator goes before each page but the first, so pages 3 and 7 read "3, 7".
        for (int page : fileReport.recognitionFailedPages) pages += (pages.empty() ? "" : ", ") + std::to_string(page);
        std::fprintf(stderr, "  note:    %s: page%s %s kept as pictures only: %s\n", fileReport.path.c_str(),
                     fileReport.recognitionFailedPages.size() == 1 ? "" : "s", pages.c_str(),
                     fileReport.recognitionProblem.c_str());
    }

    // A signal outranks the counts: SIGINT gives 130 and SIGTERM 143, even if every file was
    // converted by then.
    if (stopSignal != 0) return 128 + stopSignal;
    // Duplicate inputs only produced a warning and do not affect the status.
    return failed == 0 && skipped == 0 && stopped == 0 && reportWritten ? kExitConverted : kExitSomeFailed;
}

}  // namespace quillmark::cli
