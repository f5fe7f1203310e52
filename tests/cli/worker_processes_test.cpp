#include "cli/worker_processes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>

namespace quillmark::cli {
namespace {

std::vector<ConversionEntry> entriesNamed(const std::vector<std::string>& names) {
    std::vector<ConversionEntry> entries;
    for (const std::string& name : names) entries.push_back({name, static_cast<int>(entries.size()) + 1});
    return entries;
}

// A worker that converts by claiming entries and reporting them converted; an entry named
// "crash" brings its process down, one named "empty range" ends the run for every worker.
void fakeWorker(const std::vector<ConversionEntry>& entries, ConversionServices services) {
    while (std::optional<std::size_t> index = services.claimEntry()) {
        const ConversionEntry& entry = entries[*index];
        if (entry.path == "crash") std::abort();
        services.fileStarted(entry.path, 3);
        FileReport report;
        report.path = entry.path;
        report.row = entry.row;
        report.pageCount = 3;
        report.result = FileResult::Converted;
        report.outputPath = entry.path + ".doc";
        if (entry.path == "empty range") {
            report.result = FileResult::EmptyPageRange;
            report.outputPath.clear();
            services.fileFinished(report);
            services.endClaims();
            return;
        }
        usleep(2000);  // long enough for the other workers to claim too
        services.fileFinished(report);
    }
}

// The processes this thread forked that are still there, as /proc lists them ("pid pid ").
std::string childrenOfThisThread() {
    std::ifstream in("/proc/self/task/" + std::to_string(gettid()) + "/children");
    std::string text;
    std::getline(in, text);
    return text;
}

TEST(WorkerProcesses, EveryEntryEndsOnceAndACrashFailsOnlyItsFile) {
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i) names.push_back(i == 11 ? "crash" : "file-" + std::to_string(i));
    ManualResetEvent stop;
    WorkerProcessRun run{3, entriesNamed(names), stop, {}, {}, {}, {}, {}};
    run.runWorker = [&](ConversionServices services, const std::function<void(int, const std::string&)>&) {
        fakeWorker(run.entries, std::move(services));
    };
    std::map<std::string, int> finished;
    run.fileFinished = [&](const FileReport& report) { ++finished[report.path]; };
    // The parent may start its threads once every worker is forked, and not before.
    std::vector<std::string> childrenWhenForked;
    run.workersForked = [&] { childrenWhenForked.push_back(childrenOfThisThread()); };

    std::vector<FileReport> reports = convertInWorkerProcesses(run);
    ASSERT_EQ(childrenWhenForked.size(), 1u);
    EXPECT_EQ(std::count(childrenWhenForked[0].begin(), childrenWhenForked[0].end(), ' '), 3) << childrenWhenForked[0];
    ASSERT_EQ(reports.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(reports[i].path, names[i]);
        EXPECT_EQ(reports[i].row, static_cast<int>(i) + 1);
        EXPECT_EQ(finished[names[i]], 1) << "each outcome is told once";
        if (names[i] == "crash") {
            EXPECT_EQ(reports[i].result, FileResult::WriterFailed);
            EXPECT_NE(reports[i].reason.find("killed by signal " + std::to_string(SIGABRT)), std::string::npos)
                << reports[i].reason;
        } else {
            // The other workers carry on with the rest of the list.
            EXPECT_EQ(reports[i].result, FileResult::Converted);
            EXPECT_EQ(reports[i].outputPath, names[i] + ".doc");
            EXPECT_EQ(reports[i].pageCount, 3);
        }
    }
}

TEST(WorkerProcesses, AnEndedRunLeavesTheRestUnreached) {
    std::vector<std::string> names = {"empty range"};
    for (int i = 0; i < 40; ++i) names.push_back("later-" + std::to_string(i));
    ManualResetEvent stop;
    WorkerProcessRun run{2, entriesNamed(names), stop, {}, {}, {}, {}, {}};
    run.runWorker = [&](ConversionServices services, const std::function<void(int, const std::string&)>&) {
        fakeWorker(run.entries, std::move(services));
    };
    std::vector<FileReport> reports = convertInWorkerProcesses(run);
    EXPECT_EQ(reports[0].result, FileResult::EmptyPageRange);
    // The other worker may finish the file it had in hand; nothing is claimed after the end.
    int converted = 0;
    for (std::size_t i = 1; i < reports.size(); ++i) {
        if (reports[i].result == FileResult::Converted) {
            ++converted;
            continue;
        }
        EXPECT_EQ(reports[i].result, FileResult::NotReached) << names[i];
        EXPECT_EQ(reports[i].reason, "not reached: the run ended before it");
    }
    EXPECT_LE(converted, 2);
}

}  // namespace
}  // namespace quillmark::cli

namespace quillmark::cli {
namespace {

// A worker forked while another thread of the program holds a lock would wait for it forever, so
// with a second thread running no worker starts and every entry fails with the reason.
TEST(WorkerProcesses, NothingIsForkedWhileAnotherThreadRuns) {
    ManualResetEvent stop;
    WorkerProcessRun run{2, entriesNamed({"a", "b"}), stop, {}, {}, {}, {}, {}};
    bool workerRan = false;
    run.runWorker = [&](ConversionServices, const std::function<void(int, const std::string&)>&) { workerRan = true; };
    bool forked = false;
    run.workersForked = [&] { forked = true; };

    ManualResetEvent release;
    std::thread other([&] { release.waitFor(std::chrono::minutes(10)); });
    std::vector<FileReport> reports = convertInWorkerProcesses(run);
    release.set();
    other.join();

    EXPECT_FALSE(forked);
    EXPECT_FALSE(workerRan);
    ASSERT_EQ(reports.size(), 2u);
    for (const FileReport& report : reports) {
        EXPECT_EQ(report.result, FileResult::WriterFailed);
        EXPECT_NE(report.reason.find("other threads"), std::string::npos) << report.reason;
    }
    // Once the thread has ended, the same run forks its workers.
    run.runWorker = [&](ConversionServices services, const std::function<void(int, const std::string&)>&) {
        fakeWorker(run.entries, std::move(services));
    };
    reports = convertInWorkerProcesses(run);
    EXPECT_TRUE(forked);
    for (const FileReport& report : reports) EXPECT_EQ(report.result, FileResult::Converted) << report.reason;
}

}  // namespace
}  // namespace quillmark::cli
