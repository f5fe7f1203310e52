#include "batch/conversion_worker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "records/record_file.h"
#include "run/working_files.h"
#include "platform/file_info.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

// Every call of the worker, in order, as one line each. The settings it answers with may be
// changed between calls, as a shell's user may change them during a run.
class RecordingHost : public ConversionHost {
public:
    ConvertSettings settings;
    std::map<int, RowPasswords> passwords;
    std::vector<std::string> events;
    // The rows whose passwords were asked for, in order. The tests read this as the list of files
    // the worker got as far as opening.
    std::vector<int> passwordRows;
    std::function<void(const std::string&)> onPage;  // called with each page text

    RowPasswords rowPasswords(int row) override {
        passwordRows.push_back(row);
        auto found = passwords.find(row);
        // A row without an entry gets empty passwords, which is enough for files that are not
        // encrypted.
        return found == passwords.end() ? RowPasswords{} : found->second;
    }
    void showFileProgress(int position, const std::string& text) override {
        events.push_back("file " + std::to_string(position) + " " + text);
    }
    void showPageProgress(int position, const std::string& text) override {
        events.push_back("page " + std::to_string(position) + " " + text);
        // Called after the event is recorded but before the worker goes on, so a test can change
        // settings or request a stop at an exact page.
        if (onPage) onPage(text);
    }
    void showRunMessage(const std::string& text) override { events.push_back("message " + text); }
    void endOfRun() override { events.push_back("endOfRun"); }
    // An arbitrary value that the tests look for again at the writer, to show that the handle is
    // passed through unchanged.
    std::int64_t writerWindow() override { return 4711; }
    ConvertSettings currentSettings() override { return settings; }

    std::vector<std::string> only(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : events) {
            // Matches at the start of the event and cuts the prefix off: with "page ", the event
            // "page 33 Page 1 of 3, 33%" becomes "33 Page 1 of 3, 33%".
            if (e.rfind(prefix, 0) == 0) out.push_back(e.substr(prefix.size()));
        }
        return out;
    }
};

// A PDF of the given number of pages, each saying "Page N".
std::string writePdf(const test::TempDir& dir, const std::string& name, int pages) {
    test::PdfBuilder pdf;
    int font = pdf.addStandardFont("Helvetica");
    for (int p = 1; p <= pages; ++p) {
        test::PdfPage page;
        page.fonts = {{"F1", font}};
        page.content = "BT /F1 24 Tf 72 700 Td (Page " + std::to_string(p) + ") Tj ET";
        pdf.addPage(page);
    }
    std::string path = dir.file(name);
    // Creates the folders in between, so that a name such as "sub/f1.pdf" can be used directly.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    pdf.write(path);
    return path;
}

// A run over real files with the worker's outside calls replaced by recorders. The companion
// writer stand-in reads the record file back, so every test also checks that file page by page;
// the office stand-in turns each RTF file into its document by renaming it.
struct Harness {
    test::TempDir dir;
    RecordingHost host;
    ManualResetEvent stopEvent;
    bool officeStarts = true;
    std::vector<std::vector<std::string>> officeCalls;  // the documents asked for, per call
    std::vector<std::string> opened, explored;
    std::vector<int> recordPages;  // pages each record file held, in writer order
    std::vector<std::string> writerTargets;
    std::vector<std::vector<std::int32_t>> pageWidths;  // per writer run: the width of each page
    // Per writer run: for each page "boxed" (text in text boxes), "flowing" or "no text".
    std::vector<std::vector<std::string>> pageText;
    std::map<std::string, std::int64_t> windows;
    std::vector<FileReport> reports;
    std::function<void()> afterWriter;
    // Starts from the value the services have by default, so a test that does not set it runs with
    // the normal batch limit.
    std::uint64_t officeBatchBytes = ConversionServices{}.officeBatchBytes;

    ConversionRun run(std::vector<ConversionEntry> entries) {
        // The service functions below capture this harness, so it must outlive the run returned
        // here.
        ConversionRun r{host, std::move(entries), stopEvent, {}, {}, {}};
        r.services.officeBatchBytes = officeBatchBytes;
        r.services.finishInWord = [this](const std::vector<OfficeJob>& jobs, std::vector<OfficeFileResult>& results,
                                          const ManualResetEvent&, std::string& startError) {
            std::vector<std::string> docs;
            for (const OfficeJob& job : jobs) docs.push_back(job.docPath);
            // Noted before the start is checked, so a call that fails to start the office suite is
            // listed as well.
            officeCalls.push_back(docs);
            if (!officeStarts) {
                // Returning false with a start error means that no job was tried, which is
                // different from returning true with a failed result for a job.
                startError = "not installed";
                return false;
            }
            for (const OfficeJob& job : jobs) {
                OfficeFileResult result;
                result.rtfPath = job.rtfPath;
                result.docPath = job.docPath;
                // Renaming uses the RTF file up, as a finished job should. A job whose RTF file is
                // missing is reported as not written.
                result.outcome = std::rename(job.rtfPath.c_str(), job.docPath.c_str()) == 0
                                     ? OfficeFileResult::Converted
                                     : OfficeFileResult::DocNotWritten;
                results.push_back(result);
            }
            return true;
        };
        r.services.shellOpen = [this](const std::string& p) { opened.push_back(p); };
        r.services.shellExplore = [this](const std::string& p) { explored.push_back(p); };
        r.services.runCompanionWriter = [this](const std::string& record, const std::string& rtf, std::int64_t window,
                                               const ManualResetEvent&) {
            std::string error;
            std::unique_ptr<WriterPage> chain = readRecordFile(record, &error);
            EXPECT_EQ(error, "") << record;
            int pages = 0;
            std::vector<std::int32_t> widths;
            std::vector<std::string> texts;
            for (const WriterPage* p = chain.get(); p; p = p->next.get()) {
                ++pages;
                widths.push_back(p->width);
                std::string text = "no text";
                for (const WriterRecord& record : p->records) {
                    if (const WriterTextBlock* block = record.textBlock()) {
                        // The last text block on a page decides its entry. The pages made by
                        // writePdf hold a single line of text, so there is nothing for it to hide.
                        text = block->flags & kTextInTextBox ? "boxed" : "flowing";
                    }
                }
                texts.push_back(text);
            }
            recordPages.push_back(pages);
            writerTargets.push_back(rtf);
            pageWidths.push_back(widths);
            pageText.push_back(texts);
            windows[rtf] = window;
            // The stream is a temporary that is closed at the end of this statement, so the RTF
            // file is complete on disk before afterWriter looks at the folder.
            std::ofstream(rtf) << rtfText;
            // Runs while the worker is still waiting for the writer, which lets a test request a
            // stop or change settings between two files.
            if (afterWriter) afterWriter();
            // The members are the exit status, whether a stop ended the writer, and its error
            // text. Other tests return 1 with a text for a failure, and -1 with or without the
            // stop flag.
            return CompanionWriterRun{0, false, {}};
        };
        r.services.programDirectory = dir.path();
        // Reports arrive in the order in which files are settled, which can differ from list
        // order: a file that waits for the office phase is reported after one that fails earlier.
        r.services.fileFinished = [this](const FileReport& report) { reports.push_back(report); };
        return r;
    }

    std::string rtfText = "{\\rtf1 }";  // what the companion writer writes

    int convert(std::vector<ConversionEntry> entries) {
        ConversionRun r = run(std::move(entries));
        int status = conversionWorker(r);
        // Copied out because the run is local to this function. Reports go straight into the
        // harness, so they add up over several calls.
        produced = r.producedFiles;
        return status;
    }
    std::vector<std::string> produced;
};

// The names left in a folder that are working files of a run.
std::vector<std::string> workingFilesIn(const std::string& folder) {
    std::vector<std::string> found;
    for (const std::string& name : test::namesIn(folder)) {
        if (isWorkingFileName(name)) found.push_back(name);
    }
    return found;
}

TEST(ConversionWorker, ProgressTextsOfPagesAndFiles) {
    Harness h;
    std::string three = writePdf(h.dir, "three.pdf", 3);
    std::string two = writePdf(h.dir, "two.pdf", 2);

    EXPECT_EQ(h.convert({{three, 1}}), 0);
    // Percentages are cut, not rounded: 2 of 3 pages is 66. The bar returns to 0 with the closing
    // text.
    EXPECT_EQ(h.host.only("page "), (std::vector<std::string>{"33 Page 1 of 3, 33%", "66 Page 2 of 3, 66%",
                                                               "100 Page 3 of 3, 100%", "0 Convert finished."}));
    // The file line is shown again before each page, so a single file of three pages gives it
    // three times.
    EXPECT_EQ(h.host.only("file "), (std::vector<std::string>{"100 File 1 of 1, 100%", "100 File 1 of 1, 100%",
                                                               "100 File 1 of 1, 100%",
                                                               "100 Saving 1 document as .doc...",
                                                               "0 Convert finished."}));
    EXPECT_EQ(h.recordPages, std::vector<int>{3});
    // The map is keyed by the RTF path given to the writer, which is a private working name and so
    // has to be taken from writerTargets.
    EXPECT_EQ(h.windows[h.writerTargets.at(0)], 4711);

    Harness second;
    three = writePdf(second.dir, "three.pdf", 3);
    two = writePdf(second.dir, "two.pdf", 2);
    second.convert({{three, 1}, {two, 2}});
    std::vector<std::string> expected = {"file 50 File 1 of 2, 50%", "page 33 Page 1 of 3, 33%",
                                         "file 50 File 1 of 2, 50%", "page 66 Page 2 of 3, 66%",
                                         "file 50 File 1 of 2, 50%", "page 100 Page 3 of 3, 100%",
                                         "file 100 File 2 of 2, 100%", "page 50 Page 1 of 2, 50%",
                                         "file 100 File 2 of 2, 100%", "page 100 Page 2 of 2, 100%",
                                         "file 100 Saving 2 documents as .doc...",
                                         "endOfRun", "page 0 Convert finished.", "file 0 Convert finished."};
    // Compares the whole sequence. The file counter includes the file in progress, so the first of
    // two already shows 50%, and endOfRun comes before the two closing texts.
    EXPECT_EQ(second.host.events, expected);
    EXPECT_EQ(second.produced, (std::vector<std::string>{second.dir.file("three.doc"), second.dir.file("two.doc")}));
    // Both documents are saved in one office call, since little RTF is waiting.
    EXPECT_EQ(second.officeCalls, std::vector<std::vector<std::string>>{second.produced});
    EXPECT_TRUE(workingFilesIn(second.dir.path()).empty());
}

// Once enough RTF waits for the office suite, it saves those documents before the next file is
// converted; the rest are saved at the end of the run, which ends as one saved all at once.
TEST(ConversionWorker, EnoughWaitingRtfIsSavedBeforeTheNextFile) {
    Harness h;
    h.officeBatchBytes = 2 * std::string("{\\rtf1 }").size();  // two of the stand-in's RTF files
    std::vector<ConversionEntry> entries;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        // The row number is the list size before the insertion plus one, so the rows run from 1 to
        // 5.
        entries.push_back({writePdf(h.dir, std::string(name) + ".pdf", 1), static_cast<int>(entries.size()) + 1});
    }
    h.convert(entries);
    const std::vector<std::vector<std::string>> expected = {
        {h.dir.file("a.doc"), h.dir.file("b.doc")}, {h.dir.file("c.doc"), h.dir.file("d.doc")}, {h.dir.file("e.doc")}};
    // Five files give two full batches and a remainder of one, which is saved at the end of the
    // run.
    EXPECT_EQ(h.officeCalls, expected);
    EXPECT_EQ(h.produced.size(), 5u);
    // Position 0 belongs to the closing text. Finding it once shows that the earlier batches do
    // not present themselves as the end of the run.
    EXPECT_EQ(h.host.only("file 0 "), std::vector<std::string>{"Convert finished."});
    EXPECT_EQ(h.explored, std::vector<std::string>{h.dir.path() + "/"});
    EXPECT_TRUE(workingFilesIn(h.dir.path()).empty());
}

TEST(ConversionWorker, PageRangeRule) {
    struct Case {
        int pageRange, startPage, endPage, documentPages;
        std::vector<std::string> pageTexts;
    };
    const std::vector<Case> cases = {
        {1, 5, 10, 12, {"Page 5 of 6, 16%", "Page 6 of 6, 33%", "Page 7 of 6, 50%", "Page 8 of 6, 66%",
                        "Page 9 of 6, 83%", "Page 10 of 6, 100%"}},
        {1, 0, 2, 5, {"Page 1 of 2, 50%", "Page 2 of 2, 100%"}},            // start 0 starts at 1
        {1, 4, 1000, 5, {"Page 4 of 2, 50%", "Page 5 of 2, 100%"}},         // end past the end clips
        {0, 4, 4, 2, {"Page 1 of 2, 50%", "Page 2 of 2, 100%"}},            // all pages: the range is not read
        {1, 3, 3, 3, {"Page 3 of 1, 100%"}},
    };
    for (const auto& c : cases) {
        Harness h;
        h.host.settings.pageRange = c.pageRange;
        h.host.settings.startPage = c.startPage;
        h.host.settings.endPage = c.endPage;
        std::string pdf = writePdf(h.dir, "doc.pdf", c.documentPages);
        h.convert({{pdf, 1}});
        std::vector<std::string> texts;
        // Drops the bar position in front of the text, so "16 Page 5 of 6, 16%" becomes "Page 5 of
        // 6, 16%".
        for (const auto& e : h.host.only("page ")) texts.push_back(e.substr(e.find(' ') + 1));
        texts.resize(texts.size() - 1);  // "Convert finished."
        EXPECT_EQ(texts, c.pageTexts) << c.startPage << ".." << c.endPage;
        // The record file must hold just the pages in the range, not those of the whole document.
        EXPECT_EQ(h.recordPages, std::vector<int>{static_cast<int>(c.pageTexts.size())});
    }
}

TEST(ConversionWorker, SettingsChangedDuringTheRunApplyFromTheNextFileOrPage) {
    Harness h;
    const std::string first = writePdf(h.dir, "first.pdf", 3);
    const std::string second = writePdf(h.dir, "second.pdf", 3);
    // A page's progress is shown before it is laid out: the change reaches that very page.
    h.host.onPage = [&](const std::string& text) {
        if (text == "Page 3 of 3, 100%") h.host.settings.useTextBox = 0;
    };
    // Once the first file is written, the next file's range and zoom change.
    h.afterWriter = [&] {
        h.host.settings.pageRange = 1;
        h.host.settings.startPage = 2;
        h.host.settings.endPage = 2;
        h.host.settings.pageZoom = 200;
    };
    h.convert({{first, 1}, {second, 2}});

    ASSERT_EQ(h.pageText.size(), 2u);
    EXPECT_EQ(h.pageText[0], (std::vector<std::string>{"boxed", "boxed", "flowing"}));
    EXPECT_EQ(h.pageText[1], std::vector<std::string>{"flowing"});
    // The first file gave page events 0 to 2, so index 3 is the second file's only page: page 2 in
    // a range of one.
    EXPECT_EQ(h.host.only("page ").at(3), "100 Page 2 of 1, 100%");  // the second file's range
    ASSERT_EQ(h.pageWidths[0].size(), 3u);
    ASSERT_EQ(h.pageWidths[1].size(), 1u);
    // A tolerance of 2 leaves room for rounding of the scaled widths to whole units.
    EXPECT_NEAR(h.pageWidths[1][0], 2 * h.pageWidths[0][0], 2);  // twice the zoom
}

TEST(ConversionWorker, RangeStartingPastTheEndEndsTheRunWithTheMessage) {
    Harness h;
    std::string before = writePdf(h.dir, "before.pdf", 9);
    std::string five = writePdf(h.dir, "five.pdf", 5);
    std::string after = writePdf(h.dir, "after.pdf", 9);
    h.host.settings.pageRange = 1;
    h.host.settings.startPage = 8;
    h.host.settings.endPage = 9;
    // The range 8 to 9 fits the first and third files, which have 9 pages, but starts beyond the 5
    // pages of the second.
    h.convert({{before, 1}, {five, 2}, {after, 3}});

    EXPECT_EQ(h.host.only("message "),
              std::vector<std::string>{"The '" + five +
                                       "' file only contain 5 pages, please correct the page range in the setting "
                                       "dialog and try again."});
    EXPECT_EQ(std::count(h.host.events.begin(), h.host.events.end(), "endOfRun"), 1);
    EXPECT_EQ(h.host.passwordRows, (std::vector<int>{1, 2}));  // the third file is never reached
    // The file finished before the one that ends the run still becomes its document.
    EXPECT_EQ(h.officeCalls, std::vector<std::vector<std::string>>{{h.dir.file("before.doc")}});
    EXPECT_FALSE(fileExists(h.dir.file("after.doc")));
    EXPECT_TRUE(workingFilesIn(h.dir.path()).empty());
    ASSERT_EQ(h.reports.size(), 3u);
    // The failing file and the one never reached are reported when the loop ends. The first file
    // comes last because its result is not known until the office phase has run.
    EXPECT_EQ(h.reports[0].result, FileResult::EmptyPageRange);
    EXPECT_EQ(h.reports[0].path, five);
    EXPECT_EQ(h.reports[1].result, FileResult::NotReached);
    EXPECT_EQ(h.reports[1].path, after);
    EXPECT_EQ(h.reports[2].result, FileResult::Converted);
    EXPECT_EQ(h.reports[2].path, before);
}

TEST(ConversionWorker, EachRowOpensWithItsOwnPasswordsAndAWrongOneIsSkippedSilently) {
    Harness h;
    std::string plain = writePdf(h.dir, "plain.pdf", 2);
    std::string one = h.dir.file("one.pdf");
    std::string three = h.dir.file("three.pdf");
    ASSERT_TRUE(test::encryptPdf(plain, one, "user-one", "owner-one"));
    ASSERT_TRUE(test::encryptPdf(plain, three, "user-three", "owner-three", 128));
    // The owner password comes first and the user password second. Row 1 is opened with the user
    // password alone and row 3 with the owner password alone.
    h.host.passwords[1] = {"", "user-one"};
    h.host.passwords[2] = {"owner-one", "user-one"};  // belongs to a row that is not in the run
    h.host.passwords[3] = {"owner-three", ""};
    // The second entry has row number 3. Looking passwords up by list position would use row 2's,
    // which do not open this file.
    h.convert({{one, 1}, {three, 3}});
    EXPECT_EQ(h.host.passwordRows, (std::vector<int>{1, 3}));
    EXPECT_EQ(h.produced, (std::vector<std::string>{h.dir.file("one.doc"), h.dir.file("three.doc")}));
    EXPECT_EQ(h.recordPages, (std::vector<int>{2, 2}));

    // Wrong password, the only file of the run: nothing shown, produced, finished or opened.
    Harness wrong;
    std::string locked = wrong.dir.file("locked.pdf");
    ASSERT_TRUE(test::encryptPdf(writePdf(wrong.dir, "src.pdf", 1), locked, "right", "owner"));
    wrong.host.passwords[1] = {"", "wrong"};
    wrong.convert({{locked, 1}});
    // A run that produced nothing still returns the shell to idle, but shows no closing text.
    EXPECT_EQ(wrong.host.events, std::vector<std::string>{"endOfRun"});
    EXPECT_TRUE(wrong.produced.empty());
    EXPECT_TRUE(wrong.officeCalls.empty());
    EXPECT_TRUE(wrong.opened.empty() && wrong.explored.empty());
    ASSERT_EQ(wrong.reports.size(), 1u);
    EXPECT_EQ(wrong.reports[0].result, FileResult::NotOpened);
    EXPECT_EQ(wrong.reports[0].reason, "cannot be opened: a wrong or missing password");

    // A file that is no PDF at all is told apart from a locked one.
    Harness damaged;
    std::string text = damaged.dir.write("notes.pdf", "plain text, not a PDF\n");
    damaged.convert({{text, 1}});
    ASSERT_EQ(damaged.reports.size(), 1u);
    EXPECT_EQ(damaged.reports[0].result, FileResult::NotOpened);
    EXPECT_EQ(damaged.reports[0].reason, "cannot be opened: a damaged file or not a PDF");
}

// A stopped run keeps documents that are already saved, removes its working files and reports the
// rest as stopped. Three points are tried: between files, within a file and in the office phase.
TEST(ConversionWorker, StopRequests) {
    // Between two files: the first file's RTF file waited for the office phase, which a stopped
    // run never reaches, so it goes too; the second file never starts.
    Harness between;
    std::string a = writePdf(between.dir, "a.pdf", 2);
    std::string b = writePdf(between.dir, "b.pdf", 2);
    // The stop is set once the first RTF file exists but before the worker carries on, so the file
    // is written yet has not become a document.
    between.afterWriter = [&] { between.stopEvent.set(); };
    between.convert({{a, 1}, {b, 2}});
    EXPECT_TRUE(between.produced.empty());
    EXPECT_EQ(test::namesIn(between.dir.path()), (std::vector<std::string>{"a.pdf", "b.pdf"}));
    EXPECT_EQ(between.host.passwordRows, std::vector<int>{1});
    EXPECT_TRUE(between.officeCalls.empty());
    // endOfRun is not called after a stop, unlike in a run that ends early because of its page
    // range.
    EXPECT_EQ(std::count(between.host.events.begin(), between.host.events.end(), "endOfRun"), 0);
    ASSERT_EQ(between.reports.size(), 2u);
    for (const FileReport& report : between.reports) EXPECT_EQ(report.result, FileResult::Stopped) << report.path;

    // In the middle of a file: nothing is written for it, not even a partial record file.
    Harness within;
    std::string big = writePdf(within.dir, "big.pdf", 6);
    within.host.onPage = [&](const std::string& text) {
        // The stop comes with the progress of page 3, and the count of three page events below
        // shows that page 4 was not begun.
        if (text.rfind("Page 3 of", 0) == 0) within.stopEvent.set();
    };
    within.convert({{big, 1}});
    EXPECT_EQ(within.host.only("page ").size(), 3u);
    EXPECT_EQ(test::namesIn(within.dir.path()), std::vector<std::string>{"big.pdf"});
    // The writer was not called either: it would have added an entry here.
    EXPECT_TRUE(within.recordPages.empty());
    ASSERT_EQ(within.reports.size(), 1u);
    EXPECT_EQ(within.reports[0].result, FileResult::Stopped);
    EXPECT_TRUE(within.officeCalls.empty());

    // During the office phase: what the suite saved before the stop stays and counts as converted.
    Harness office;
    std::string c = writePdf(office.dir, "c.pdf", 1);
    std::string d = writePdf(office.dir, "d.pdf", 1);
    ConversionRun run = office.run({{c, 1}, {d, 2}});
    run.services.finishInWord = [&](const std::vector<OfficeJob>& jobs, std::vector<OfficeFileResult>& results,
                                    const ManualResetEvent&, std::string&) {
        // Saves the first job before the stop and leaves the second job's RTF file lying, so the
        // worker has to clear that up itself.
        std::rename(jobs[0].rtfPath.c_str(), jobs[0].docPath.c_str());
        results.push_back({jobs[0].rtfPath, jobs[0].docPath, OfficeFileResult::Converted, {}});
        office.stopEvent.set();
        // The second job still gets a result, with the outcome Stopped, so every job handed over
        // is accounted for.
        results.push_back({jobs[1].rtfPath, jobs[1].docPath, OfficeFileResult::Stopped, {}});
        return true;
    };
    conversionWorker(run);
    EXPECT_EQ(run.producedFiles, std::vector<std::string>{office.dir.file("c.doc")});
    // Neither d.doc nor a working RTF file remains for the second source.
    EXPECT_EQ(test::namesIn(office.dir.path()), (std::vector<std::string>{"c.doc", "c.pdf", "d.pdf"}));
    ASSERT_EQ(run.reports.size(), 2u);
    EXPECT_EQ(run.reports[0].result, FileResult::Converted);
    EXPECT_EQ(run.reports[1].result, FileResult::Stopped);
}

TEST(ConversionWorker, OutputNamesKeepAllButTheLastExtension) {
    Harness h;
    // Only the part after the last dot is replaced, whatever its case: "my.report.v2.PDF" becomes
    // "my.report.v2.doc".
    std::string dotted = writePdf(h.dir, "my.report.v2.PDF", 1);
    h.convert({{dotted, 1}});
    EXPECT_EQ(h.produced, std::vector<std::string>{h.dir.file("my.report.v2.doc")});
    EXPECT_EQ(h.opened, std::vector<std::string>{h.dir.file("my.report.v2.doc")});
}

TEST(ConversionWorker, TheUsersFilesOfTheSourcesNameAreNeverTouched) {
    // Working files have private names: a user's "notes.rtf" and "notes.tmp" stay as they are and
    // only the document itself is replaced, once the new one exists.
    Harness h;
    std::string pdf = writePdf(h.dir, "notes.pdf", 2);
    h.dir.write("notes.tmp", "my own notes");
    h.dir.write("notes.rtf", "my own letter");
    h.dir.write("notes.doc", "an older document");
    h.convert({{pdf, 1}});
    EXPECT_EQ(h.produced, std::vector<std::string>{h.dir.file("notes.doc")});
    EXPECT_EQ(test::readFile(h.dir.file("notes.tmp")), "my own notes");
    EXPECT_EQ(test::readFile(h.dir.file("notes.rtf")), "my own letter");
    EXPECT_EQ(test::readFile(h.dir.file("notes.doc")), "{\\rtf1 }");
    EXPECT_EQ(test::namesIn(h.dir.path()),
              (std::vector<std::string>{"notes.doc", "notes.pdf", "notes.rtf", "notes.tmp"}));

    // When the office suite cannot be started, the RTF file is kept without replacing the user's.
    Harness noOffice;
    noOffice.officeStarts = false;
    pdf = writePdf(noOffice.dir, "notes.pdf", 1);
    noOffice.dir.write("notes.rtf", "my own letter");
    noOffice.convert({{pdf, 1}});
    EXPECT_EQ(test::readFile(noOffice.dir.file("notes.rtf")), "my own letter");
    // notes.rtf is taken by the user's letter, so the kept file gets the next free name with "~1".
    EXPECT_EQ(test::readFile(noOffice.dir.file("notes~1.rtf")), "{\\rtf1 }");
    ASSERT_EQ(noOffice.reports.size(), 1u);
    EXPECT_EQ(noOffice.reports[0].result, FileResult::OfficeFailed);
    // The report names the file that was really kept, so the user can find it although its name
    // differs from the source's.
    EXPECT_EQ(noOffice.reports[0].outputPath, noOffice.dir.file("notes~1.rtf"));
    EXPECT_NE(noOffice.reports[0].reason.find("not installed"), std::string::npos) << noOffice.reports[0].reason;

    // The RTF kept by an earlier run is replaced by the next one's: runs without the office suite do
    // not pile up notes~1.rtf, notes~2.rtf, ...
    Harness again;
    again.officeStarts = false;
    // Unlike the harness's default text, this one carries a generator group, the RTF entry that
    // names the program that wrote the file.
    again.rtfText = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\n{\\*\\generator Quillmark rtf;}\n}";
    pdf = writePdf(again.dir, "notes.pdf", 1);
    again.convert({{pdf, 1}});
    again.convert({{pdf, 1}});
    EXPECT_EQ(test::namesIn(again.dir.path()), (std::vector<std::string>{"notes.pdf", "notes.rtf"}));
    // Both runs reported into the same harness, so index 1 is the second run, which used the plain
    // name again.
    ASSERT_EQ(again.reports.size(), 2u);
    EXPECT_EQ(again.reports[1].outputPath, again.dir.file("notes.rtf"));
}

TEST(ConversionWorker, WhenTheRtfFileIsTheOutputItReplacesAnOlderOneOnlyWhenComplete) {
    Harness h;
    std::string pdf = writePdf(h.dir, "report.pdf", 1);
    h.dir.write("report.rtf", "older");
    ConversionRun run = h.run({{pdf, 1}});
    // Makes the RTF file the final product, so the office phase has nothing to do and must not be
    // called.
    run.services.rtfIsOutput = true;
    std::string seenWhileWriting;
    // Reads the target name after the writer has finished its file. The old content is still
    // there, so the new file was written under another name and takes its place afterwards.
    h.afterWriter = [&] { seenWhileWriting = test::readFile(h.dir.file("report.rtf")); };
    conversionWorker(run);
    EXPECT_EQ(seenWhileWriting, "older");
    EXPECT_EQ(test::readFile(h.dir.file("report.rtf")), "{\\rtf1 }");
    EXPECT_EQ(run.producedFiles, std::vector<std::string>{h.dir.file("report.rtf")});
    EXPECT_TRUE(h.officeCalls.empty());
    EXPECT_EQ(test::namesIn(h.dir.path()), (std::vector<std::string>{"report.pdf", "report.rtf"}));
}

// Sources clash either because their names lead to the same document or because two paths reach
// the same file. The earlier entry wins, except that a link gives way to the file's own path later
// in the list.
TEST(ConversionWorker, TwoSourcesOfOneDocumentConvertOnceAndTheOtherIsSkippedWithTheReason) {
    Harness h;
    std::string lower = writePdf(h.dir, "a.pdf", 1);
    // Two pages instead of one, so the record page counts show which of the two sources was
    // converted.
    std::string upper = writePdf(h.dir, "a.PDF", 2);
    std::string other = writePdf(h.dir, "b.pdf", 1);
    std::filesystem::create_directory(h.dir.file("sub"));
    // A link inside the folder that points back to the folder itself, so "sub/link/b.pdf" is
    // another path to b.pdf.
    std::filesystem::create_symlink(h.dir.path(), h.dir.file("sub/link"));
    std::string sameFileAgain = h.dir.file("sub/link/b.pdf");
    // A link to a file met later under its own path: the file is converted under its own path.
    std::string real = writePdf(h.dir, "real/c.pdf", 1);
    std::string link = h.dir.file("c-link.pdf");
    std::filesystem::create_symlink(real, link);
    h.convert({{lower, 1}, {upper, 2}, {other, 3}, {sameFileAgain, 4}, {link, 5}, {real, 6}});
    EXPECT_EQ(h.produced,
              (std::vector<std::string>{h.dir.file("a.doc"), h.dir.file("b.doc"), h.dir.file("real/c.doc")}));
    EXPECT_EQ(h.recordPages, (std::vector<int>{1, 1, 1})) << "a.doc is the first source's";
    std::map<std::string, FileReport> byPath;
    // Looked up by path, so the test does not depend on the order in which skipped and converted
    // files are reported.
    for (const FileReport& report : h.reports) byPath[report.path] = report;
    ASSERT_EQ(byPath.size(), 6u);
    EXPECT_EQ(byPath[link].result, FileResult::SameOutput);
    EXPECT_NE(byPath[link].reason.find("the same file as " + real), std::string::npos) << byPath[link].reason;
    EXPECT_EQ(byPath[upper].result, FileResult::SameOutput);
    EXPECT_NE(byPath[upper].reason.find(lower), std::string::npos) << byPath[upper].reason;
    EXPECT_EQ(byPath[sameFileAgain].result, FileResult::SameOutput);
    EXPECT_NE(byPath[sameFileAgain].reason.find("same file"), std::string::npos) << byPath[sameFileAgain].reason;
}

// A working file's name carries the machine and the process that made it. A run may delete it only
// when the machine is this one and the process no longer exists.
TEST(ConversionWorker, WorkingFilesOfAKilledRunAreRemovedAndOthersStay) {
    Harness h;
    std::string pdf = writePdf(h.dir, "a.pdf", 1);
    // A process that has ended, this machine: its working files are stale.
    pid_t ended = fork();
    // _exit ends the child at once, without running the exit handlers and stream flushes it
    // inherited from the test program.
    if (ended == 0) _exit(0);
    // Collecting the child is needed: until then it remains as a zombie and its process number
    // still counts as existing.
    waitpid(ended, nullptr, 0);
    int error = 0;
    // Reserves a real name just to learn this machine's part of it, which the test cannot know in
    // advance.
    WorkingStem mine = reserveWorkingStem(pdf, error);
    ASSERT_FALSE(mine.stem.empty());
    std::string myName = mine.stem.substr(mine.stem.find_last_of('/') + 1);
    // ".~qm-" is 5 characters long, so searching from index 5 skips its dash and finds the one
    // after the machine part. Adding 1 keeps that dash in the prefix.
    std::string prefix = myName.substr(0, myName.find('-', 5) + 1);  // ".~qm-HOST-"
    std::string staleRecord = prefix + std::to_string(ended) + "-abcdefgh.rec";
    std::string staleRtf = prefix + std::to_string(ended) + "-abcdefgh.rtf.Xy12Ab";
    h.dir.write(staleRecord, std::string(1000, 'x'));
    h.dir.write(staleRtf, "{\\rtf1 half");
    // The docx writer's scratch folder of that run, with the parts it had written.
    std::string staleFolder = prefix + std::to_string(ended) + "-abcdefgh.docx.Q1w2E3";
    h.dir.write(staleFolder + "/document.xml", "<w:document>");
    // A running process of this machine, and a process of another machine: theirs stay.
    std::string liveName = prefix + std::to_string(getppid()) + "-abcdefgh.rtf";
    std::string liveFolder = prefix + std::to_string(getppid()) + "-abcdefgh.docx.R4t5Y6";
    h.dir.write(liveFolder + "/document.xml", "<w:document>");
    // The process number has ended here, but that says nothing about another machine, so the
    // different machine part must protect the file.
    std::string otherHost = ".~qm-00000000-" + std::to_string(ended) + "-abcdefgh.rec";
    h.dir.write(liveName, "busy");
    h.dir.write(otherHost, "elsewhere");
    // Gives the reservation back, so the conversion below starts without a working file of this
    // very process.
    removeWorkingFiles(mine);
    h.convert({{pdf, 1}});
    std::vector<std::string> left = test::namesIn(h.dir.path());
    EXPECT_EQ(std::count(left.begin(), left.end(), staleRecord), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), staleRtf), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), staleFolder), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), liveFolder), 1);
    EXPECT_EQ(std::count(left.begin(), left.end(), liveName), 1);
    EXPECT_EQ(std::count(left.begin(), left.end(), otherHost), 1);
    EXPECT_EQ(std::count(left.begin(), left.end(), "a.doc"), 1);
}

TEST(ConversionWorker, LeftoverOutlinesFileIsRemovedAfterTheFileLoop) {
    Harness h;
    std::string outlines = h.dir.write("outlines.txt", "left over");
    std::string locked = h.dir.file("locked.pdf");
    ASSERT_TRUE(test::encryptPdf(writePdf(h.dir, "src.pdf", 1), locked, "right", "owner"));
    h.convert({{locked, 1}});  // even a run that produced nothing
    EXPECT_FALSE(fileExists(outlines));
}

// With the office suite, the number of files in the run decides: one file is opened, several show
// the folder. Without it, the number of RTF files kept decides, so a run of two that kept one
// opens that file.
TEST(ConversionWorker, WhatIsOpenedAtTheEnd) {
    struct Case {
        const char* name;
        int files;           // files in the run
        int locked;          // this file (1-based) cannot be opened; 0: none
        bool officeStarts;
        std::vector<std::string> opened;    // names relative to the folder
        std::vector<std::string> explored;
    };
    const std::vector<Case> cases = {
        {"one file, office", 1, 0, true, {"f1.doc"}, {}},
        {"two files, office", 2, 0, true, {}, {"sub/"}},
        {"two in the run, one produced, office", 2, 2, true, {}, {"sub/"}},
        {"one file, no office", 1, 0, false, {"f1.rtf"}, {}},
        {"two files, no office", 2, 0, false, {}, {"sub/"}},
        {"two in the run, one produced, no office", 2, 2, false, {"f1.rtf"}, {}},
        {"first of two skipped, no office: the produced one opens", 2, 1, false, {"f2.rtf"}, {}},
    };
    for (const auto& c : cases) {
        Harness h;
        h.officeStarts = c.officeStarts;
        std::vector<ConversionEntry> entries;
        for (int i = 1; i <= c.files; ++i) {
            std::string path = writePdf(h.dir, "sub/f" + std::to_string(i) + ".pdf", 1);
            if (i == c.locked) {
                // Encrypts into a second file and renames it over the first, so the source is
                // never read and written at once. No password is given to the host, so the file
                // cannot be opened.
                ASSERT_TRUE(test::encryptPdf(path, path + ".locked", "pw", "owner"));
                std::filesystem::rename(path + ".locked", path);
            }
            entries.push_back({path, i});
        }
        h.convert(entries);
        auto relative = [&](std::vector<std::string> paths) {
            // Removes the folder and the slash after it, leaving names such as "sub/f1.doc" or
            // "sub/" for an explored folder.
            for (auto& p : paths) p = p.substr(h.dir.path().size() + 1);
            return paths;
        };
        std::vector<std::string> expectOpened, expectExplored;
        for (const auto& name : c.opened) expectOpened.push_back("sub/" + name);
        for (const auto& name : c.explored) expectExplored.push_back(name);
        EXPECT_EQ(relative(h.opened), expectOpened) << c.name;
        EXPECT_EQ(relative(h.explored), expectExplored) << c.name;
        // The run's end says how many files became documents.
        const int converted = c.officeStarts ? c.files - (c.locked ? 1 : 0) : 0;
        std::string expectEnd = converted == c.files ? "0 Convert finished."
                                                     : "0 Convert finished: " + std::to_string(converted) + " of " +
                                                           std::to_string(c.files) + " files converted.";
        ASSERT_FALSE(h.host.only("file ").empty());
        EXPECT_EQ(h.host.only("file ").back(), expectEnd) << c.name;
        ASSERT_FALSE(h.host.only("page ").empty());
        EXPECT_EQ(h.host.only("page ").back(), expectEnd) << c.name;
    }
}

TEST(ConversionWorker, AFolderThatCannotBeWrittenFailsThatFileOnlyWithTheReason) {
    Harness h;
    std::string a = writePdf(h.dir, "locked/a.pdf", 1);
    std::string b = writePdf(h.dir, "open/b.pdf", 1);
    // Created after the PDF files are written, because a.pdf could not be placed in the folder
    // afterwards.
    test::ReadOnlyFolder readOnly(h.dir.file("locked"));
    // Some accounts, such as root, can write despite the permission bits. The failure cannot be
    // provoked there, so the test is skipped rather than failed.
    if (readOnly.writable()) GTEST_SKIP() << "cannot make a folder read-only here";
    h.convert({{a, 1}, {b, 2}});
    EXPECT_EQ(h.produced, std::vector<std::string>{h.dir.file("open/b.doc")});
    ASSERT_EQ(h.reports.size(), 2u);
    // Failing here concerns the first file alone; the second lies in an ordinary folder and must
    // still go through the writer and the office phase.
    EXPECT_EQ(h.reports[0].result, FileResult::WriterFailed);
    EXPECT_TRUE(h.reports[0].reason.find("Permission denied") != std::string::npos ||
                h.reports[0].reason.find("Operation not permitted") != std::string::npos)
        << h.reports[0].reason;
    EXPECT_EQ(h.reports[1].result, FileResult::Converted);
}

TEST(ConversionWorker, CompanionWriterOutcomes) {
    // A writer that fails: the file failed with the writer's own reason and is not handed to the
    // office phase; nothing of it stays.
    Harness failing;
    std::string a = writePdf(failing.dir, "a.pdf", 1);
    ConversionRun run = failing.run({{a, 1}});
    run.services.runCompanionWriter = [](const std::string&, const std::string& rtf, std::int64_t,
                                         const ManualResetEvent&) {
        // Leaves a half-written file with an extra suffix after the RTF name, as a writer does
        // that fills a temporary file first. Deleting the exact RTF name would not be enough.
        std::ofstream(rtf + ".Ab12Cd") << "{\\rtf1 half";
        return CompanionWriterRun{1, false, "cannot write the RTF file: No space left on device"};
    };
    conversionWorker(run);
    EXPECT_TRUE(run.producedFiles.empty());
    EXPECT_TRUE(failing.officeCalls.empty());
    ASSERT_EQ(failing.reports.size(), 1u);
    EXPECT_EQ(failing.reports[0].result, FileResult::WriterFailed);
    // The writer's text is searched for within the reason, since the worker may put its own words
    // around it.
    EXPECT_NE(failing.reports[0].reason.find("No space left on device"), std::string::npos);
    EXPECT_EQ(test::namesIn(failing.dir.path()), std::vector<std::string>{"a.pdf"});

    // A stop while the writer runs ends it: its partial output must not stay, the next file
    // never starts.
    Harness interrupted;
    std::string b = writePdf(interrupted.dir, "b.pdf", 1);
    std::string c = writePdf(interrupted.dir, "c.pdf", 1);
    ConversionRun second = interrupted.run({{b, 1}, {c, 2}});
    second.services.runCompanionWriter = [&](const std::string&, const std::string& rtf, std::int64_t,
                                             const ManualResetEvent& stop) {
        std::ofstream(rtf + ".Ab12Cd") << "{\\rtf1 half";
        interrupted.stopEvent.set();
        // The event given to the writer must show the stop set through the harness, or a running
        // writer could not be interrupted.
        EXPECT_TRUE(stop.isSet());
        // The second member says that the stop ended the writer, so the file counts as stopped and
        // not as failed.
        return CompanionWriterRun{-1, true, {}};
    };
    conversionWorker(second);
    EXPECT_EQ(test::namesIn(interrupted.dir.path()), (std::vector<std::string>{"b.pdf", "c.pdf"}));
    EXPECT_TRUE(second.producedFiles.empty());
    ASSERT_EQ(interrupted.reports.size(), 2u);
    EXPECT_EQ(interrupted.reports[0].result, FileResult::Stopped);
    EXPECT_EQ(interrupted.reports[1].result, FileResult::Stopped);

    // A user's RTF file of the source's name is never taken for this run's result.
    Harness stale;
    std::string d = writePdf(stale.dir, "d.pdf", 1);
    stale.dir.write("d.rtf", "old");
    ConversionRun third = stale.run({{d, 1}});
    // Status -1 without the stop flag means that the writer never ran. No RTF file is made, and
    // the d.rtf beside the source must not be mistaken for one.
    third.services.runCompanionWriter = [](const std::string&, const std::string&, std::int64_t,
                                           const ManualResetEvent&) { return CompanionWriterRun{-1, false, {}}; };
    conversionWorker(third);
    EXPECT_TRUE(third.producedFiles.empty());
    EXPECT_EQ(test::readFile(stale.dir.file("d.rtf")), "old");
    ASSERT_EQ(stale.reports.size(), 1u);
    EXPECT_NE(stale.reports[0].reason.find("could not be started"), std::string::npos);
}

TEST(ConversionWorker, EmptyRunOnlyReturnsToIdle) {
    Harness h;
    h.convert({});
    // With no files there is no progress, no closing text and no office call, yet the shell must
    // still be told that the run is over.
    EXPECT_EQ(h.host.events, std::vector<std::string>{"endOfRun"});
    EXPECT_TRUE(h.officeCalls.empty());
}

}  // namespace
}  // namespace quillmark
