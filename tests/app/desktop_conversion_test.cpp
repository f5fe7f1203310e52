// The file list form driving the real conversion worker: the ticked rows are converted with the
// passwords typed in their own rows, and each RTF file lands beside its PDF. The office phase is
// replaced by a recorder that reports the office suite as missing, so the RTF files are kept as
// the result, and every row of the run shows what became of its file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTextEdit>
#include <filesystem>

#include "app/commands.h"
#include "app/file_list_form.h"
#include "settings/output_format.h"
#include "tests/app/desktop_test_support.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/temp_dir.h"
#include "ui/grid.h"
#include "ui/text_progress_bar.h"

namespace quillmark {
namespace {

namespace fs = std::filesystem;

TEST(DesktopConversion, TickedRowsBecomeRtfFilesBesideTheirPdfsUsingTheirOwnPasswords) {
    test::TempDir temp;
    const std::string plain = test::singlePagePdf("BT /F1 12 Tf 72 700 Td (Hello) Tj ET");
    const std::vector<std::string> paths = {temp.write("a.pdf", plain), temp.write("b.pdf", plain),
                                            temp.file("c.pdf"), temp.file("d.pdf")};
    const std::string clear = temp.write("clear.pdf", plain);
    ASSERT_TRUE(test::encryptPdf(clear, paths[2], "Üser-3", "owner-3"));
    ASSERT_TRUE(test::encryptPdf(clear, paths[3], "user-4", "owner-4"));

    ConvertSettings settings;
    test::FakeWorker unused;
    test::RecordedServices recorded;
    FileListForm::Services services = recorded.services(unused);
    services.conversion = nullptr;  // the real worker
    std::vector<std::string> handedToOffice;
    services.conversionServices.finishInWord = [&](const std::vector<OfficeJob>& jobs, std::vector<OfficeFileResult>&,
                                                   const ManualResetEvent&, std::string& startError) {
        for (const OfficeJob& job : jobs) handedToOffice.push_back(job.docPath);
        startError = "not installed";
        return false;
    };
    services.conversionServices.shellOpen = [&](const std::string& path) { recorded.opened.push_back(path); };
    services.conversionServices.shellExplore = [&](const std::string& folder) {
        recorded.explored.push_back(folder);
    };
    FileListForm form(settings, services);
    for (const std::string& path : paths) ASSERT_TRUE(form.addFile(path));
    ui::Grid& grid = form.grid();
    grid.setChecked(1, 0, false);
    grid.setCellText(1, 5, "wrong row");
    grid.setCellText(2, 5, QString::fromUtf8("Üser-3"));

    form.runCommand(kCmdStartConvert);
    ASSERT_TRUE(test::runToEnd(form));

    EXPECT_EQ(handedToOffice, (std::vector<std::string>{temp.file("a.doc"), temp.file("c.doc")}));
    const std::vector<std::string> expected = {temp.file("a.rtf"), temp.file("c.rtf")};
    EXPECT_TRUE(fs::is_regular_file(expected[0]));
    EXPECT_TRUE(fs::is_regular_file(expected[1]));
    EXPECT_GT(fs::file_size(expected[1]), 0u);
    EXPECT_FALSE(fs::exists(temp.file("b.rtf")));
    EXPECT_EQ(test::namesIn(temp.path()),
              (std::vector<std::string>{"a.pdf", "a.rtf", "b.pdf", "c.pdf", "c.rtf", "clear.pdf", "d.pdf"}));
    // Without the office suite, two results: the folder of the first file is explored.
    EXPECT_EQ(recorded.explored, std::vector<std::string>{temp.path() + "/"});
    EXPECT_EQ(form.fileProgress().text(), "Convert finished: 0 of 3 files converted.");
    EXPECT_EQ(form.pageProgress().text(), "Convert finished: 0 of 3 files converted.");

    // Each row of the run says what became of its file; the unticked row says nothing.
    QApplication::processEvents();
    // The mark is in the name cell; the tooltip's first line says what became of the file.
    EXPECT_TRUE(grid.cellHasBadge(0, 1));
    EXPECT_TRUE(grid.cellToolTip(0, 1).startsWith("Failed: the office suite could not be started (not installed)"))
        << grid.cellToolTip(0, 1).toStdString();
    EXPECT_TRUE(grid.cellToolTip(0, 1).contains(QString::fromStdString(expected[0])));
    EXPECT_FALSE(grid.cellHasBadge(1, 1));
    EXPECT_TRUE(grid.cellHasBadge(2, 1));
    EXPECT_TRUE(grid.cellHasBadge(3, 1));
    EXPECT_EQ(grid.cellToolTip(3, 1).section('\n', 0, 0).toStdString(),
              "Skipped: cannot be opened: a wrong or missing password");
    EXPECT_FALSE(form.converting());
    EXPECT_FALSE(form.workerRunning());
    EXPECT_TRUE(recorded.messages.isEmpty());
}

// A run of several files in the desktop program goes to worker processes (one per core): each row's
// password reaches its worker, every row shows its outcome, and the run ends as in one process.
TEST(DesktopConversion, SeveralFilesAreConvertedByWorkerProcessesWithTheirRowsPasswords) {
    test::TempDir temp;
    const std::string plain = test::singlePagePdf("BT /F1 12 Tf 72 700 Td (Hello) Tj ET");
    const std::vector<std::string> paths = {temp.write("a.pdf", plain), temp.file("b.pdf"), temp.file("c.pdf"),
                                            temp.write("d.pdf", plain)};
    const std::string clear = temp.write("clear.pdf", plain);
    ASSERT_TRUE(test::encryptPdf(clear, paths[1], "user-2", "owner-2"));
    ASSERT_TRUE(test::encryptPdf(clear, paths[2], "user-3", "owner-3"));

    ConvertSettings settings;
    settings.outputFormat = static_cast<int>(OutputFormat::Rtf);  // no office suite needed
    test::FakeWorker unused;
    test::RecordedServices recorded;
    FileListForm::Services services = recorded.services(unused);
    services.conversion = nullptr;  // the real worker, and with it the worker processes
    services.conversionServices.shellOpen = [&](const std::string& path) { recorded.opened.push_back(path); };
    services.conversionServices.shellExplore = [&](const std::string& folder) {
        recorded.explored.push_back(folder);
    };
    FileListForm form(settings, services);
    for (const std::string& path : paths) ASSERT_TRUE(form.addFile(path));
    ui::Grid& grid = form.grid();
    grid.setCellText(1, 5, "user-2");
    grid.setCellText(2, 5, "wrong");

    form.runCommand(kCmdStartConvert);
    ASSERT_TRUE(test::runToEnd(form));

    EXPECT_EQ(test::namesIn(temp.path()), (std::vector<std::string>{"a.pdf", "a.rtf", "b.pdf", "b.rtf", "c.pdf",
                                                                     "clear.pdf", "d.pdf", "d.rtf"}));
    EXPECT_NE(test::readFile(temp.file("b.rtf")).find("Hello"), std::string::npos);
    EXPECT_EQ(recorded.explored, std::vector<std::string>{temp.path() + "/"});
    EXPECT_EQ(form.fileProgress().text(), "Convert finished: 3 of 4 files converted.");
    QApplication::processEvents();
    for (int row : {0, 1, 3}) {
        EXPECT_TRUE(grid.cellToolTip(row, 1).startsWith("Converted")) << row << ": " << grid.cellToolTip(row, 1).toStdString();
    }
    EXPECT_EQ(grid.cellToolTip(2, 1).section('\n', 0, 0).toStdString(),
              "Skipped: cannot be opened: a wrong or missing password");
    EXPECT_FALSE(form.workerRunning());
    EXPECT_TRUE(recorded.messages.isEmpty());
}

}  // namespace
}  // namespace quillmark
