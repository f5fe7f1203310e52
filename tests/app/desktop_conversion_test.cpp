// The file list form driving the real conversion worker: the ticked rows are converted with the
// passwords typed in their own rows, and each RTF file lands beside its PDF. The office phase is
// replaced by a recorder that reports the office suite as missing, so the RTF files are the result.

#include <gtest/gtest.h>

#include <QTextEdit>
#include <filesystem>

#include "app/commands.h"
#include "app/file_list_form.h"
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
                                            temp.file("c.pdf")};
    const std::string clear = temp.write("clear.pdf", plain);
    ASSERT_TRUE(test::encryptPdf(clear, paths[2], "Üser-3", "owner-3"));

    ConvertSettings settings;
    test::FakeWorker unused;
    test::RecordedServices recorded;
    FileListForm::Services services = recorded.services(unused);
    services.conversion = nullptr;  // the real worker
    std::vector<std::string> handedToOffice;
    services.conversionServices.finishInWord = [&](const std::vector<std::string>& produced) {
        handedToOffice = produced;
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

    const std::vector<std::string> expected = {temp.file("a.rtf"), temp.file("c.rtf")};
    EXPECT_EQ(handedToOffice, expected);
    EXPECT_TRUE(fs::is_regular_file(expected[0]));
    EXPECT_TRUE(fs::is_regular_file(expected[1]));
    EXPECT_GT(fs::file_size(expected[1]), 0u);
    EXPECT_FALSE(fs::exists(temp.file("b.rtf")));
    EXPECT_FALSE(fs::exists(temp.file("a.tmp")));
    EXPECT_FALSE(fs::exists(temp.file("c.tmp")));
    // Without the office suite, two results: the folder of the first file is explored.
    EXPECT_EQ(recorded.explored, std::vector<std::string>{temp.path() + "/"});
    EXPECT_EQ(form.fileProgress().text(), "File 2 of 2, 100%");
    EXPECT_EQ(form.pageProgress().text(), "Page 1 of 1, 100%");
    EXPECT_FALSE(form.converting());
    EXPECT_FALSE(form.workerRunning());
    EXPECT_TRUE(recorded.messages.isEmpty());
}

}  // namespace
}  // namespace quillmark
