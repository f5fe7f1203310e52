// The main window on a real X display (run under Xvfb): a finished run of the real worker with one
// file converted, one skipped (its password is missing) and one failed (the office suite could not
// save it), at the window's default size. The screen's own pixels are read back: each row's mark
// must be there, whole, and the three outcomes must differ inside their rows. The screenshot is
// kept as finished-run.png in QUILLMARK_SCREENSHOT_DIR (or the working folder) to be looked at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <filesystem>
#include <fstream>

#include "app/commands.h"
#include "app/converter_app.h"
#include "app/main_window.h"
#include "settings/output_format.h"
#include "tests/app/desktop_test_support.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/temp_dir.h"
#include "ui/grid.h"

namespace quillmark {
namespace {

TEST(DesktopScreenshot, AFinishedRunShowsConvertedSkippedAndFailedRowsApart) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
    test::TempDir temp;
    const std::string plain = test::singlePagePdf("BT /F1 12 Tf 72 700 Td (Hello) Tj ET");
    const std::string converted = temp.write("annual report.pdf", plain);
    const std::string locked = temp.file("locked.pdf");
    ASSERT_TRUE(test::encryptPdf(temp.write("clear.pdf", plain), locked, "user", "owner"));
    std::filesystem::remove(temp.file("clear.pdf"));
    const std::string broken = temp.write("broken invoice.pdf", plain);

    ConverterApp app(temp.path() + "/");
    test::FakeWorker unused;
    test::RecordedServices recorded;
    FileListForm::Services services = recorded.services(unused);
    services.conversion = nullptr;  // the real worker
    // The office phase: the first document is saved, the office suite cannot convert the other.
    services.conversionServices.finishInWord = [](const std::vector<OfficeJob>& jobs,
                                                  std::vector<OfficeFileResult>& results, const ManualResetEvent&,
                                                  std::string&) {
        for (const OfficeJob& job : jobs) {
            OfficeFileResult result{job.rtfPath, job.docPath, OfficeFileResult::Converted, {}};
            if (job.docPath.find("broken") != std::string::npos) {
                result.outcome = OfficeFileResult::ConversionFailed;
                result.detail = "the office suite could not read the file";
            } else {
                std::ofstream(job.docPath) << "document";
            }
            results.push_back(result);
        }
        return true;
    };
    services.conversionServices.shellOpen = [&](const std::string& path) { recorded.opened.push_back(path); };
    services.conversionServices.shellExplore = [&](const std::string& folder) { recorded.explored.push_back(folder); };

    MainWindow window(app, services);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    FileListForm& form = window.fileListForm();
    for (const std::string& path : {converted, locked, broken}) ASSERT_TRUE(form.addFile(path));
    form.runCommand(kCmdStartConvert);
    ASSERT_TRUE(test::runToEnd(form));

    ui::Grid& grid = form.grid();
    const char* expected[] = {"Converted: ", "Skipped: ", "Failed: "};
    for (int row = 0; row < 3; ++row) {
        ASSERT_TRUE(grid.cellToolTip(row, 1).startsWith(expected[row])) << grid.cellToolTip(row, 1).toStdString();
    }
    grid.clearSelection();
    grid.setCurrentItem(nullptr);
    // Let the X server draw what the window painted.
    QTest::qWait(300);

    const QImage screen = window.screen()->grabWindow(window.winId()).toImage();
    const QString folder = qEnvironmentVariable("QUILLMARK_SCREENSHOT_DIR", QDir::currentPath());
    QDir().mkpath(folder);
    EXPECT_TRUE(screen.save(folder + "/finished-run.png"));
    EXPECT_EQ(screen.size(), window.size());

    std::vector<QImage> marks;
    for (int row = 0; row < 3; ++row) {
        const QRect cell = grid.visualRect(grid.model()->index(row, 1));
        const QRect inWindow(grid.viewport()->mapTo(&window, cell.topLeft()), cell.size());
        ASSERT_TRUE(QRect(QPoint(0, 0), screen.size()).contains(inWindow)) << row;
        marks.push_back(test::markArea(screen, inWindow));
        // A mark of some 16 by 16 pixels, not a sliver.
        EXPECT_GE(test::pixelsNotWhite(marks.back()), 120) << row;
    }
    EXPECT_GE(test::pixelsDiffering(marks[0], marks[1]), 60);
    EXPECT_GE(test::pixelsDiffering(marks[0], marks[2]), 60);
    EXPECT_GE(test::pixelsDiffering(marks[1], marks[2]), 60);
    EXPECT_TRUE(form.summaryBox()->toPlainText().startsWith("Convert finished: 1 of 3 files converted, 1 failed, 1 skipped."))
        << form.summaryBox()->toPlainText().toStdString();
}

}  // namespace
}  // namespace quillmark
