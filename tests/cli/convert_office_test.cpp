// The main job end to end: an encrypted multi-page PDF through quillmark-cli convert, the
// companion writer and LibreOffice, read back as text through LibreOffice.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_info.h"
#include "platform/process_runner.h"
#include "tests/cli/cli_run.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

TEST(ConvertWithOffice, EncryptedMultiPagePdfBecomesADocHoldingItsWords) {
    test::TempDir dir;
    const std::vector<std::string> words = {"Quarterly", "harvest", "Lighthouse", "meridian"};
    test::PdfBuilder pdf;
    int font = pdf.addStandardFont("Helvetica");
    for (const auto& word : words) {
        test::PdfPage page;
        page.fonts = {{"F1", font}};
        page.content = "BT /F1 20 Tf 72 700 Td (" + word + " page) Tj ET";
        pdf.addPage(page);
    }
    std::string plain = dir.file("plain.pdf");
    pdf.write(plain);
    std::filesystem::create_directory(dir.file("in folder"));
    std::string locked = dir.file("in folder/locked report.pdf");
    ASSERT_TRUE(test::encryptPdf(plain, locked, "reader", "keeper"));
    std::string passwordFile = dir.write("pw.txt", "\nreader\n");
    std::string settings = dir.write("Settings.ini", "");

    test::CliResult result =
        test::runCli(dir, {"convert", "--settings", settings, "--password-file", passwordFile, locked});
    ASSERT_EQ(result.status, 0) << result.err;
    std::string doc = dir.file("in folder/locked report.doc");
    EXPECT_EQ(result.out, doc + "\n");
    ASSERT_TRUE(fileExists(doc));
    EXPECT_FALSE(fileExists(dir.file("in folder/locked report.rtf")));
    EXPECT_FALSE(fileExists(dir.file("in folder/locked report.tmp")));

    // Read the document back through LibreOffice: it renders the ".doc" (text boxes included) to
    // PDF, whose text pdftotext then gives.
    std::string profile = "-env:UserInstallation=file://" + dir.file("readback-profile");
    int status = runProcess({"soffice", profile, "--headless", "--convert-to", "pdf", "--outdir",
                             dir.file("readback"), doc});
    ASSERT_EQ(status, 0);
    std::string rendered = dir.file("readback/locked report.pdf");
    ASSERT_EQ(runProcess({"pdftotext", "-q", rendered, dir.file("readback/text.txt")}), 0);
    std::string text = test::readFile(dir.file("readback/text.txt"));
    for (const auto& word : words) EXPECT_NE(text.find(word), std::string::npos) << word << " in:\n" << text;
}

}  // namespace
}  // namespace quillmark
