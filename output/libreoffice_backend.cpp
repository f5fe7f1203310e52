/*
 * Converts RTF files by running a headless LibreOffice in a private, locked profile and following
 * a text file that a Basic macro writes. The backend takes a slot, prepares the working folder and
 * then the profile, copies the inputs under numbered names and starts instances while files are
 * pending. An instance reads the pending names from list.txt and answers in status.txt in the same
 * order, so the front of the pending list is the file being worked on. When an instance hangs or
 * ends early, that file is given up and a new instance takes the rest.
 */
#include "output/libreoffice_backend.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "platform/file_lock.h"
#include "platform/process_runner.h"
#include "platform/user_directories.h"

namespace quillmark {
namespace fs = std::filesystem;

namespace {

// The Basic library installed into the private profile. It reads the numbered names listed in
// "list.txt" of the working folder named by QUILLMARK_OFFICE_JOB (a file URL), converts each
// "in/<name>.rtf" to "out/<name>.doc" and appends one line per file to "status.txt": "ready" once
// running, then "<name> ok" or "<name> error <text>", and "end". The caller watches that file to
// follow the run and to notice a hung instance.
constexpr const char* kLibraryName = "QuillmarkOffice";
// The URL reads library, module, Sub: it must agree with kLibraryName, with the module name Finish
// in the files written below and with Sub Run.
constexpr const char* kMacroUrl = "macro:///QuillmarkOffice.Finish.Run";
// The macro text below repeats this name as a literal in its Environ call, so a change has to be
// made in both places.
constexpr const char* kJobVariable = "QUILLMARK_OFFICE_JOB";

// FinishOne turns an error into an "error ..." text instead of letting it end Run, so one bad file
// does not keep the loop from the next. Report opens and closes status.txt for each line, which
// lets the caller see a verdict while the instance is still running. The final terminate makes the
// process exit, and the caller waits for that exit.
constexpr const char* kFinishModule = R"(Option Explicit

Sub Run
  Dim job As String, entry As String, listFile As Integer
  job = Environ("QUILLMARK_OFFICE_JOB")
  If job = "" Then Exit Sub
  Report(job, "ready")
  listFile = FreeFile
  Open job & "/list.txt" For Input As #listFile
  Do While Not EOF(listFile)
    Line Input #listFile, entry
    If entry <> "" Then
      Report(job, entry & " " & FinishOne(job & "/in/" & entry & ".rtf", job & "/out/" & entry & ".doc"))
    End If
  Loop
  Close #listFile
  Report(job, "end")
  StarDesktop.terminate()
End Sub

Sub Report(job As String, text As String)
  Dim f As Integer
  f = FreeFile
  Open job & "/status.txt" For Append As #f
  Print #f, text
  Close #f
End Sub

' Opens one RTF file, blanks its Title and Author and stores it as a Word 97-2003 document.
Function FinishOne(source As String, target As String) As String
  Dim doc As Object, properties As Object
  Dim loadArgs(4) As New com.sun.star.beans.PropertyValue
  Dim storeArgs(1) As New com.sun.star.beans.PropertyValue
  On Error GoTo failed
  loadArgs(0).Name = "Hidden" : loadArgs(0).Value = True
  loadArgs(1).Name = "ReadOnly" : loadArgs(1).Value = True
  loadArgs(2).Name = "FilterName" : loadArgs(2).Value = "Rich Text Format"
  loadArgs(3).Name = "MacroExecutionMode" : loadArgs(3).Value = 0
  loadArgs(4).Name = "UpdateDocMode" : loadArgs(4).Value = 0
  doc = StarDesktop.loadComponentFromURL(source, "_blank", 0, loadArgs())
  If IsNull(doc) Then
    FinishOne = "error the file could not be read"
    Exit Function
  End If
  properties = doc.getDocumentProperties()
  properties.Title = ""
  properties.Author = ""
  storeArgs(0).Name = "FilterName" : storeArgs(0).Value = "MS Word 97"
  storeArgs(1).Name = "Overwrite" : storeArgs(1).Value = True
  doc.storeToURL(target, storeArgs())
  doc.close(True)
  FinishOne = "ok"
  Exit Function
failed:
  FinishOne = "error " & Error$
  On Error Resume Next
  If Not IsNull(doc) Then doc.close(True)
End Function
)";

// The element name Finish stands for the file Finish.xba beside this index and for the script:name
// inside it; the three must stay equal.
constexpr const char* kLibraryIndex = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE library:library PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "library.dtd">
<library:library xmlns:library="http://openoffice.org/2000/library" library:name="QuillmarkOffice" library:readonly="false" library:passwordprotected="false">
 <library:element library:name="Finish"/>
</library:library>
)";

// At most this many runs can share one cache directory at the same time; a further one finds no
// slot and convert returns false.
constexpr int kProfileSlots = 16;

// The macro is stored as text inside an XML element, and Basic is full of such characters: entry
// <> "" becomes entry &lt;&gt; &quot;&quot;.
std::string xmlEscaped(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

bool writeWholeFile(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // Closing flushes the buffer, so the stream is tested only afterwards; a full disk may show up
    // no earlier than here.
    out.close();
    return static_cast<bool>(out);
}

// A missing or unreadable file gives an empty string. The polling loop counts on that, since
// status.txt does not exist until the macro writes its first line.
std::string readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Links are followed, so a link to a program counts. One execute bit for owner, group or others is
// enough.
bool isExecutableFile(const fs::path& path) {
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    if (error || !fs::is_regular_file(status)) return false;
    return (status.permissions() & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) !=
           fs::perms::none;
}

// The program as an absolute path: a name is looked up in the PATH of this moment.
std::optional<std::string> resolveProgram(const std::string& program) {
    if (program.empty()) return std::nullopt;
    // A name with a slash is taken as a path and never looked up in PATH, as a shell would do it.
    if (program.find('/') != std::string::npos) {
        if (!isExecutableFile(program)) return std::nullopt;
        return fs::absolute(program).string();
    }
    const char* searchPath = std::getenv("PATH");
    if (!searchPath) return std::nullopt;
    std::string list = searchPath;
    size_t start = 0;
    for (;;) {
        size_t colon = list.find(':', start);
        std::string folder = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        // Empty entries are skipped: "/usr/bin::/opt/bin" gives two folders to try, and the
        // current directory is not one of them.
        if (!folder.empty()) {
            fs::path candidate = fs::path(folder) / program;
            if (isExecutableFile(candidate)) return fs::absolute(candidate).string();
        }
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return std::nullopt;
}

// Names count from one and are padded to six digits: index 0 becomes "000001" and index 41
// "000042". The same name links the list entry, the copied input, the produced document and the
// status line. Larger numbers simply grow longer, and the buffer holds the 20 digits of a 64-bit
// value.
std::string numberedName(std::size_t index) {
    char name[24];
    std::snprintf(name, sizeof name, "%06zu", index + 1);
    return name;
}

// A private profile and working folder, held for one run.
struct ProfileSlot {
    FileLock lock;
    fs::path profile;
    fs::path work;
};

// A slot whose lock cannot be had is passed over. The lock moves out with the returned slot, so
// the profile and working folder stay reserved while the caller keeps it.
std::optional<ProfileSlot> takeProfileSlot(const fs::path& cache) {
    for (int slot = 1; slot <= kProfileSlots; ++slot) {
        std::string name = slot == 1 ? "office-profile" : "office-profile-" + std::to_string(slot);
        ProfileSlot taken;
        if (!taken.lock.tryLock((cache / (name + ".lock")).string())) continue;
        taken.profile = cache / name;
        taken.work = cache / (name + "-work");
        return taken;
    }
    return std::nullopt;
}

// The work of one convert call on one slot. It keeps references to the options and the slot, so
// both must outlive it. prepareWork and prepareProfile come before stage, and stage before
// runInstance.
class OfficeRun {
public:
    OfficeRun(const LibreOfficeOptions& options, std::string program, ProfileSlot& slot)
        : options_(options), program_(std::move(program)), slot_(slot) {}

    bool prepareProfile();
    bool prepareWork();
    // Copies the RTF file to in/<name>.rtf; the reason on failure.
    std::optional<std::string> stage(std::size_t index, const std::string& rtfFile);
    // Runs one instance over the pending files and reports each file it finished or gave up.
    enum class InstanceEnd { NotReady, Finished, Hung, Stopped };
    InstanceEnd runInstance(std::vector<std::size_t>& pending, const OfficeBackend::ConversionDone& done);

private:
    std::vector<std::string> officeArguments(const std::vector<std::string>& tail) const;
    ProcessOptions processOptions() const;

    const LibreOfficeOptions& options_;
    std::string program_;
    ProfileSlot& slot_;
};

std::vector<std::string> OfficeRun::officeArguments(const std::vector<std::string>& tail) const {
    std::vector<std::string> arguments = {program_,
                                          "-env:UserInstallation=" + fileUrlForPath(slot_.profile.string()),
                                          "--headless",
                                          "--invisible",
                                          "--norestore",
                                          "--nologo",
                                          "--nodefault",
                                          "--nolockcheck"};
    arguments.insert(arguments.end(), tail.begin(), tail.end());
    return arguments;
}

ProcessOptions OfficeRun::processOptions() const {
    ProcessOptions options;
    // The folder is passed as a file URL because the macro appends "/in/..." and "/out/..." to it
    // and hands the result to the suite's load and store calls, which take URLs.
    options.extraEnvironment = {std::string(kJobVariable) + "=" + fileUrlForPath(slot_.work.string())};
    options.outputFile = (slot_.work / "office.log").string();
    options.newProcessGroup = true;
    return options;
}

bool OfficeRun::prepareProfile() {
    std::error_code error;
    fs::path basic = slot_.profile / "user" / "basic";
    fs::path libraries = basic / "script.xlc";
    // Our lock guarantees no instance of ours uses this profile now; a lock file left by an
    // instance that was killed would otherwise stop the start.
    fs::remove(slot_.profile / ".lock", error);
    fs::remove(slot_.profile / "user" / ".lock", error);

    if (!fs::exists(libraries, error)) {
        // A new profile: let the suite create it first, since it rewrites the Basic library list
        // of a profile it creates.
        ChildProcess child;
        // This start loads no document and runs no macro; the suite is only to set up the profile
        // and exit again, within the start timeout.
        if (!child.start(officeArguments({"--terminate_after_init"}), processOptions())) return false;
        if (!child.wait(options_.startTimeout)) {
            child.end();
            return false;
        }
        // An exit alone does not prove that the profile was created, so the library list itself is
        // looked for.
        if (!fs::exists(libraries, error)) return false;
    }

    fs::path library = basic / kLibraryName;
    fs::create_directories(library, error);
    std::string module = std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE script:module PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "module.dtd">
<script:module xmlns:script="http://openoffice.org/2000/script" script:name="Finish" script:language="StarBasic">)") +
                         xmlEscaped(kFinishModule) + "</script:module>\n";
    // Both library files are written before the library is registered below, so the list does not
    // name a library whose files failed to be written.
    if (!writeWholeFile(library / "script.xlb", kLibraryIndex) || !writeWholeFile(library / "Finish.xba", module)) {
        return false;
    }

    std::string list = readWholeFile(libraries);
    std::string entry = std::string("library:name=\"") + kLibraryName + "\"";
    // In a reused profile the entry is already there and the list is left alone; a second entry of
    // the same name would otherwise be added on each run.
    if (list.find(entry) == std::string::npos) {
        size_t end = list.find("</library:libraries>");
        if (end == std::string::npos) return false;
        list.insert(end, std::string(" <library:library ") + entry + " library:link=\"false\"/>\n");
        if (!writeWholeFile(libraries, list)) return false;
    }
    return true;
}

bool OfficeRun::prepareWork() {
    std::error_code error;
    fs::remove_all(slot_.work, error);
    // create_directories returns false for a folder that already exists, so this also fails when
    // remove_all left an old in or out folder behind. Documents of an earlier run therefore cannot
    // pass for new ones.
    return fs::create_directories(slot_.work / "in", error) && fs::create_directories(slot_.work / "out", error);
}

// The suite gets a copy under a plain number, so the original is not opened by it and spaces or
// line breaks in the file's name cannot disturb list.txt or the status lines.
std::optional<std::string> OfficeRun::stage(std::size_t index, const std::string& rtfFile) {
    std::error_code error;
    fs::copy_file(rtfFile, slot_.work / "in" / (numberedName(index) + ".rtf"), error);
    if (error) return "cannot read " + rtfFile + ": " + error.message();
    return std::nullopt;
}

// Runs one instance over the pending files and removes each file from the list as its verdict
// arrives. What is left on return is what the next instance has to do, and its first entry is the
// file this instance was busy with.
OfficeRun::InstanceEnd OfficeRun::runInstance(std::vector<std::size_t>& pending,
                                              const OfficeBackend::ConversionDone& done) {
    std::string list;
    for (std::size_t index : pending) list += numberedName(index) + "\n";
    fs::path statusFile = slot_.work / "status.txt";
    std::error_code error;
    // The macro appends to this file, so one left by the previous instance would be read again
    // from the start, with its old "ready" line.
    fs::remove(statusFile, error);
    if (!writeWholeFile(slot_.work / "list.txt", list)) return InstanceEnd::NotReady;

    ChildProcess child;
    if (!child.start(officeArguments({kMacroUrl}), processOptions())) return InstanceEnd::NotReady;

    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + options_.startTimeout;
    bool ready = false;
    std::size_t consumed = 0;
    for (;;) {
        // The exit is noticed before the status file is read and acted on after it. Lines written
        // just before the process ended are thus still counted.
        std::optional<int> exitCode = child.wait(std::chrono::milliseconds(100));

        std::string status = readWholeFile(statusFile);
        // The whole file is read anew on each poll, and consumed marks the end of the last
        // complete line. A line without its newline yet, such as "000002 o", stays for the next
        // poll instead of being taken as a verdict.
        for (size_t newline; (newline = status.find('\n', consumed)) != std::string::npos; consumed = newline + 1) {
            std::string line = status.substr(consumed, newline - consumed);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line == "ready") {
                ready = true;
                // From here on the limit is per file: it starts again at "ready" and after each
                // verdict, so a long list has no limit as a whole.
                deadline = Clock::now() + options_.fileTimeout;
                continue;
            }
            size_t space = line.find(' ');
            // The closing "end" line has no space and is passed over here; the end of the run is
            // taken from the process exit.
            if (space == std::string::npos || pending.empty()) continue;
            std::size_t index = pending.front();
            // Only a verdict on the front file counts. Verdicts come in list order, so a line with
            // another name is ignored.
            if (line.compare(0, space, numberedName(index)) != 0) continue;
            std::string verdict = line.substr(space + 1);
            OfficeConversion conversion;
            fs::path produced = slot_.work / "out" / (numberedName(index) + ".doc");
            std::uintmax_t size = fs::file_size(produced, error);
            // An "ok" is accepted only together with a document that exists and is not empty;
            // otherwise the file counts as failed.
            if (verdict == "ok" && !error && size > 0) {
                conversion.status = OfficeConversion::Converted;
                conversion.producedDoc = produced.string();
            } else {
                conversion.status = OfficeConversion::Failed;
                // "error " is six characters long: "000003 error bad token" leaves the verdict
                // "error bad token" and the detail "bad token". An "ok" without a usable document
                // gets the fixed text.
                conversion.detail = verdict.rfind("error ", 0) == 0 ? verdict.substr(6) : "no document was written";
            }
            pending.erase(pending.begin());
            // The document must be used or moved during this call, because convert deletes the
            // working folder when it returns.
            done(index, conversion);
            deadline = Clock::now() + options_.fileTimeout;
        }

        if (exitCode) break;
        if (Clock::now() >= deadline) {
            child.end();
            return ready ? InstanceEnd::Hung : InstanceEnd::NotReady;
        }
    }
    // An exit before "ready" means the suite did not come up. An exit after it is a normal end
    // only when no file is left; otherwise the instance ended on the front file.
    if (!ready) return InstanceEnd::NotReady;
    return pending.empty() ? InstanceEnd::Finished : InstanceEnd::Stopped;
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
            // The high half of the byte comes first: a space is 0x20, giving digits[2] and
            // digits[0].
            url += digits[c >> 4];
            url += digits[c & 15];
        }
    }
    return url;
}

LibreOfficeBackend::LibreOfficeBackend(LibreOfficeOptions options) : options_(std::move(options)) {}

bool LibreOfficeBackend::available() const { return resolveProgram(options_.program).has_value(); }

bool LibreOfficeBackend::convert(const std::vector<std::string>& rtfFiles, const ConversionDone& done) {
    std::optional<std::string> program = resolveProgram(options_.program);
    if (!program) return false;
    std::optional<std::string> cache = options_.cacheDirectory;
    if (!cache) cache = userCacheDirectory();
    if (!cache || !makeDirectories(*cache)) return false;

    std::optional<ProfileSlot> slot = takeProfileSlot(*cache);
    if (!slot) return false;
    lastProfileDirectory_ = slot->profile.string();
    OfficeRun run(options_, *program, *slot);

    // Deletes the working folder on every way out. It is declared after slot and so destroyed
    // before it, which means the folder goes while the slot is still held.
    struct WorkCleanup {
        fs::path work;
        ~WorkCleanup() {
            std::error_code ignored;
            fs::remove_all(work, ignored);
        }
    } cleanup{slot->work};
    // The working folder comes first, since the start that creates a new profile already names
    // office.log in that folder as its output file.
    if (!run.prepareWork() || !run.prepareProfile()) return false;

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
    // Reports the files that could not be copied below the given index, each once, because
    // reported only moves forward.
    auto reportUnstagedBefore = [&](std::size_t limit) {
        for (; reported < limit; ++reported) {
            auto it = unstaged.find(reported);
            if (it != unstaged.end()) done(reported, OfficeConversion{OfficeConversion::Failed, {}, it->second});
        }
    };
    // Keeps the calls in list order. If file 1 of 0 to 3 could not be copied, pending is 0, 2, 3;
    // the verdict on 2 first reports 1 as failed, then 2, and sets reported to 3.
    auto inOrder = [&](std::size_t index, const OfficeConversion& conversion) {
        reportUnstagedBefore(index);
        done(index, conversion);
        reported = index + 1;
    };

    bool started = false;
    while (!pending.empty()) {
        OfficeRun::InstanceEnd end = run.runInstance(pending, inOrder);
        if (end == OfficeRun::InstanceEnd::NotReady) {
            // Nothing has been reported yet, not even a file that failed to copy, because those
            // wait for inOrder or the end. That keeps the promise that false means done was never
            // called.
            if (!started) return false;
            // A restart after a failure did not come up: the rest stays unconverted.
            for (std::size_t index : pending) {
                inOrder(index, OfficeConversion{OfficeConversion::NotProcessed, {},
                                                "the office suite could not be started again"});
            }
            pending.clear();
            break;
        }
        // From now on convert returns true, even if a later instance does not start, because
        // results may already have been passed on.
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
