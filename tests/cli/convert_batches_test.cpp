// quillmark-cli convert over batches: several worker processes (--jobs), shares of a batch for
// several machines (--shard) and the per-file report (--report), with the real companion writer
// and no office suite (--format rtf).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "platform/file_info.h"
#include "platform/process_runner.h"
#include "platform/process_table.h"
#include "tests/cli/cli_run.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

using test::runCli;

// Builds a PDF of the given number of pages, makes the folders its name needs and returns the full
// path. The word and page number stand on every page, so files given different words differ in
// content.
std::string writePdf(const test::TempDir& dir, const std::string& name, int pages, const std::string& word) {
    test::PdfBuilder pdf;
    int font = pdf.addStandardFont("Helvetica");
    for (int p = 1; p <= pages; ++p) {
        test::PdfPage page;
        page.fonts = {{"F1", font}};
        page.content = "BT /F1 14 Tf 72 700 Td (" + word + " page " + std::to_string(p) + ") Tj 0 -20 Td (" +
                       "some more words on the line below) Tj ET";
        pdf.addPage(page);
    }
    std::string path = dir.file(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    pdf.write(path);
    return path;
}

// Puts the common options before those of the test. The empty settings file is written on the
// first call for a folder and reused by later ones; it lies in the root of the temporary folder,
// outside the batches.
std::vector<std::string> convertArguments(const test::TempDir& dir, std::vector<std::string> more) {
    std::string settings = dir.file("Settings.ini");
    if (!fileExists(settings)) dir.write("Settings.ini", "");
    std::vector<std::string> arguments = {"convert", "--settings", settings, "--format", "rtf"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// A small batch in a folder: files of different lengths, a locked one without its password and
// one that is no PDF, so failures and skips are part of it.
std::vector<std::string> writeBatch(const test::TempDir& dir, const std::string& folder) {
    std::vector<std::string> documents;
    // The page counts 1 + (i * 5) % 9 for i = 0 to 6 are 1, 6, 2, 7, 3, 8 and 4, so no two files
    // are equally long. Odd numbers go into sub/, which makes the run descend into folders. File
    // 3, for one, is sub/file-3.pdf with 7 pages, a number the progress check of the first test
    // relies on.
    for (int i = 0; i < 7; ++i) {
        std::string name = folder + "/" + (i % 2 ? "sub/" : "") + "file-" + std::to_string(i) + ".pdf";
        writePdf(dir, name, 1 + (i * 5) % 9, "File" + std::to_string(i));
        // Swaps the four characters ".pdf" for ".rtf". The names stay relative to the temporary
        // folder, so callers pass them through dir.file().
        documents.push_back(name.substr(0, name.size() - 4) + ".rtf");
    }
    // The unlocked source lies in src/, outside the batch folder, so that it is not converted as
    // well. With the locked and the broken file a batch holds 7 + 2 = 9 files, of which 7 can be
    // converted.
    EXPECT_TRUE(test::encryptPdf(writePdf(dir, "src/locked.pdf", 2, "Locked"), dir.file(folder + "/locked.pdf"),
                                 "user", "owner"));
    dir.write(folder + "/broken.pdf", "%PDF-1.4 this is not a PDF file");
    return documents;
}

// The report's lines checked by Python's own JSON reader: one object per line with the fields.
std::map<std::string, std::string> statusesInReport(const std::string& reportPath) {
    // The >= on sets lets a report carry further fields but none of these six may be absent. A
    // failed assert or a line that is not JSON ends Python with a nonzero status, which the check
    // after the wait turns into a test failure.
    const std::string script =
        "import json,sys\n"
        "for line in open(sys.argv[1], encoding='utf-8'):\n"
        "    o = json.loads(line)\n"
        "    assert set(o) >= {'path','status','reason','pages','seconds','output'}, o\n"
        "    assert isinstance(o['pages'], int) and o['seconds'] >= 0, o\n"
        "    print(o['status'] + '\\t' + o['path'])\n";
    // The list goes to a folder of its own, so that it does not turn up among the files of the
    // test that asks.
    test::TempDir scratch;
    const std::string out = scratch.file("statuses.txt");
    ProcessOptions options;
    options.outputFile = out;
    ChildProcess python;
    std::map<std::string, std::string> statuses;
    if (!python.start({"/usr/bin/python3", "-c", script, reportPath}, options)) {
        ADD_FAILURE() << "python3 cannot be started";
        return statuses;
    }
    // A wait that yields no exit status counts as -1 and so fails like a nonzero one.
    EXPECT_EQ(python.wait().value_or(-1), 0) << test::readFile(out);
    std::istringstream lines(test::readFile(out));
    for (std::string line; std::getline(lines, line);) {
        // The script prints the status first, so the first tab is the separator even if a path has
        // tabs in it.
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        // emplace refuses a path that is already there: the test fails and the first status is
        // kept. This is how callers learn that a file was reported twice, also across joined
        // reports.
        EXPECT_TRUE(statuses.emplace(line.substr(tab + 1), line.substr(0, tab)).second) << "reported twice: " << line;
    }
    return statuses;
}

// Converts two equal batches, one with a single job and one with two, then compares the documents
// byte by byte and checks both reports against the known outcome of each file.
TEST(ConvertBatches, TwoJobsMakeTheSameDocumentsAsOneAndReportEveryFile) {
    test::TempDir dir;
    std::vector<std::string> one = writeBatch(dir, "one");
    writeBatch(dir, "two");
    const std::string oneReport = dir.file("one.jsonl");
    const std::string twoReport = dir.file("two.jsonl");
    // Only this run is given a file that does not exist, so its report has 10 entries against 9
    // for the other. Skipped files alone make the status 1, which is why both runs expect it.
    test::CliResult first = runCli(dir, convertArguments(dir, {"--jobs", "1", "--report", oneReport, dir.file("one"),
                                                               dir.file("missing.pdf")}));
    test::CliResult second = runCli(dir, convertArguments(dir, {"--jobs", "2", "--report", twoReport, dir.file("two")}));
    EXPECT_EQ(first.status, 1) << first.err;
    EXPECT_EQ(second.status, 1) << second.err;
    EXPECT_NE(second.err.find("with 2 worker processes"), std::string::npos) << second.err;
    EXPECT_NE(second.err.find("Converted 7 of 9 files; 0 failed, 2 skipped."), std::string::npos) << second.err;
    EXPECT_NE(second.err.find("file-3.pdf: Page 7 of 7, 100%"), std::string::npos) << second.err;
    for (const std::string& document : one) {
        // Dropping the three letters "one" leaves the rest of the path: "one/sub/file-1.rtf"
        // becomes "two/sub/file-1.rtf".
        const std::string twin = "two" + document.substr(3);
        ASSERT_TRUE(fileExists(dir.file(document))) << document;
        ASSERT_TRUE(fileExists(dir.file(twin))) << twin;
        EXPECT_EQ(test::readFile(dir.file(document)), test::readFile(dir.file(twin))) << document;
        EXPECT_NE(second.out.find(dir.file(twin) + "\n"), std::string::npos) << second.out;
    }

    for (const std::string& run : {std::string("one"), std::string("two")}) {
        std::map<std::string, std::string> statuses = statusesInReport(dir.file(run + ".jsonl"));
        // The size is checked before the lookups below, because operator[] adds an empty status
        // for a path that is not in the map.
        EXPECT_EQ(statuses.size(), run == "one" ? 10u : 9u) << test::readFile(dir.file(run + ".jsonl"));
        EXPECT_EQ(statuses[dir.file(run + "/locked.pdf")], "skipped");
        EXPECT_EQ(statuses[dir.file(run + "/broken.pdf")], "skipped");
        EXPECT_EQ(statuses[dir.file(run + "/sub/file-3.pdf")], "converted");
        if (run == "one") {
            EXPECT_EQ(statuses[dir.file("missing.pdf")], "skipped");
        }
    }
    // No working file stays anywhere.
    for (auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        // rfind with position 0 matches only at the start of the name, so npos means that the name
        // does not begin with this prefix.
        EXPECT_EQ(entry.path().filename().string().rfind(".~qm-", 0), std::string::npos) << entry.path();
    }
}

// N runs with --shard K/N convert every file exactly once between them.
TEST(ConvertBatches, ShardsOfABatchConvertEveryFileOnce) {
    test::TempDir dir;
    std::vector<std::string> documents = writeBatch(dir, "batch");
    // Counts how often each path is reported, whatever its status. The locked and the broken file
    // count too, hence 9 paths and not 7.
    std::map<std::string, int> converted;
    for (int k = 1; k <= 3; ++k) {
        const std::string report = dir.file("share-" + std::to_string(k) + ".jsonl");
        test::CliResult result = runCli(dir, convertArguments(dir, {"--shard", std::to_string(k) + "/3", "--report",
                                                                    report, dir.file("batch")}));
        EXPECT_NE(result.err.find("Share " + std::to_string(k) + " of 3"), std::string::npos) << result.err;
        for (const auto& [path, status] : statusesInReport(report)) ++converted[path];
        for (const std::string& document : documents) {
            // A document missing from this run's output belongs to another share.
            if (result.out.find(dir.file(document)) == std::string::npos) continue;
            EXPECT_TRUE(fileExists(dir.file(document)));
            std::filesystem::remove(dir.file(document));  // the next share must not find it made
        }
    }
    EXPECT_EQ(converted.size(), 9u);
    for (const auto& [path, times] : converted) EXPECT_EQ(times, 1) << path;
}

// Files that would write one document (a.pdf and a.PDF) fall in one share whatever the number
// of shares: that share converts the first and names the other, so no document is written twice.
TEST(ConvertBatches, CollidingNamesMeetInOneShare) {
    test::TempDir dir;
    // Seven files for four documents: a, report and sub/e have two sources each, b has one. The
    // names differ only in case, so the file system must tell case apart.
    for (const char* name : {"a.pdf", "a.PDF", "b.pdf", "report.pdf", "report.Pdf", "sub/e.pdf", "sub/e.PDF"}) {
        writePdf(dir, std::string("batch/") + name, 1, "Words");
    }
    std::map<std::string, std::string> statuses;
    // Counts the lines on standard output, where the program prints the path of each finished
    // document.
    std::map<std::string, int> outputs;
    for (int k = 1; k <= 3; ++k) {
        const std::string report = dir.file("share-" + std::to_string(k) + ".jsonl");
        test::CliResult result = runCli(dir, convertArguments(dir, {"--shard", std::to_string(k) + "/3", "--report",
                                                                    report, dir.file("batch")}));
        for (const auto& [path, status] : statusesInReport(report)) {
            // The map is kept over all three shares, so a path that an earlier share reported is
            // refused here.
            EXPECT_TRUE(statuses.emplace(path, status).second) << path << " is in two shares";
        }
        std::istringstream produced(result.out);
        for (std::string line; std::getline(produced, line);) ++outputs[line];
    }
    EXPECT_EQ(statuses.size(), 7u);
    for (const std::string document : {"a.rtf", "b.rtf", "report.rtf", "sub/e.rtf"}) {
        EXPECT_EQ(outputs[dir.file("batch/" + document)], 1) << document;
    }
    // Every output line was counted, so a fifth entry would be a document or a line that nobody
    // expects. A document that is absent already fails in the loop above.
    EXPECT_EQ(outputs.size(), 4u);
    int skipped = 0;
    // The comparison binds tighter than +=, so each skipped file adds 1 and any other adds 0.
    for (const auto& [path, status] : statuses) skipped += status == "skipped";
    EXPECT_EQ(skipped, 3);
}

// The README's recipe for GNU parallel, run as it is written there, on this host alone (":" is the
// local host) with three shares over a folder with colliding names: every file is converted once,
// and the reports joined give the whole batch, one line per file.
TEST(ConvertBatches, TheGnuParallelRecipeOfTheReadmeConvertsEveryFileOnce) {
    const std::string readme = test::readFile(std::string(QUILLMARK_SOURCE_DIR) + "/README.md");
    const std::size_t start = readme.find("N=16; seq 1 $N | parallel");
    ASSERT_NE(start, std::string::npos) << "the recipe is gone from the README";
    // Looks for the quote that closes the command, at the end of a line, from the convert call
    // onwards, so that an earlier quote does not cut the recipe short. If the convert call is not
    // found, the outer search starts at npos and fails too, which the next check catches.
    const std::size_t end = readme.find("\"\n", readme.find("quillmark-cli convert", start));
    ASSERT_NE(end, std::string::npos);
    // The + 1 keeps the closing quote, without which bash could not parse the recipe; the line
    // break is left out.
    std::string recipe = readme.substr(start, end + 1 - start);

    test::TempDir dir;
    // Nine files with three colliding pairs, which makes six documents.
    const std::vector<std::string> names = {"a.pdf", "a.PDF", "b.pdf", "report.pdf", "report.Pdf", "sub/e.pdf",
                                            "sub/e.PDF", "sub/f.pdf", "sub/deeper/g.pdf"};
    for (const std::string& name : names) writePdf(dir, "data/pdfs/" + name, 2, "Words");
    std::filesystem::create_directories(dir.file("data/reports"));
    // Changes the first occurrence only. A failed ASSERT in a lambda leaves the lambda, not the
    // test: the failure is recorded and the remaining steps still run.
    auto replace = [&recipe](const std::string& from, const std::string& to) {
        const std::size_t at = recipe.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        recipe.replace(at, from.size(), to);
    };
    replace("N=16", "N=3");
    replace("--sshlogin host1,host2,host3,host4", "--sshlogin :");
    replace("/data/reports/", dir.file("data/reports/"));
    replace("/data/pdfs", dir.file("data/pdfs"));

    const std::string log = dir.file("parallel.log");
    ProcessOptions options;
    options.outputFile = log;
    // The program's folder comes first in PATH, so that a plain quillmark-cli in the recipe finds
    // the built one. HOME points into the temporary folder because GNU parallel keeps its own
    // files below it.
    options.extraEnvironment = {"PATH=" + std::string(QUILLMARK_PROGRAM_DIR) + ":/usr/local/bin:/usr/bin:/bin",
                                "HOME=" + dir.path()};
    ChildProcess shell;
    ASSERT_TRUE(shell.start({"/bin/bash", "-c", recipe}, options)) << shell.errorText();
    // The exit status is not looked at: a share with a colliding pair skips a file and so ends
    // with status 1 even when all went well. The reports decide instead.
    shell.wait();
    for (int k = 1; k <= 3; ++k) {
        ASSERT_TRUE(fileExists(dir.file("data/reports/share-" + std::to_string(k) + ".jsonl")))
            << "GNU parallel did not run share " << k << ":\n"
            << test::readFile(log);
    }

    std::string joined;
    // Each report must end with a line break, or the last object of one share and the first of the
    // next would form one line that is not valid JSON.
    for (int k = 1; k <= 3; ++k) joined += test::readFile(dir.file("data/reports/share-" + std::to_string(k) + ".jsonl"));
    const std::string all = dir.write("all.jsonl", joined);
    std::map<std::string, std::string> statuses = statusesInReport(all);
    EXPECT_EQ(statuses.size(), names.size()) << joined;
    int converted = 0;
    for (const auto& [path, status] : statuses) converted += status == "converted";
    EXPECT_EQ(converted, 6) << joined;  // every name but one of each colliding pair
    // The recipe does not go through convertArguments with its --format rtf, so the documents
    // expected here are .docx files.
    for (const char* document : {"a.docx", "b.docx", "report.docx", "sub/e.docx", "sub/f.docx", "sub/deeper/g.docx"}) {
        EXPECT_TRUE(fileExists(dir.file(std::string("data/pdfs/") + document))) << document;
    }
}

// Ctrl+C during a run with three workers: all stop at once, nothing half-made stays, documents
// already finished stay, and no worker or companion writer outlives the run. (The workers take the
// largest files first: two take the long ones, the third the short one, which it finishes.)
TEST(ConvertBatches, InterruptStopsEveryWorker) {
    test::TempDir dir;
    std::string first = writePdf(dir, "docs/a-first.pdf", 1, "First");
    // 3000 pages keep two workers busy long enough for the signal to arrive in the middle of both
    // files.
    std::string longOne = writePdf(dir, "docs/b-long.pdf", 3000, "Long");
    std::string longTwo = writePdf(dir, "docs/c-long.pdf", 3000, "Longer");
    test::CliProcess cli(dir, convertArguments(dir, {"--jobs", "3", "--report", dir.file("report.jsonl"),
                                                     dir.file("docs")}));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Waits until both long files have reported a page and the short one has its document; a
    // signal sent earlier could find a worker that has not started. The deadline keeps a hanging
    // run from blocking the test.
    while ((cli.errorSoFar().find("b-long.pdf: Page") == std::string::npos ||
            cli.errorSoFar().find("c-long.pdf: Page") == std::string::npos || !fileExists(dir.file("docs/a-first.rtf"))) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Ends the test here if the wait ran out before this file showed progress.
    ASSERT_NE(cli.errorSoFar().find("c-long.pdf: Page"), std::string::npos) << cli.errorSoFar();
    // The process id is taken before wait() collects the program. It is used as the group id,
    // which requires that the program leads a process group of its own.
    const pid_t group = cli.pid();
    // A positive id signals this one process and not its group, so the workers have to be stopped
    // by the program itself.
    ASSERT_EQ(kill(cli.pid(), SIGINT), 0);
    test::CliResult result = cli.wait();
    // 130 is 128 + 2, the usual status for an end by SIGINT.
    EXPECT_EQ(result.status, 130) << result.err;
    EXPECT_TRUE(livingProcessesInGroup(group).empty()) << "a worker outlived the run";
    // The full list of names shows in one step that the finished document is kept and that neither
    // a partial document nor a working file is left. The report lies one folder higher and so does
    // not appear.
    EXPECT_EQ(test::namesIn(dir.file("docs")),
              (std::vector<std::string>{"a-first.pdf", "a-first.rtf", "b-long.pdf", "c-long.pdf"}));
    EXPECT_NE(result.err.find("stopped: " + longOne), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("stopped: " + longTwo), std::string::npos) << result.err;
    std::map<std::string, std::string> statuses = statusesInReport(dir.file("report.jsonl"));
    // The report must be complete after an interrupt as well: the finished file keeps its status
    // and both unfinished ones are listed as stopped.
    EXPECT_EQ(statuses[first], "converted");
    EXPECT_EQ(statuses[longOne], "stopped");
    EXPECT_EQ(statuses[longTwo], "stopped");
}

}  // namespace
}  // namespace quillmark
