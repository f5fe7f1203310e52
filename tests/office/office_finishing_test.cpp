// Office finishing with the real LibreOffice: the documents are read back through LibreOffice.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "office/libreoffice_backend.h"
#include "office/office_finishing.h"
#include "platform/manual_reset_event.h"
#include "platform/process_runner.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

namespace fs = std::filesystem;
using test::ReadOnlyFolder;
using test::readFile;
using test::TempDir;

// An RTF file whose information block names a title and an author, which the result must not keep.
std::string rtfWithText(const std::string& text) {
    // The text goes in unescaped, so callers must pass none of RTF's own characters, the backslash
    // and the braces. The subject is there to show that finishing removes only the title and the
    // author.
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}"
           "{\\info{\\title Quarterly Figures}{\\author Jane Roe}{\\subject Kept Subject}}"
           "\\f0\\fs24 " + text + "\\par}";
}

// A property that is absent and one that is present but empty both read as an empty string.
struct ReadBack {
    std::string text;
    std::string title;
    std::string author;
    std::string subject;
};

// Returns what stands between the first start tag of that name and its end tag, with inner markup
// left in. The start tag must carry no attributes to be found. The added 2 steps over the angle
// brackets: for "dc:title" the content begins 10 characters after the tag does.
std::string elementText(const std::string& xml, const std::string& name) {
    size_t open = xml.find("<" + name + ">");
    if (open == std::string::npos) return {};
    open += name.size() + 2;
    return xml.substr(open, xml.find("</" + name + ">", open) - open);
}

// Opens each document with LibreOffice (its own profile) and reads its text and properties from
// the flat OpenDocument copy.
std::vector<ReadBack> readBack(const std::vector<std::string>& docs) {
    TempDir out;
    // A profile of its own: a read-back running beside it in another test must not share it.
    std::string profile = out.path() + "/profile";
    // One run converts all the documents and names each copy after its document's stem, so the
    // documents of one call must differ in stem even when their folders differ.
    std::vector<std::string> command = {"soffice", "-env:UserInstallation=" + fileUrlForPath(profile),
                                        "--headless", "--norestore", "--convert-to", "fodt", "--outdir", out.path()};
    command.insert(command.end(), docs.begin(), docs.end());
    ChildProcess office;
    ProcessOptions options;
    options.outputFile = out.file("log");
    options.newProcessGroup = true;
    EXPECT_TRUE(office.start(command, options));
    // A wait that yields no exit code becomes -1, so it fails this check just as an error code
    // does.
    EXPECT_EQ(office.wait(std::chrono::minutes(3)).value_or(-1), 0);
    std::vector<ReadBack> results;
    // A document that could not be read still adds an entry with empty fields, so the results stay
    // one for each document, in the order given, and callers can index them after a failure.
    for (const std::string& doc : docs) {
        std::string xml = readFile(out.file(fs::path(doc).stem().string() + ".fodt"));
        EXPECT_FALSE(xml.empty()) << doc << " could not be opened: " << readFile(out.file("log"));
        ReadBack back;
        back.text = elementText(xml, "office:body");
        back.title = elementText(xml, "dc:title");
        // Joins both creator fields, so the author is empty only when neither the first writer nor
        // the last one is named.
        back.author = elementText(xml, "meta:initial-creator") + elementText(xml, "dc:creator");
        back.subject = elementText(xml, "dc:subject");
        results.push_back(back);
    }
    return results;
}

// Processes started with the profile: there must be none after the phase. The profile argument is
// compared whole: "office-profile" must not match the "office-profile-2" of a run beside this one.
std::vector<std::string> processesUsing(const std::string& profile) {
    // This must be spelled exactly as in the command line of the office process; any difference
    // would leave the list empty while the process still runs.
    const std::string argument = "-env:UserInstallation=" + fileUrlForPath(profile);
    std::vector<std::string> found;
    std::error_code error;
    // With the error code passed in, a /proc that cannot be opened gives an empty loop instead of
    // an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        std::string cmdline = readFile(entry.path().string() + "/cmdline");
        std::string stat = readFile(entry.path().string() + "/stat");
        // The stat line reads like "123 (name) S 1", and the name may itself hold spaces or
        // parentheses. The last closing parenthesis therefore marks its end, and the state letter
        // stands two characters further on.
        size_t close = stat.rfind(')');
        bool zombie = close != std::string::npos && stat.size() > close + 2 && stat[close + 2] == 'Z';
        std::vector<std::string> arguments;
        // Arguments in cmdline are separated by NUL bytes. A last argument without one ends at the
        // end of the data, and moving past each NUL ends the loop without adding an empty argument
        // after the last.
        for (size_t start = 0; start < cmdline.size();) {
            size_t end = cmdline.find('\0', start);
            if (end == std::string::npos) end = cmdline.size();
            arguments.push_back(cmdline.substr(start, end - start));
            start = end + 1;
        }
        bool uses = std::find(arguments.begin(), arguments.end(), argument) != arguments.end();
        // A zombie has already ended and only waits for its parent to collect it, so it does not
        // count as running.
        if (!zombie && uses) found.push_back(entry.path().filename().string());
    }
    return found;
}

// Members are built in the order they are declared and destroyed in reverse. The cache folder must
// stay above the backend, whose options take its path, and it then also outlives the backend.
class OfficeFinishingWithLibreOffice : public ::testing::Test {
protected:
    void SetUp() override {
        if (!backend.available()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    }

    // Call this after a finishing run, since it asks the backend for the profile directory used
    // last. The read-back does not disturb it, having a profile of its own.
    void expectNoOfficeLeft() {
        EXPECT_TRUE(processesUsing(backend.lastProfileDirectory()).empty()) << "an office process is still running";
    }

    // A private cache folder: the profile slot checked for leftover processes afterwards is
    // then not taken by a test running beside this one.
    static LibreOfficeOptions privateCache(const TempDir& cache) {
        LibreOfficeOptions options;
        options.cacheDirectory = cache.path();
        return options;
    }

    TempDir dir;
    TempDir cache;
    LibreOfficeBackend backend{privateCache(cache)};
};

TEST_F(OfficeFinishingWithLibreOffice, TwoRtfFilesBecomeDocumentsWithoutTitleOrAuthor) {
    // The names hold a space, a leading dash, an apostrophe and double quotes, which a shell or an
    // option parser could misread if the paths were not passed on intact.
    std::vector<std::string> produced = {dir.write("in a folder/report.rtf", rtfWithText("Alpha quarterly figures")),
                                         dir.write("in a folder/-it's \"odd\".rtf", rtfWithText("Beta yearly summary"))};
    std::vector<OfficeFileResult> report;
    ASSERT_TRUE(finishInWord(produced, backend, &report));
    expectNoOfficeLeft();

    std::vector<std::string> docs;
    for (const OfficeFileResult& result : report) {
        EXPECT_EQ(result.outcome, OfficeFileResult::Converted) << result.detail;
        EXPECT_FALSE(fs::exists(result.rtfPath));
        docs.push_back(result.docPath);
    }
    // Results come in the order of the input, and each document lies beside its RTF file with only
    // the extension changed.
    EXPECT_EQ(docs, (std::vector<std::string>{dir.file("in a folder/report.doc"),
                                              dir.file("in a folder/-it's \"odd\".doc")}));
    // Word 97-2003 documents are compound files.
    EXPECT_EQ(readFile(docs[0]).substr(0, 4), "\xD0\xCF\x11\xE0");
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.file("in a folder"))) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left.size(), 2u) << "only the two documents stay in the folder";

    std::vector<ReadBack> back = readBack(docs);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_NE(back[0].text.find("Alpha quarterly figures"), std::string::npos) << back[0].text;
    EXPECT_NE(back[1].text.find("Beta yearly summary"), std::string::npos) << back[1].text;
    for (const ReadBack& one : back) {
        EXPECT_EQ(one.title, "");
        EXPECT_EQ(one.author, "");
        EXPECT_EQ(one.subject, "Kept Subject") << "other properties stay as the RTF file had them";
    }
}

TEST_F(OfficeFinishingWithLibreOffice, AnExistingDocumentIsReplaced) {
    std::string rtf = dir.write("report.rtf", rtfWithText("Fresh content"));
    // The old content is plain text under the document's name, so finding the new text afterwards
    // proves that the file was replaced.
    std::string doc = dir.write("report.doc", "an older document");
    std::vector<OfficeFileResult> report;
    ASSERT_TRUE(finishInWord({rtf}, backend, &report));
    EXPECT_EQ(report[0].outcome, OfficeFileResult::Converted) << report[0].detail;
    EXPECT_FALSE(fs::exists(rtf));
    std::vector<ReadBack> back = readBack({doc});
    EXPECT_NE(back[0].text.find("Fresh content"), std::string::npos) << back[0].text;
    expectNoOfficeLeft();
}

TEST_F(OfficeFinishingWithLibreOffice, AMissingRtfIsSkippedAndTheOthersAreConverted) {
    std::string first = dir.write("first.rtf", rtfWithText("First file"));
    std::string third = dir.write("third.rtf", rtfWithText("Third file"));
    std::vector<OfficeFileResult> report;
    // The missing file stands in the middle to show that the run goes on after it and that each
    // result keeps the index of its input. A missing file does not make the call as a whole fail.
    ASSERT_TRUE(finishInWord({first, dir.file("second.rtf"), third}, backend, &report));
    EXPECT_EQ(report[0].outcome, OfficeFileResult::Converted) << report[0].detail;
    EXPECT_EQ(report[1].outcome, OfficeFileResult::RtfMissing);
    EXPECT_EQ(report[2].outcome, OfficeFileResult::Converted) << report[2].detail;
    EXPECT_FALSE(fs::exists(dir.file("second.doc")));
    std::vector<ReadBack> back = readBack({dir.file("first.doc"), dir.file("third.doc")});
    EXPECT_NE(back[0].text.find("First file"), std::string::npos);
    EXPECT_NE(back[1].text.find("Third file"), std::string::npos);
}

TEST_F(OfficeFinishingWithLibreOffice, ARtfInAReadOnlyFolderStaysAndTheOthersAreConverted) {
    std::string lockedRtf = dir.write("read-only/report.rtf", rtfWithText("Cannot land"));
    std::string other = dir.write("writable/report.rtf", rtfWithText("Lands fine"));
    // The folder is locked only after its RTF file has been written. Where the lock has no effect,
    // as it may not for a privileged user, the test is skipped because the document could be
    // written after all.
    ReadOnlyFolder readOnly(dir.file("read-only"));
    if (readOnly.writable()) GTEST_SKIP() << "cannot make a folder read-only here";
    std::vector<OfficeFileResult> report;
    // Both files are called report.rtf, so this also checks that files of the same name from
    // different folders are not mixed up.
    ASSERT_TRUE(finishInWord({lockedRtf, other}, backend, &report));
    EXPECT_EQ(report[0].outcome, OfficeFileResult::DocNotWritten) << report[0].detail;
    // As no document could be written, the RTF file is the only copy of the text and must stay
    // unchanged.
    EXPECT_EQ(readFile(lockedRtf), rtfWithText("Cannot land"));
    EXPECT_FALSE(fs::exists(dir.file("read-only/report.doc")));
    EXPECT_EQ(report[1].outcome, OfficeFileResult::Converted) << report[1].detail;
    EXPECT_FALSE(fs::exists(other));
    EXPECT_TRUE(fs::exists(dir.file("writable/report.doc")));
    expectNoOfficeLeft();
}

// A stop that comes while the suite first sets up its profile: every file is stopped, its working
// RTF file goes, no document is made and no office process stays; a stop is no failure to start.
TEST_F(OfficeFinishingWithLibreOffice, AStopWhileTheProfileIsSetUpStopsEveryFile) {
    // The last field decides what happens to the RTF file: the first is a working file and is
    // deleted even though the run was stopped, while the second belongs to the user and must stay
    // as it was.
    const std::vector<OfficeJob> jobs = {{dir.write("first.rtf", rtfWithText("First file")), dir.file("first.doc"), true},
                                         {dir.write("own.rtf", rtfWithText("A user's own file")), dir.file("own.doc"),
                                          false}};
    ManualResetEvent stop(true);
    std::vector<OfficeFileResult> report;
    std::string startError;
    // The call returns true although nothing was converted: the stop shows in each file's outcome,
    // not in the return value.
    EXPECT_TRUE(finishInWord(jobs, backend, &report, &stop, &startError)) << startError;
    ASSERT_EQ(report.size(), 2u);
    for (const OfficeFileResult& result : report) {
        EXPECT_EQ(result.outcome, OfficeFileResult::Stopped) << result.detail;
        EXPECT_FALSE(fs::exists(result.docPath));
    }
    EXPECT_FALSE(fs::exists(jobs[0].rtfPath));
    EXPECT_EQ(readFile(jobs[1].rtfPath), rtfWithText("A user's own file"));
    expectNoOfficeLeft();
}

}  // namespace
}  // namespace quillmark
