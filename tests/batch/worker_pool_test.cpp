// A run spread over worker processes started as programs: quillmark-cli worker from the build's
// program directory, its companion writers beside it. The RTF file is the output, so no office
// suite is involved.
#include "batch/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/file_info.h"
#include "platform/program_directory.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

// The directory is joined without a slash, so the macro's value has to end in one.
const std::string kWorker = std::string(QUILLMARK_PROGRAM_DIR) + "quillmark-cli";

// What the pool tells its host, the way the desktop's host receives it.
class PoolHost : public ConversionHost {
public:
    ConvertSettings settings;
    // Keyed by an entry's row, not by its place in the list. A row that is not here gets empty
    // passwords.
    std::map<int, RowPasswords> passwords;
    // Rows in the order they were asked for, which can differ from run to run when there is more
    // than one worker.
    std::vector<int> passwordRows;
    std::vector<std::string> messages;
    std::vector<FileReport> outcomes;
    int endOfRunCalls = 0;
    // Runs on every page progress report when set. Calling an empty std::function throws, hence
    // the check before the call.
    std::function<void()> onPage;

    RowPasswords rowPasswords(int row) override {
        passwordRows.push_back(row);
        auto found = passwords.find(row);
        return found == passwords.end() ? RowPasswords{} : found->second;
    }
    void showFileProgress(int, const std::string&) override {}
    void showPageProgress(int, const std::string&) override {
        if (onPage) onPage();
    }
    void showRunMessage(const std::string& text) override { messages.push_back(text); }
    void endOfRun() override { ++endOfRunCalls; }
    void showFileOutcome(const FileReport& report) override { outcomes.push_back(report); }
    std::int64_t writerWindow() override { return 0; }
    ConvertSettings currentSettings() override { return settings; }
};

// A PDF whose pages say "<word> page N".
std::string writePdf(const test::TempDir& dir, const std::string& name, const std::string& word, int pages) {
    test::PdfBuilder pdf;
    int font = pdf.addStandardFont("Helvetica");
    for (int p = 1; p <= pages; ++p) {
        test::PdfPage page;
        page.fonts = {{"F1", font}};
        // The word goes into a PDF string literal as it is, so it must hold no backslash or
        // unbalanced parenthesis. Tests look for the same text, such as "Alpha page 2", in the
        // RTF.
        page.content = "BT /F1 24 Tf 72 700 Td (" + word + " page " + std::to_string(p) + ") Tj ET";
        pdf.addPage(page);
    }
    const std::string path = dir.file(name);
    pdf.write(path);
    return path;
}

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Working files the run left in the folder.
std::vector<std::string> leftovers(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        const std::string name = item.path().filename().string();
        // Searching backwards from position 0 can match only there, so this is a test for the
        // prefix. Subfolders are not entered.
        if (name.rfind(".~qm-", 0) == 0) found.push_back(name);
    }
    return found;
}

// Holds the surroundings of one run. A test fills entries and host first, calls run(), then reads
// the reports from the returned ConversionRun and what the host was told from host. The object has
// to outlive the returned run, whose shell callbacks capture this.
struct PoolRun {
    test::TempDir dir;
    PoolHost host;
    ManualResetEvent stopEvent;
    std::vector<ConversionEntry> entries;
    std::vector<std::string> opened, explored;

    ConversionRun run(int workers, std::vector<std::string> command = {kWorker, "worker"}) {
        ConversionRun conversion{host, entries, stopEvent, {}, {}, {}};
        conversion.services.rtfIsOutput = true;
        // The shell callbacks note the path they get and open nothing, so a test can count them
        // and no viewer starts.
        conversion.services.shellOpen = [this](const std::string& path) { opened.push_back(path); };
        conversion.services.shellExplore = [this](const std::string& folder) { explored.push_back(folder); };
        conversionWorkerPool(conversion, WorkerPoolOptions{workers, std::move(command)});
        return conversion;
    }
};

TEST(WorkerPool, ConvertsEveryFileOnceWithTheHostsPasswordsAndSettings) {
    PoolRun pool;
    const std::string plain = writePdf(pool.dir, "plain.pdf", "Alpha", 3);
    const std::string secret = pool.dir.file("secret.pdf");
    // The passwords hold a tab and a newline. The host knows just the user password, and the file
    // opens only if its tab reaches the worker unchanged.
    ASSERT_TRUE(test::encryptPdf(writePdf(pool.dir, "clear.pdf", "Bravo", 2), secret, "us\ter", "own\ner"));
    std::filesystem::remove(pool.dir.file("clear.pdf"));
    const std::string locked = pool.dir.file("locked.pdf");
    // The same encrypted bytes under another name, but its row has no password. One opening and
    // the other failing shows that passwords are matched by row.
    std::filesystem::copy_file(secret, locked);
    const std::string broken = pool.dir.write("broken.pdf", "not a PDF at all");
    const std::string other = writePdf(pool.dir, "other.pdf", "Charlie", 2);
    // Rows as a desktop list has them: not the list's order.
    pool.entries = {{plain, 4}, {secret, 7}, {locked, 2}, {broken, 9}, {other, 5}};
    // Row 7 is secret.pdf, the second entry; the owner password is left empty.
    pool.host.passwords[7] = {"", "us\ter"};
    pool.host.settings.pageRange = 1;
    pool.host.settings.startPage = 1;
    pool.host.settings.endPage = 2;

    ConversionRun run = pool.run(2);

    // The loop below indexes reports and entries alike: reports keep the order of the entries,
    // whichever worker finishes first.
    ASSERT_EQ(run.reports.size(), 5u);
    const FileResult expected[] = {FileResult::Converted, FileResult::Converted, FileResult::NotOpened,
                                   FileResult::NotOpened, FileResult::Converted};
    for (std::size_t i = 0; i < run.reports.size(); ++i) {
        const FileReport& report = run.reports[i];
        EXPECT_EQ(report.path, pool.entries[i].path);
        EXPECT_EQ(report.row, pool.entries[i].row);
        EXPECT_EQ(report.result, expected[i]) << report.path << ": " << report.reason;
    }
    EXPECT_EQ(run.reports[2].reason, "cannot be opened: a wrong or missing password");
    // The page range came from the host: two of plain.pdf's three pages.
    EXPECT_EQ(run.reports[0].pageCount, 3);
    EXPECT_EQ(run.reports[0].pagesConverted, 2);
    const std::string alpha = contentOf(replaceExtension(plain, ".rtf"));
    // The count alone would not show which pages were taken, so the text of page 2 has to be there
    // and that of page 3 missing.
    EXPECT_NE(alpha.find("Alpha page 2"), std::string::npos);
    EXPECT_EQ(alpha.find("Alpha page 3"), std::string::npos);
    EXPECT_NE(contentOf(replaceExtension(secret, ".rtf")).find("Bravo page 1"), std::string::npos);
    EXPECT_NE(contentOf(replaceExtension(other, ".rtf")).find("Charlie page 2"), std::string::npos);

    // Every outcome reached the host once; the run ended once and showed the folder.
    EXPECT_EQ(pool.host.outcomes.size(), 5u);
    EXPECT_EQ(pool.host.endOfRunCalls, 1);
    // Five files less the locked and the broken one leave three outputs. For these the folder is
    // shown once and no file is opened by itself.
    EXPECT_EQ(run.producedFiles.size(), 3u);
    EXPECT_EQ(pool.explored.size(), 1u);
    EXPECT_TRUE(pool.opened.empty());
    // Two workers ask in no fixed order, so the rows are sorted first. Each row is asked for once,
    // also for files that need no password.
    std::vector<int> rows = pool.host.passwordRows;
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<int>{2, 4, 5, 7, 9}));
    EXPECT_TRUE(leftovers(pool.dir.path()).empty());
}

TEST(WorkerPool, AFileWhoseWorkerDiesFailsAloneWithTheReason) {
    // A worker that reads the run, claims one entry and is killed.
    const std::string dies =
        "IFS= read -r header; n=${header#run\t}; n=${n%%\t*}; i=0; "
        "while [ $i -lt $n ]; do IFS= read -r line; i=$((i+1)); done; "
        "echo claim; IFS= read -r answer; kill -KILL $$";
    // The \t in the script is a real tab by the time the shell reads it. From a header of run,
    // tab, 2, tab and a word, the first expansion strips the front and the second cuts from the
    // next tab on, which leaves 2 entry lines to read before the claim.
    PoolRun pool;
    pool.entries = {{writePdf(pool.dir, "a.pdf", "A", 1), 1}, {writePdf(pool.dir, "b.pdf", "B", 1), 2}};

    // With a single worker one entry is claimed when it dies. The other was never handed out and
    // no further worker takes it, so it ends as NotReached and not as a failure.
    ConversionRun run = pool.run(1, {"/bin/sh", "-c", dies});

    ASSERT_EQ(run.reports.size(), 2u);
    EXPECT_EQ(run.reports[0].result, FileResult::WriterFailed);
    // The signal's wording depends on the platform, so the expected text is built with the same
    // strsignal call.
    EXPECT_EQ(run.reports[0].reason, "the worker process converting it ended unexpectedly: it was killed by signal 9 (" +
                                         std::string(strsignal(9)) + ")");
    EXPECT_EQ(run.reports[1].result, FileResult::NotReached);
    EXPECT_EQ(pool.host.outcomes.size(), 2u);
}

TEST(WorkerPool, AWorkerThatCannotStartFailsEveryFileWithTheReason) {
    PoolRun pool;
    pool.entries = {{writePdf(pool.dir, "a.pdf", "A", 1), 1}, {writePdf(pool.dir, "b.pdf", "B", 1), 2}};

    ConversionRun run = pool.run(2, {pool.dir.file("no-such-program")});

    // Here both files fail with the reason, unlike entries left unclaimed by a worker that did
    // start, which end as NotReached.
    for (const FileReport& report : run.reports) {
        EXPECT_EQ(report.result, FileResult::WriterFailed);
        EXPECT_NE(report.reason.find("no worker process could be started: cannot start"), std::string::npos)
            << report.reason;
    }
    // Failing to start still counts as an ended run, so the host hears of it once; a stopped run
    // does not tell it.
    EXPECT_EQ(pool.host.endOfRunCalls, 1);
}

TEST(WorkerPool, AStopStopsEveryWorkerAndLeavesNothingHalfMade) {
    PoolRun pool;
    // Forty pages a file keep both workers busy well past the first page report, which sets off
    // the stop.
    for (int i = 0; i < 6; ++i) {
        pool.entries.push_back({writePdf(pool.dir, "f" + std::to_string(i) + ".pdf", "Stop", 40), i + 1});
    }
    // The stop comes while pages are being converted.
    pool.host.onPage = [&] { pool.stopEvent.set(); };

    ConversionRun run = pool.run(2);

    ASSERT_EQ(run.reports.size(), 6u);
    int stopped = 0;
    for (const FileReport& report : run.reports) {
        // A file may be finished before the stop reaches its worker, so Converted is allowed as
        // well.
        EXPECT_TRUE(report.result == FileResult::Stopped || report.result == FileResult::Converted)
            << report.path << ": " << report.reason;
        if (report.result == FileResult::Stopped) {
            ++stopped;
            // No RTF may stand under the final name; the check for leftovers below covers the
            // working files.
            EXPECT_FALSE(fileExists(replaceExtension(report.path, ".rtf"))) << report.path;
        }
    }
    // Two workers have at most two files in hand when the stop comes, so at least 6 - 2 = 4 must
    // be Stopped. Files not yet claimed count as Stopped here, not as NotReached.
    EXPECT_GE(stopped, 4);
    EXPECT_TRUE(leftovers(pool.dir.path()).empty());
    // A stopped run does not end as a finished one: the shell shows the stop itself.
    EXPECT_EQ(pool.host.endOfRunCalls, 0);
}

TEST(WorkerPool, APageRangeBeyondAFileEndsTheRunWithTheMessage) {
    PoolRun pool;
    // The short file is the largest, so the worker takes it first.
    pool.entries = {{writePdf(pool.dir, "later.pdf", "Later", 3), 1},
                    {writePdf(pool.dir, "short.pdf", std::string(3000, 'S'), 1), 2},
                    {writePdf(pool.dir, "other.pdf", "Other", 2), 3}};
    // The range starts at page 2 and short.pdf has one page, so nothing in it can be converted.
    // Its word of 3000 letters makes it the largest file all the same.
    pool.host.settings.pageRange = 1;
    pool.host.settings.startPage = 2;
    pool.host.settings.endPage = 3;

    // One worker makes the order certain; a second one could be converting another file when the
    // range fails.
    ConversionRun run = pool.run(1);

    EXPECT_EQ(run.reports[0].result, FileResult::NotReached);
    EXPECT_EQ(run.reports[1].result, FileResult::EmptyPageRange);
    EXPECT_EQ(run.reports[2].result, FileResult::NotReached);
    ASSERT_EQ(pool.host.messages.size(), 1u);
    EXPECT_NE(pool.host.messages[0].find("file only contain 1 pages"), std::string::npos) << pool.host.messages[0];
}

// A worker that is gone before it has read the run: the pool's writes fail, the program goes on.
TEST(WorkerPool, AWorkerGoneBeforeItReadsTheRunFailsItsFilesWithoutEndingTheProgram) {
    PoolRun pool;
    // More than a pipe holds, so the writes of the run's list meet the closed pipe.
    for (int i = 0; i < 2000; ++i) {
        // These files are never created. Each path has at least 84 characters, so 2000 of them
        // make 168,000 bytes or more, above the 65,536 a Linux pipe holds by default.
        pool.entries.push_back({pool.dir.file("a-long-name-for-a-file-that-is-never-converted-" + std::to_string(i) +
                                              "-padding-padding-padding-padding.pdf"),
                                i + 1});
    }
    // The shell exits without reading. Writing to a pipe with no reader raises SIGPIPE, which ends
    // a process by default, so getting past this call is part of the check.
    ConversionRun run = pool.run(2, {"/bin/sh", "-c", "exit 0"});
    ASSERT_EQ(run.reports.size(), 2000u);
    // No entry was claimed, so the files are NotReached, yet the host still gets an outcome for
    // each.
    EXPECT_EQ(run.reports[0].result, FileResult::NotReached) << run.reports[0].reason;
    EXPECT_EQ(pool.host.outcomes.size(), 2000u);
}

}  // namespace
}  // namespace quillmark
