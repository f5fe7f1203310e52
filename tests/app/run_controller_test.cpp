// The run controller on its own, with a scripted conversion on the run's thread: what it signals
// (progress, each file's outcome, the end of the file loop, the run's end and its tally) and in
// which order, what the conversion receives from the window (a copy of the settings, a row's
// passwords), a stop, a second start while the worker is still finishing, a worker that throws,
// and the controller going away during a run.

#include "app/run_controller.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <stdexcept>

#include "tests/app/desktop_test_support.h"

namespace quillmark {
namespace {

FileReport reportOf(const ConversionEntry& entry, FileResult result, const std::string& reason = {}) {
    FileReport report;
    report.path = entry.path;
    report.row = entry.row;
    report.result = result;
    report.reason = reason;
    if (result == FileResult::Converted) report.outputPath = entry.path + ".doc";
    return report;
}

// Waits on the run's thread until the stop event is set, polling as the worker does.
bool waitForStop(ConversionRun& run) {
    for (int i = 0; i < 4000; ++i) {
        if (run.stopEvent.waitFor(std::chrono::milliseconds(5))) return true;
    }
    return false;
}

class RunControllerTest : public ::testing::Test {
protected:
    // Every signal of the controller as a line, in the order they came.
    void record(RunController& controller) {
        QObject::connect(&controller, &RunController::fileProgress, [this](int position, const QString& text) {
            events << QStringLiteral("file %1 %2").arg(position).arg(text);
        });
        QObject::connect(&controller, &RunController::pageProgress, [this](int position, const QString& text) {
            events << QStringLiteral("page %1 %2").arg(position).arg(text);
        });
        QObject::connect(&controller, &RunController::messageRequested,
                         [this](const QString& text) { events << QStringLiteral("message ") + text; });
        QObject::connect(&controller, &RunController::fileFinished, [this](const FileReport& report) {
            events << QStringLiteral("outcome %1 %2").arg(report.row).arg(fileResultKind(report.result));
        });
        QObject::connect(&controller, &RunController::fileLoopEnded, [this] { events << QStringLiteral("loop ended"); });
        QObject::connect(&controller, &RunController::runEnded, [this](const RunTally& tally) {
            ended = tally;
            events << QStringLiteral("run ended");
        });
    }

    RunController::Window window() {
        RunController::Window shell;
        shell.rowPasswords = [](int row) {
            return RowPasswords{"owner-" + std::to_string(row), "user-" + std::to_string(row)};
        };
        shell.handle = [] { return std::int64_t{77}; };
        return shell;
    }

    ConvertSettings settings;
    QStringList events;
    std::optional<RunTally> ended;
};

TEST_F(RunControllerTest, SignalsProgressEachOutcomeTheLoopsEndAndTheRunsEndInOrder) {
    settings.pageZoom = 150;
    std::vector<RowPasswords> passwordsSeen;
    std::vector<int> zoomsSeen;
    std::int64_t handleSeen = 0;
    std::atomic<bool> messageReturned{false};
    const FileResult results[] = {FileResult::Converted, FileResult::NotOpened, FileResult::WriterFailed};
    RunController controller(settings, window(), [&](ConversionRun& run) {
        handleSeen = run.host.writerWindow();
        for (std::size_t i = 0; i < run.conversionList.size(); ++i) {
            const ConversionEntry& entry = run.conversionList[i];
            zoomsSeen.push_back(run.host.currentSettings().pageZoom);
            passwordsSeen.push_back(run.host.rowPasswords(entry.row));
            run.host.showFileProgress(static_cast<int>(i) * 50, "File " + std::to_string(i + 1));
            run.host.showPageProgress(100, "Page 1 of 1");
            run.reports.push_back(reportOf(entry, results[i], results[i] == FileResult::Converted ? "" : "why"));
            run.host.showFileOutcome(run.reports.back());
        }
        run.host.showRunMessage("Look");
        messageReturned = true;
        run.host.endOfRun();
        return 0;
    });
    record(controller);

    ASSERT_EQ(controller.start({{"/a.pdf", 1}, {"/b.pdf", 3}, {"/c.pdf", 4}}), RunController::Start::Started);
    EXPECT_TRUE(controller.running());
    EXPECT_TRUE(controller.converting());
    ASSERT_TRUE(test::waitUntil([&] { return ended.has_value(); }));

    EXPECT_EQ(events, (QStringList{"file 0 File 1", "page 100 Page 1 of 1", "outcome 1 converted",
                                   "file 50 File 2", "page 100 Page 1 of 1", "outcome 3 skipped",
                                   "file 100 File 3", "page 100 Page 1 of 1", "outcome 4 failed",
                                   "message Look", "loop ended", "run ended"}));
    EXPECT_TRUE(messageReturned);
    // The window's answers, asked on its own thread, reached the run's thread.
    ASSERT_EQ(passwordsSeen.size(), 3u);
    EXPECT_EQ(passwordsSeen[1].owner, "owner-3");
    EXPECT_EQ(passwordsSeen[2].user, "user-4");
    EXPECT_EQ(zoomsSeen, (std::vector<int>{150, 150, 150}));
    EXPECT_EQ(handleSeen, 77);

    EXPECT_EQ(ended->files, 3);
    EXPECT_EQ(ended->converted, 1);
    EXPECT_EQ(ended->skipped, 1);
    EXPECT_EQ(ended->failed, 1);
    EXPECT_EQ(ended->stopped, 0);
    EXPECT_FALSE(ended->stopRequested);
    EXPECT_FALSE(controller.running());
    EXPECT_FALSE(controller.converting());
}

TEST_F(RunControllerTest, StopEndsTheRunAtTheWorkersNextPollAndDropsItsLaterProgress) {
    std::atomic<bool> sawStop{false};
    RunController controller(settings, window(), [&](ConversionRun& run) {
        run.host.showFileProgress(50, "File 1 of 2");
        sawStop = waitForStop(run);
        // Progress after the stop does not overwrite what the window shows; outcomes still come.
        run.host.showFileProgress(60, "late");
        for (const ConversionEntry& entry : run.conversionList) {
            run.reports.push_back(reportOf(entry, FileResult::Stopped, "the run was stopped"));
            run.host.showFileOutcome(run.reports.back());
        }
        run.host.endOfRun();
        return 0;
    });
    record(controller);
    ASSERT_EQ(controller.start({{"/a.pdf", 1}, {"/b.pdf", 2}}), RunController::Start::Started);
    ASSERT_TRUE(test::waitUntil([&] { return events.contains("file 50 File 1 of 2"); }));

    controller.stop();
    EXPECT_FALSE(controller.converting());
    EXPECT_TRUE(controller.running());  // until the worker has ended
    ASSERT_TRUE(test::waitUntil([&] { return ended.has_value(); }));

    EXPECT_TRUE(sawStop);
    EXPECT_EQ(events, (QStringList{"file 50 File 1 of 2", "outcome 1 stopped", "outcome 2 stopped", "loop ended",
                                   "run ended"}));
    EXPECT_TRUE(ended->stopRequested);
    EXPECT_EQ(ended->stopped, 2);
    EXPECT_EQ(ended->converted, 0);
    EXPECT_FALSE(controller.running());
}

TEST_F(RunControllerTest, NoSecondStartUntilTheWorkerHasEndedAndAThrowingWorkerStillEndsTheRun) {
    ManualResetEvent release;
    std::atomic<int> runs{0};
    RunController controller(settings, window(), [&](ConversionRun& run) {
        ++runs;
        run.host.endOfRun();
        // The office phase: the window is idle, the worker still busy.
        release.waitFor(std::chrono::seconds(20));
        if (runs == 2) throw std::runtime_error("worker failed");
        return 0;
    });
    record(controller);
    ASSERT_EQ(controller.start({{"/a.pdf", 1}}), RunController::Start::Started);
    ASSERT_TRUE(test::waitUntil([&] { return events.contains("loop ended"); }));
    EXPECT_FALSE(controller.converting());
    EXPECT_TRUE(controller.running());
    EXPECT_EQ(controller.start({{"/b.pdf", 2}}), RunController::Start::StillFinishing);
    release.set();
    ASSERT_TRUE(test::waitUntil([&] { return ended.has_value(); }));
    EXPECT_EQ(runs, 1);

    // The next run's worker throws after its file loop: the run ends all the same.
    events.clear();
    ended.reset();
    ASSERT_EQ(controller.start({{"/b.pdf", 2}}), RunController::Start::Started);
    ASSERT_TRUE(test::waitUntil([&] { return ended.has_value(); }));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(events.back(), "run ended");
    EXPECT_FALSE(controller.running());
}

TEST_F(RunControllerTest, GoingAwayDuringARunStopsTheWorkerAndWaitsForIt) {
    std::atomic<bool> sawStop{false};
    std::atomic<bool> returned{false};
    std::atomic<bool> progressStarted{false};
    std::string ownerAfter = "unset";
    auto controller = std::make_unique<RunController>(settings, window(), [&](ConversionRun& run) {
        progressStarted = true;
        sawStop = waitForStop(run);
        // Nothing reaches the window any more: the settings are the last copy, no passwords.
        run.host.showFileProgress(10, "after");
        ownerAfter = run.host.rowPasswords(1).owner;
        returned = true;
        return 0;
    });
    record(*controller);
    ASSERT_EQ(controller->start({{"/a.pdf", 1}}), RunController::Start::Started);
    ASSERT_TRUE(test::waitUntil([&] { return progressStarted.load(); }));
    controller.reset();
    EXPECT_TRUE(sawStop);
    EXPECT_TRUE(returned);
    EXPECT_EQ(ownerAfter, "");
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.isEmpty());
}

TEST(RunTally, CountsEachResultUnderItsKind) {
    const FileResult results[] = {FileResult::Converted,  FileResult::NotOpened,  FileResult::EmptyPageRange,
                                  FileResult::SameOutput, FileResult::NotReached, FileResult::Stopped,
                                  FileResult::WriterFailed, FileResult::OfficeFailed};
    std::vector<FileReport> reports;
    for (FileResult result : results) {
        FileReport report;
        report.result = result;
        reports.push_back(report);
    }
    const RunTally tally = tallyOf(reports);
    EXPECT_EQ(tally.files, 8);
    EXPECT_EQ(tally.converted, 1);
    EXPECT_EQ(tally.skipped, 4);
    EXPECT_EQ(tally.stopped, 1);
    EXPECT_EQ(tally.failed, 2);
}

}  // namespace
}  // namespace quillmark
