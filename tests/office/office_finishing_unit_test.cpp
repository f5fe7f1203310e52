// Office finishing without an office suite: a scripted back end for the file handling, and a
// small stand-in program for the LibreOffice back end's life cycle (start, hang, crash, restart).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "office/libreoffice_backend.h"
#include "office/office_finishing.h"
#include "platform/file_lock.h"
#include "platform/program_directory.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;

// Its opening {\rtf1 is what the first test's "plain text, not RTF" lacks.
const std::string kRtf = "{\\rtf1\\ansi Hello\\par}";

// Converts by copying the RTF text into the produced document, unless told otherwise per file.
class ScriptedBackend : public OfficeBackend {
public:
    // Produced documents go to a folder of their own, so a .doc beside an RTF file can only have
    // been put there by finishInWord or by the test itself.
    explicit ScriptedBackend(const TempDir& dir) : out_(dir.file("backend-out")) { fs::create_directories(out_); }

    bool available() const override { return starts; }
    // Calls done once per file with the index into rtfFiles, which is not the index in the list
    // given to finishInWord: in the first test many.dots.v2.rtf is file 1 here and entry 5 of the
    // report. The stop event is ignored.
    bool convert(const std::vector<std::string>& rtfFiles, const ConversionDone& done, const ManualResetEvent*) override {
        // Recorded before the check of starts, so seen changes on every call, even one that fails.
        seen = rtfFiles;
        if (!starts) return false;
        for (std::size_t i = 0; i < rtfFiles.size(); ++i) {
            OfficeConversion conversion;
            conversion.status = OfficeConversion::Converted;
            std::string name = fs::path(rtfFiles[i]).filename().string();
            if (auto it = statusFor.find(name); it != statusFor.end()) conversion.status = it->second;
            // For any other status producedDoc stays empty. The index in the name keeps files of
            // the same name from different folders apart.
            if (conversion.status == OfficeConversion::Converted) {
                conversion.producedDoc = out_ + "/" + std::to_string(i) + ".doc";
                // The stream is a temporary, closed at the end of this statement, so the document
                // is complete on disk before done is told of it.
                std::ofstream(conversion.producedDoc) << "DOC:" << readFile(rtfFiles[i]);
            }
            done(i, conversion);
        }
        return true;
    }

    bool starts = true;
    std::map<std::string, OfficeConversion::Status> statusFor;  // by RTF file name
    std::vector<std::string> seen;

private:
    std::string out_;
};

TEST(OfficeFinishing, ChecksEachFileAndConvertsTheRestInOrder) {
    TempDir dir;
    // A space in the folder and a leading hyphen in the name; the check of seen below shows that
    // the path reaches the back end unchanged.
    std::string first = dir.write("a folder/-first report.rtf", kRtf);
    dir.write("notes.rtf", "plain text, not RTF");
    // A folder with an RTF name exists but cannot be read as a file, so it must come out as
    // RtfUnreadable and not as RtfMissing.
    fs::create_directories(dir.file("folder.rtf"));
    dir.write("open.rtf", kRtf);
    // The lock is for open.doc, the document about to be written, not for open.rtf. The RTF itself
    // is good, so only the lock keeps it from the back end.
    dir.write(".~lock.open.doc#", "someone,host,...");
    std::string last = dir.write("many.dots.v2.rtf", kRtf);

    // Entries name the source files; only their last extension is replaced.
    std::vector<std::string> produced = {dir.file("a folder/-first report.pdf"), dir.file("missing.pdf"),
                                         dir.file("notes.pdf"), dir.file("folder.pdf"), dir.file("open.pdf"),
                                         dir.file("many.dots.v2.pdf")};
    ScriptedBackend backend(dir);
    std::vector<OfficeFileResult> report;
    ASSERT_TRUE(finishInWord(produced, backend, &report));

    // The four entries that fail a check never reach the back end, and the two good ones keep
    // their order.
    EXPECT_EQ(backend.seen, (std::vector<std::string>{first, last}));
    struct Expected {
        OfficeFileResult::Outcome outcome;
        bool rtfStays;
        bool docExists;
    };
    // One row per entry of produced. rtfStays is false for two reasons: a converted file's RTF is
    // removed, and the missing one was never there.
    const Expected expected[] = {
        {OfficeFileResult::Converted, false, true},     {OfficeFileResult::RtfMissing, false, false},
        {OfficeFileResult::RtfUnreadable, true, false}, {OfficeFileResult::RtfUnreadable, true, false},
        {OfficeFileResult::DocLocked, true, false},     {OfficeFileResult::Converted, false, true},
    };
    ASSERT_EQ(report.size(), produced.size());
    for (std::size_t i = 0; i < report.size(); ++i) {
        SCOPED_TRACE(produced[i]);
        EXPECT_EQ(report[i].rtfPath, replaceExtension(produced[i], ".rtf"));
        EXPECT_EQ(report[i].docPath, replaceExtension(produced[i], ".doc"));
        EXPECT_EQ(report[i].outcome, expected[i].outcome) << report[i].detail;
        EXPECT_EQ(report[i].detail.empty(), expected[i].outcome == OfficeFileResult::Converted);
        // exists is also true for a folder, which is why the row of folder.rtf expects its RTF to
        // stay.
        EXPECT_EQ(fs::exists(report[i].rtfPath), expected[i].rtfStays);
        EXPECT_EQ(fs::is_regular_file(report[i].docPath), expected[i].docExists);
    }
    // The prefix is added only by the scripted back end, so it proves that the document was
    // produced there and is not the renamed RTF file.
    EXPECT_EQ(readFile(report[0].docPath), "DOC:" + kRtf);
}

// Both office suites mark a document they have open: LibreOffice with ".~lock.NAME#", Word with
// "~$NAME", the first one or two characters of a longer name left out.
TEST(OfficeFinishing, LockFilesOfBothOfficeSuitesAreFound) {
    // The Word rows go by the length of the name before the extension: report (6) is kept whole,
    // letters (7) loses one character and becomes ~$etters.odt, document (8) loses two and becomes
    // ~$cument.doc. The last three rows are near misses: a lock for another extension, one for
    // another name, and one without the prefix.
    const struct {
        const char* document;
        const char* lockFile;
        bool locked;
    } cases[] = {
        {"x.docx", ".~lock.x.docx#", true},
        {"x.docx", "~$x.docx", true},
        {"report.rtf", "~$report.rtf", true},
        {"letters.odt", "~$etters.odt", true},
        {"document.doc", "~$cument.doc", true},
        {"x.docx", ".~lock.x.doc#", false},
        {"x.docx", "~$y.docx", false},
        {"x.docx", "x.docx#", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.document) + " beside " + c.lockFile);
        // A fresh folder for each case, because x.docx comes up five times and a lock left by one
        // case would be found by the next.
        TempDir dir;
        dir.write(c.document, "the user's document");
        dir.write(c.lockFile, "someone,host,...");
        std::optional<std::string> lock = officeLockOf(dir.file(c.document));
        EXPECT_EQ(lock.has_value(), c.locked);
        // A failed EXPECT does not end the test, so the optional is tested before it is read. The
        // lock is returned as a bare file name, without its folder.
        if (lock) {
            EXPECT_EQ(*lock, c.lockFile);
        }
    }
}

TEST(OfficeFinishing, KeepsTheOlderDocumentUntilANewOneExists) {
    struct Case {
        OfficeConversion::Status status;
        OfficeFileResult::Outcome outcome;
    };
    const Case cases[] = {
        {OfficeConversion::Converted, OfficeFileResult::Converted},
        {OfficeConversion::Failed, OfficeFileResult::ConversionFailed},
        {OfficeConversion::TimedOut, OfficeFileResult::TimedOut},
        {OfficeConversion::NotProcessed, OfficeFileResult::NotProcessed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(officeOutcomeText(c.outcome));
        TempDir dir;
        std::string rtf = dir.write("report.rtf", kRtf);
        std::string doc = dir.write("report.doc", "the user's older document");
        ScriptedBackend backend(dir);
        backend.statusFor["report.rtf"] = c.status;
        std::vector<OfficeFileResult> report;
        // The result is true for all four statuses: it tells whether the office ran, while the
        // fate of a file is told by the report alone. The entry is the RTF path itself, which
        // changing the extension to .rtf leaves as it is.
        EXPECT_TRUE(finishInWord({rtf}, backend, &report));
        ASSERT_EQ(report.size(), 1u);
        EXPECT_EQ(report[0].outcome, c.outcome);
        bool converted = c.status == OfficeConversion::Converted;
        // The older document is replaced and the RTF removed together or not at all, so after a
        // failure the user still has both.
        EXPECT_EQ(readFile(doc), converted ? "DOC:" + kRtf : "the user's older document");
        EXPECT_EQ(fs::exists(rtf), !converted);
    }
}

TEST(OfficeFinishing, ADocumentThatCannotBePutInPlaceKeepsItsRtf) {
    TempDir dir;
    std::string blocked = dir.write("blocked.rtf", kRtf);
    // With a folder inside it, blocked.doc can neither be overwritten by renaming a file onto it
    // nor be deleted by a plain remove. The check of "inside" below shows that nothing was cleared
    // away to make room.
    fs::create_directories(dir.file("blocked.doc/inside"));  // a folder where the document would go
    std::string fine = dir.write("fine.rtf", kRtf);
    ScriptedBackend backend(dir);
    std::vector<OfficeFileResult> report;
    // The conversion of both files succeeds and only putting the first document in place fails, so
    // the run as a whole still counts as done.
    ASSERT_TRUE(finishInWord({blocked, fine}, backend, &report));
    EXPECT_EQ(report[0].outcome, OfficeFileResult::DocNotWritten);
    EXPECT_NE(report[0].detail.find("blocked.doc"), std::string::npos) << report[0].detail;
    EXPECT_TRUE(fs::exists(blocked));
    EXPECT_TRUE(fs::is_directory(dir.file("blocked.doc/inside")));
    // A failure to place one document does not keep the next from being placed.
    EXPECT_EQ(report[1].outcome, OfficeFileResult::Converted);
    EXPECT_FALSE(fs::exists(fine));
}

TEST(OfficeFinishing, AnOfficeThatDoesNotStartChangesNothing) {
    TempDir dir;
    std::string rtf = dir.write("report.rtf", kRtf);
    std::string doc = dir.write("report.doc", "older");
    ScriptedBackend backend(dir);
    backend.starts = false;
    std::vector<OfficeFileResult> report;
    // With starts false, convert returns without calling done, so the NotProcessed of the first
    // entry has to come from finishInWord. The second entry is found missing by the file check,
    // whether or not the office starts.
    EXPECT_FALSE(finishInWord({rtf, dir.file("gone.rtf")}, backend, &report));
    EXPECT_EQ(readFile(rtf), kRtf);
    EXPECT_EQ(readFile(doc), "older");
    EXPECT_EQ(report[0].outcome, OfficeFileResult::NotProcessed);
    EXPECT_EQ(report[1].outcome, OfficeFileResult::RtfMissing);

    // With nothing to convert the suite is not started; the answer is whether it is there.
    EXPECT_FALSE(finishInWord({dir.file("gone.rtf")}, backend));
    backend.starts = true;
    // A marker that convert would overwrite in its first line; finding it unchanged proves that
    // convert was not called.
    backend.seen = {"untouched"};
    EXPECT_TRUE(finishInWord({dir.file("gone.rtf")}, backend));
    EXPECT_EQ(backend.seen, std::vector<std::string>{"untouched"});
}

// Sets an environment variable for one scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        // The value is copied into a string because the pointer from getenv may no longer hold
        // once setenv changes the variable.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    // A variable that was set to an empty value gets that value back; one that was not set at all
    // is removed again. This also runs when a failed ASSERT leaves the test early.
    ~ScopedEnvironment() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(LibreOfficeBackend, AnOfficeMissingFromPathChangesNothing) {
    TempDir dir;
    std::string rtf = dir.write("report.rtf", kRtf);
    fs::create_directories(dir.file("empty bin"));
    // No program is set in the options, so the back end has to look in PATH, which now holds one
    // existing but empty folder. Declared after dir, it restores PATH before dir is destroyed.
    ScopedEnvironment path("PATH", dir.file("empty bin"));
    LibreOfficeOptions options;
    options.cacheDirectory = dir.file("cache");
    LibreOfficeBackend backend(options);
    EXPECT_FALSE(backend.available());
    std::vector<OfficeFileResult> report;
    EXPECT_FALSE(finishInWord({rtf}, backend, &report));
    EXPECT_EQ(readFile(rtf), kRtf);
    EXPECT_FALSE(fs::exists(dir.file("report.doc")));
    EXPECT_EQ(report[0].outcome, OfficeFileResult::NotProcessed);
}

// A stand-in for the office program that follows the back end's working-folder protocol: it
// "converts" by copying, and hangs, crashes or fails on files whose text says so.
const char* kStandIn = R"SH(#!/bin/sh
for a in "$@"; do
  case "$a" in
    -env:UserInstallation=file://*) profile="${a#-env:UserInstallation=file://}" ;;
    --terminate_after_init) init=1 ;;
  esac
done
if [ -n "$init" ]; then
  mkdir -p "$profile/user/basic"
  printf '<library:libraries>\n</library:libraries>\n' > "$profile/user/basic/script.xlc"
  exit 0
fi
job="${QUILLMARK_OFFICE_JOB#file://}"
[ -n "$NEVER_READY" ] && exit 0
echo ready >> "$job/status.txt"
while read name kind; do
  case "$(cat "$job/in/$name.rtf")" in
    *HANG*) sleep 600 & echo $! >> "$job/../helpers"; wait ;;
    *SLOW*) sleep 2; cp "$job/in/$name.rtf" "$job/out/$name.$kind"; echo "$name ok" >> "$job/status.txt" ;;
    *CRASH*) exit 3 ;;
    *BROKEN*) echo "$name error the file could not be read" >> "$job/status.txt" ;;
    *) cp "$job/in/$name.rtf" "$job/out/$name.$kind"; echo "$name ok" >> "$job/status.txt" ;;
  esac
done < "$job/list.txt"
echo end >> "$job/status.txt"
)SH";

// Takes a process as gone when its stat text is empty or its state is Z, a process that has ended
// but has not been reaped by its parent. The state letter is looked for after the last ')', since
// the program name before it may hold spaces and brackets itself. In "123 (sleep) Z 1" the bracket
// is at 10 and the state at 12.
bool processGone(const std::string& pid) {
    std::string stat = readFile("/proc/" + pid + "/stat");
    size_t close = stat.rfind(')');
    return stat.empty() || (close != std::string::npos && stat.size() > close + 2 && stat[close + 2] == 'Z');
}

TEST(LibreOfficeBackend, EndsAHungOrCrashedOfficeAndGoesOnWithTheRest) {
    TempDir dir;
    std::string program = dir.write("bin/office", kStandIn);
    // The script is started as a program, so it needs the execute permission.
    chmod(program.c_str(), 0755);
    LibreOfficeOptions options;
    options.program = program;
    options.cacheDirectory = dir.file("cache");
    options.fileTimeout = std::chrono::milliseconds(500);
    LibreOfficeBackend backend(options);

    std::vector<std::string> texts = {"{\\rtf1 one}", "{\\rtf1 HANG}", "{\\rtf1 two}", "{\\rtf1 CRASH}",
                                      "{\\rtf1 BROKEN}", "{\\rtf1 three}"};
    std::vector<std::string> files;
    for (std::size_t i = 0; i < texts.size(); ++i) files.push_back(dir.write("f" + std::to_string(i) + ".rtf", texts[i]));
    std::vector<OfficeFileResult> report;
    ASSERT_TRUE(finishInWord(files, backend, &report));

    const OfficeFileResult::Outcome expected[] = {
        OfficeFileResult::Converted,        OfficeFileResult::TimedOut,         OfficeFileResult::Converted,
        OfficeFileResult::ConversionFailed, OfficeFileResult::ConversionFailed, OfficeFileResult::Converted};
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(report[i].outcome, expected[i]) << report[i].detail;
        bool converted = expected[i] == OfficeFileResult::Converted;
        EXPECT_EQ(fs::exists(files[i]), !converted);
        if (converted) {
            EXPECT_EQ(readFile(report[i].docPath), texts[i]);
        }
    }
    EXPECT_EQ(report[4].detail, "the file could not be read");

    std::string helper = readFile(dir.file("cache/helpers"));
    ASSERT_FALSE(helper.empty()) << "the stand-in never hung";
    // Drops the newline written by echo. With it the /proc path would not exist, and processGone
    // would answer true for a process still running.
    helper.pop_back();
    EXPECT_TRUE(processGone(helper)) << "a process of the hung office is still running";
    EXPECT_FALSE(fs::exists(dir.file("cache/office-profile-work"))) << "the working folder stays behind";
    // The profile stays after the run, while the working folder is removed.
    EXPECT_TRUE(fs::exists(dir.file("cache/office-profile/user/basic/QuillmarkOffice/Finish.xba")));
}

// A file takes the time every file gets and more by the size of its RTF file: the same slow
// conversion of a small file is given up, of a large one waited for.
TEST(LibreOfficeBackend, ALargeFileIsGivenTimeByItsSize) {
    TempDir dir;
    std::string program = dir.write("bin/office", kStandIn);
    chmod(program.c_str(), 0755);
    LibreOfficeOptions options;
    options.program = program;
    options.cacheDirectory = dir.file("cache");
    options.fileTimeout = std::chrono::milliseconds(500);
    options.fileTimeoutPerMegabyte = std::chrono::seconds(20);
    LibreOfficeBackend backend(options);
    const std::vector<std::string> files = {dir.write("small.rtf", "{\\rtf1 SLOW}"),
                                            dir.write("large.rtf", "{\\rtf1 SLOW " + std::string(1 << 20, 'x') + "}")};
    std::vector<OfficeFileResult> report;
    ASSERT_TRUE(finishInWord(files, backend, &report));
    EXPECT_EQ(report[0].outcome, OfficeFileResult::TimedOut) << report[0].detail;
    EXPECT_EQ(report[1].outcome, OfficeFileResult::Converted) << report[1].detail;
}

TEST(LibreOfficeBackend, AnOfficeThatNeverGetsReadyCountsAsNotStarting) {
    TempDir dir;
    std::string program = dir.write("bin/office", kStandIn);
    chmod(program.c_str(), 0755);
    std::string rtf = dir.write("report.rtf", kRtf);
    ScopedEnvironment neverReady("NEVER_READY", "1");
    LibreOfficeOptions options;
    options.program = program;
    options.cacheDirectory = dir.file("cache");
    LibreOfficeBackend backend(options);
    // Unlike a crash on a file, which is reported for that file, an office that never says it is
    // ready makes the whole run fail and leaves the RTF alone.
    EXPECT_FALSE(finishInWord({rtf}, backend));
    EXPECT_EQ(readFile(rtf), kRtf);
    EXPECT_FALSE(fs::exists(dir.file("report.doc")));
}

TEST(LibreOfficeBackend, ARunGoingOnElsewhereKeepsItsProfile) {
    TempDir dir;
    std::string program = dir.write("bin/office", kStandIn);
    chmod(program.c_str(), 0755);
    std::string rtf = dir.write("report.rtf", kRtf);
    LibreOfficeOptions options;
    options.program = program;
    options.cacheDirectory = dir.file("cache");
    fs::create_directories(dir.file("cache"));
    FileLock otherRun;
    // The lock is held by this same process, and the back end still has to find it taken and move
    // on to a second profile.
    ASSERT_TRUE(otherRun.tryLock(dir.file("cache/office-profile.lock")));
    LibreOfficeBackend backend(options);
    std::vector<OfficeFileResult> report;
    ASSERT_TRUE(finishInWord({rtf}, backend, &report));
    EXPECT_EQ(report[0].outcome, OfficeFileResult::Converted) << report[0].detail;
    EXPECT_EQ(backend.lastProfileDirectory(), dir.file("cache/office-profile-2"));

    otherRun.release();
    // A new file is needed because the first run removed report.rtf. The same back end object
    // returns to the first profile, so the profile is chosen for each run and not when the object
    // is made.
    dir.write("again.rtf", kRtf);
    ASSERT_TRUE(finishInWord({dir.file("again.rtf")}, backend));
    EXPECT_EQ(backend.lastProfileDirectory(), dir.file("cache/office-profile"));
}

TEST(LibreOfficeBackend, FileUrlsArePlainAscii) {
    // A bare # would begin the fragment of the URL and a bare % an escape, so they become %23 and
    // %25; the slashes stay.
    EXPECT_EQ(fileUrlForPath("/home/a b/x#1%.rtf"), "file:///home/a%20b/x%231%25.rtf");
    // Characters outside ASCII are escaped byte by byte: the two UTF-8 bytes C3 A9 become %C3%A9.
    EXPECT_EQ(fileUrlForPath("/d/\xC3\xA9t\xC3\xA9"), "file:///d/%C3%A9t%C3%A9");
}

}  // namespace
}  // namespace quillmark
