#include "batch/conversion_worker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "output/record_file.h"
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
    std::vector<int> passwordRows;
    std::function<void(const std::string&)> onPage;  // called with each page text

    RowPasswords rowPasswords(int row) override {
        passwordRows.push_back(row);
        auto found = passwords.find(row);
        return found == passwords.end() ? RowPasswords{} : found->second;
    }
    void showFileProgress(int position, const std::string& text) override {
        events.push_back("file " + std::to_string(position) + " " + text);
    }
    void showPageProgress(int position, const std::string& text) override {
        events.push_back("page " + std::to_string(position) + " " + text);
        if (onPage) onPage(text);
    }
    void showRunMessage(const std::string& text) override { events.push_back("message " + text); }
    void endOfRun() override { events.push_back("endOfRun"); }
    std::int64_t writerWindow() override { return 4711; }
    ConvertSettings currentSettings() override { return settings; }

    std::vector<std::string> only(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : events) {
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
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    pdf.write(path);
    return path;
}

// A run over real files with the worker's outside calls replaced by recorders. The companion
// writer stand-in reads the record file back, so every test also checks that file page by page.
struct Harness {
    test::TempDir dir;
    RecordingHost host;
    ManualResetEvent stopEvent;
    bool officeStarts = true;
    std::vector<std::vector<std::string>> officeCalls;
    std::vector<std::string> opened, explored;
    std::map<std::string, int> recordPages;  // RTF path -> pages the record file held
    std::map<std::string, std::vector<std::int32_t>> pageWidths;  // RTF path -> width of each page
    // RTF path -> for each page "boxed" (text in text boxes), "flowing" or "no text".
    std::map<std::string, std::vector<std::string>> pageText;
    std::map<std::string, std::int64_t> windows;
    std::vector<FileReport> reports;

    ConversionRun run(std::vector<ConversionEntry> entries) {
        ConversionRun r{host, std::move(entries), stopEvent, {}, {}};
        r.services.finishInWord = [this](const std::vector<std::string>& files) {
            officeCalls.push_back(files);
            return officeStarts;
        };
        r.services.shellOpen = [this](const std::string& p) { opened.push_back(p); };
        r.services.shellExplore = [this](const std::string& p) { explored.push_back(p); };
        r.services.runCompanionWriter = [this](const std::string& record, const std::string& rtf, std::int64_t window) {
            std::string error;
            std::unique_ptr<WriterPage> chain = readRecordFile(record, &error);
            EXPECT_EQ(error, "") << record;
            int pages = 0;
            for (const WriterPage* p = chain.get(); p; p = p->next.get()) {
                ++pages;
                pageWidths[rtf].push_back(p->width);
                std::string text = "no text";
                for (const WriterRecord& record : p->records) {
                    if (const WriterTextBlock* block = record.textBlock()) {
                        text = block->flags & kTextInTextBox ? "boxed" : "flowing";
                    }
                }
                pageText[rtf].push_back(text);
            }
            recordPages[rtf] = pages;
            windows[rtf] = window;
            std::remove(record.c_str());
            std::ofstream(rtf) << "{\\rtf1 }";
            return 0;
        };
        r.services.programDirectory = dir.path();
        r.services.fileFinished = [this](const FileReport& report) { reports.push_back(report); };
        return r;
    }

    int convert(std::vector<ConversionEntry> entries) {
        ConversionRun r = run(std::move(entries));
        int status = conversionWorker(r);
        produced = r.producedFiles;
        return status;
    }
    std::vector<std::string> produced;
};

TEST(ConversionWorker, ProgressTextsOfPagesAndFiles) {
    Harness h;
    std::string three = writePdf(h.dir, "three.pdf", 3);
    std::string two = writePdf(h.dir, "two.pdf", 2);

    EXPECT_EQ(h.convert({{three, 1}}), 0);
    EXPECT_EQ(h.host.only("page "), (std::vector<std::string>{"33 Page 1 of 3, 33%", "66 Page 2 of 3, 66%",
                                                               "100 Page 3 of 3, 100%", "0 Convert finished."}));
    EXPECT_EQ(h.host.only("file "), (std::vector<std::string>{"100 File 1 of 1, 100%", "100 File 1 of 1, 100%",
                                                               "100 File 1 of 1, 100%", "0 Convert finished."}));
    EXPECT_EQ(h.recordPages[h.dir.file("three.rtf")], 3);
    EXPECT_EQ(h.windows[h.dir.file("three.rtf")], 4711);

    Harness second;
    three = writePdf(second.dir, "three.pdf", 3);
    two = writePdf(second.dir, "two.pdf", 2);
    second.convert({{three, 1}, {two, 2}});
    std::vector<std::string> expected = {"file 50 File 1 of 2, 50%", "page 33 Page 1 of 3, 33%",
                                         "file 50 File 1 of 2, 50%", "page 66 Page 2 of 3, 66%",
                                         "file 50 File 1 of 2, 50%", "page 100 Page 3 of 3, 100%",
                                         "file 100 File 2 of 2, 100%", "page 50 Page 1 of 2, 50%",
                                         "file 100 File 2 of 2, 100%", "page 100 Page 2 of 2, 100%",
                                         "endOfRun", "page 0 Convert finished.", "file 0 Convert finished."};
    EXPECT_EQ(second.host.events, expected);
    EXPECT_EQ(second.produced, (std::vector<std::string>{second.dir.file("three.rtf"), second.dir.file("two.rtf")}));
    EXPECT_EQ(second.officeCalls, std::vector<std::vector<std::string>>{second.produced});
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
        for (const auto& e : h.host.only("page ")) texts.push_back(e.substr(e.find(' ') + 1));
        texts.resize(texts.size() - 1);  // "Convert finished."
        EXPECT_EQ(texts, c.pageTexts) << c.startPage << ".." << c.endPage;
        EXPECT_EQ(h.recordPages[h.dir.file("doc.rtf")], static_cast<int>(c.pageTexts.size()));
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
    ConversionRun run = h.run({{first, 1}, {second, 2}});
    run.services.fileFinished = [&](const FileReport&) {
        h.host.settings.pageRange = 1;
        h.host.settings.startPage = 2;
        h.host.settings.endPage = 2;
        h.host.settings.pageZoom = 200;
    };
    conversionWorker(run);

    const std::string firstRtf = h.dir.file("first.rtf"), secondRtf = h.dir.file("second.rtf");
    EXPECT_EQ(h.pageText[firstRtf], (std::vector<std::string>{"boxed", "boxed", "flowing"}));
    EXPECT_EQ(h.pageText[secondRtf], std::vector<std::string>{"flowing"});
    EXPECT_EQ(h.host.only("page ").at(3), "100 Page 2 of 1, 100%");  // the second file's range
    ASSERT_EQ(h.pageWidths[firstRtf].size(), 3u);
    ASSERT_EQ(h.pageWidths[secondRtf].size(), 1u);
    EXPECT_NEAR(h.pageWidths[secondRtf][0], 2 * h.pageWidths[firstRtf][0], 2);  // twice the zoom
}

TEST(ConversionWorker, RangeStartingPastTheEndEndsTheRunWithTheMessage) {
    Harness h;
    std::string before = writePdf(h.dir, "before.pdf", 9);
    std::string five = writePdf(h.dir, "five.pdf", 5);
    std::string after = writePdf(h.dir, "after.pdf", 9);
    h.host.settings.pageRange = 1;
    h.host.settings.startPage = 8;
    h.host.settings.endPage = 9;
    h.convert({{before, 1}, {five, 2}, {after, 3}});

    EXPECT_EQ(h.host.only("message "),
              std::vector<std::string>{"The '" + five +
                                       "' file only contain 5 pages, please correct the page range in the setting "
                                       "dialog and try again."});
    EXPECT_EQ(h.host.events.back(), "endOfRun");
    EXPECT_EQ(std::count(h.host.events.begin(), h.host.events.end(), "endOfRun"), 1);
    EXPECT_EQ(h.host.passwordRows, (std::vector<int>{1, 2}));  // the third file is never reached
    EXPECT_TRUE(fileExists(h.dir.file("before.rtf")));        // stays an RTF file: no office phase
    EXPECT_FALSE(fileExists(h.dir.file("five.tmp")));
    EXPECT_FALSE(fileExists(h.dir.file("after.rtf")));
    EXPECT_TRUE(h.officeCalls.empty());
    EXPECT_TRUE(h.opened.empty() && h.explored.empty());
}

TEST(ConversionWorker, EachRowOpensWithItsOwnPasswordsAndAWrongOneIsSkippedSilently) {
    Harness h;
    std::string plain = writePdf(h.dir, "plain.pdf", 2);
    std::string one = h.dir.file("one.pdf");
    std::string three = h.dir.file("three.pdf");
    ASSERT_TRUE(test::encryptPdf(plain, one, "user-one", "owner-one"));
    ASSERT_TRUE(test::encryptPdf(plain, three, "user-three", "owner-three", 128));
    h.host.passwords[1] = {"", "user-one"};
    h.host.passwords[2] = {"owner-one", "user-one"};  // belongs to a row that is not in the run
    h.host.passwords[3] = {"owner-three", ""};
    h.convert({{one, 1}, {three, 3}});
    EXPECT_EQ(h.host.passwordRows, (std::vector<int>{1, 3}));
    EXPECT_EQ(h.produced, (std::vector<std::string>{h.dir.file("one.rtf"), h.dir.file("three.rtf")}));
    EXPECT_EQ(h.recordPages[h.dir.file("three.rtf")], 2);

    // Wrong password, the only file of the run: nothing shown, produced, finished or opened.
    Harness wrong;
    std::string locked = wrong.dir.file("locked.pdf");
    ASSERT_TRUE(test::encryptPdf(writePdf(wrong.dir, "src.pdf", 1), locked, "right", "owner"));
    wrong.host.passwords[1] = {"", "wrong"};
    wrong.convert({{locked, 1}});
    EXPECT_EQ(wrong.host.events, std::vector<std::string>{"endOfRun"});
    EXPECT_TRUE(wrong.produced.empty());
    EXPECT_TRUE(wrong.officeCalls.empty());
    EXPECT_TRUE(wrong.opened.empty() && wrong.explored.empty());
    ASSERT_EQ(wrong.reports.size(), 1u);
    EXPECT_EQ(wrong.reports[0].result, FileResult::NotOpened);
}

TEST(ConversionWorker, StopRequests) {
    // Between two files: the first file's RTF stays, the second never starts, no office phase.
    Harness between;
    std::string a = writePdf(between.dir, "a.pdf", 2);
    std::string b = writePdf(between.dir, "b.pdf", 2);
    ConversionRun run = between.run({{a, 1}, {b, 2}});
    run.services.fileFinished = [&](const FileReport&) { between.stopEvent.set(); };
    conversionWorker(run);
    EXPECT_EQ(run.producedFiles, std::vector<std::string>{between.dir.file("a.rtf")});
    EXPECT_TRUE(fileExists(between.dir.file("a.rtf")));
    EXPECT_FALSE(fileExists(between.dir.file("b.rtf")));
    EXPECT_EQ(between.host.passwordRows, std::vector<int>{1});
    EXPECT_TRUE(between.officeCalls.empty());
    EXPECT_EQ(std::count(between.host.events.begin(), between.host.events.end(), "endOfRun"), 0);

    // In the middle of a file: nothing is written for it, not even a partial record file.
    Harness within;
    std::string big = writePdf(within.dir, "big.pdf", 6);
    within.host.onPage = [&](const std::string& text) {
        if (text.rfind("Page 3 of", 0) == 0) within.stopEvent.set();
    };
    within.convert({{big, 1}});
    EXPECT_EQ(within.host.only("page ").size(), 3u);
    EXPECT_FALSE(fileExists(within.dir.file("big.tmp")));
    EXPECT_FALSE(fileExists(within.dir.file("big.rtf")));
    EXPECT_TRUE(within.recordPages.empty());
    ASSERT_EQ(within.reports.size(), 1u);
    EXPECT_EQ(within.reports[0].result, FileResult::Stopped);
    EXPECT_TRUE(within.officeCalls.empty());
}

TEST(ConversionWorker, OutputNamesKeepAllButTheLastExtension) {
    Harness h;
    std::string dotted = writePdf(h.dir, "my.report.v2.PDF", 1);
    h.convert({{dotted, 1}});
    EXPECT_EQ(h.produced, std::vector<std::string>{h.dir.file("my.report.v2.rtf")});
    EXPECT_FALSE(fileExists(h.dir.file("my.report.v2.tmp")));
    EXPECT_EQ(h.opened, std::vector<std::string>{h.dir.file("my.report.v2.doc")});
}

TEST(ConversionWorker, AFileOfTheUsersUnderTheRecordFileNameIsKept) {
    Harness h;
    std::string pdf = writePdf(h.dir, "notes.pdf", 2);
    h.dir.write("notes.tmp", "my own notes");
    h.convert({{pdf, 1}});
    EXPECT_EQ(h.produced, std::vector<std::string>{h.dir.file("notes.rtf")});
    EXPECT_EQ(test::readFile(h.dir.file("notes.tmp")), "my own notes");
    EXPECT_FALSE(fileExists(h.dir.file("notes~1.tmp"))) << "record file left behind";
}

TEST(ConversionWorker, LeftoverOutlinesFileIsRemovedAfterTheFileLoop) {
    Harness h;
    std::string outlines = h.dir.write("outlines.txt", "left over");
    std::string locked = h.dir.file("locked.pdf");
    ASSERT_TRUE(test::encryptPdf(writePdf(h.dir, "src.pdf", 1), locked, "right", "owner"));
    h.convert({{locked, 1}});  // even a run that produced nothing
    EXPECT_FALSE(fileExists(outlines));
}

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
                ASSERT_TRUE(test::encryptPdf(path, path + ".locked", "pw", "owner"));
                std::filesystem::rename(path + ".locked", path);
            }
            entries.push_back({path, i});
        }
        h.convert(entries);
        auto relative = [&](std::vector<std::string> paths) {
            for (auto& p : paths) p = p.substr(h.dir.path().size() + 1);
            return paths;
        };
        std::vector<std::string> expectOpened, expectExplored;
        for (const auto& name : c.opened) expectOpened.push_back("sub/" + name);
        for (const auto& name : c.explored) expectExplored.push_back(name);
        EXPECT_EQ(relative(h.opened), expectOpened) << c.name;
        EXPECT_EQ(relative(h.explored), expectExplored) << c.name;
        bool finished = std::find(h.host.events.begin(), h.host.events.end(), "page 0 Convert finished.") !=
                        h.host.events.end();
        EXPECT_EQ(finished, c.officeStarts) << c.name;
    }
}

TEST(ConversionWorker, RecordFileThatCannotBeCreatedFailsThatFileOnly) {
    Harness h;
    std::string a = writePdf(h.dir, "a.pdf", 1);
    std::string b = writePdf(h.dir, "b.pdf", 1);
    // Every name the record file may take is taken (by folders).
    std::filesystem::create_directory(h.dir.file("a.tmp"));
    for (int n = 1; n < 100; ++n) std::filesystem::create_directory(h.dir.file("a~" + std::to_string(n) + ".tmp"));
    h.convert({{a, 1}, {b, 2}});
    EXPECT_EQ(h.produced, std::vector<std::string>{h.dir.file("b.rtf")});
    ASSERT_EQ(h.reports.size(), 2u);
    EXPECT_EQ(h.reports[0].result, FileResult::WriterFailed);
    EXPECT_EQ(h.reports[1].result, FileResult::Converted);
}

TEST(ConversionWorker, CompanionWriterOutcomes) {
    // A writer that leaves no RTF file: the file failed and is not handed to the office phase.
    Harness failing;
    std::string a = writePdf(failing.dir, "a.pdf", 1);
    ConversionRun run = failing.run({{a, 1}});
    run.services.runCompanionWriter = [](const std::string& record, const std::string&, std::int64_t) {
        std::remove(record.c_str());
        return 3;
    };
    conversionWorker(run);
    EXPECT_TRUE(run.producedFiles.empty());
    EXPECT_TRUE(failing.officeCalls.empty());
    ASSERT_EQ(failing.reports.size(), 1u);
    EXPECT_EQ(failing.reports[0].result, FileResult::WriterFailed);

    // Ctrl+C reaches the writer too: it ends early with a partial RTF file, which must not stay.
    Harness interrupted;
    std::string b = writePdf(interrupted.dir, "b.pdf", 1);
    std::string c = writePdf(interrupted.dir, "c.pdf", 1);
    ConversionRun second = interrupted.run({{b, 1}, {c, 2}});
    second.services.runCompanionWriter = [&](const std::string& record, const std::string& rtf, std::int64_t) {
        std::remove(record.c_str());
        std::ofstream(rtf) << "{\\rtf1 half";
        interrupted.stopEvent.set();
        return 130;
    };
    conversionWorker(second);
    EXPECT_FALSE(fileExists(interrupted.dir.file("b.rtf")));
    EXPECT_FALSE(fileExists(interrupted.dir.file("b.tmp")));
    EXPECT_FALSE(fileExists(interrupted.dir.file("c.rtf")));
    EXPECT_TRUE(second.producedFiles.empty());
    ASSERT_EQ(interrupted.reports.size(), 1u);
    EXPECT_EQ(interrupted.reports[0].result, FileResult::Stopped);

    // An RTF file of an earlier run is replaced, never taken for this run's result.
    Harness stale;
    std::string d = writePdf(stale.dir, "d.pdf", 1);
    stale.dir.write("d.rtf", "old");
    ConversionRun third = stale.run({{d, 1}});
    third.services.runCompanionWriter = [](const std::string& record, const std::string&, std::int64_t) {
        std::remove(record.c_str());
        return -1;  // the writer could not be started
    };
    conversionWorker(third);
    EXPECT_TRUE(third.producedFiles.empty());
    EXPECT_FALSE(fileExists(stale.dir.file("d.rtf")));
}

TEST(ConversionWorker, EmptyRunOnlyReturnsToIdle) {
    Harness h;
    h.convert({});
    EXPECT_EQ(h.host.events, std::vector<std::string>{"endOfRun"});
    EXPECT_TRUE(h.officeCalls.empty());
}

}  // namespace
}  // namespace quillmark
