// Scanned pages end to end: quillmark-cli converts a scan to a document whose text is the page's
// words, read back through the office suite. Exact mode keeps the scan's look with the words
// beneath it; flowing text replaces the scan with editable paragraphs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/file_info.h"
#include "platform/process_runner.h"
#include "tests/cli/cli_run.h"
#include "tests/support/scan_fixture.h"
#include "tests/support/temp_dir.h"

namespace quillmark {
namespace {

std::string fixtureText() {
    std::string text;
    for (const std::string& line : test::scanFixtureLines()) text += line + "\n";
    return text;
}

// The document rendered to PDF by the office suite, as pdftotext reads it (what a reader can
// select and search), or its editable text as the office suite exports it.
std::string renderedText(const test::TempDir& dir, const std::string& document, const std::string& as) {
    const std::string out = dir.file("readback-" + as);
    std::string profile = "-env:UserInstallation=file://" + dir.file("readback-profile");
    if (runProcess({"soffice", profile, "--headless", "--convert-to", as == "pdf" ? "pdf" : "txt:Text (encoded):UTF8",
                    "--outdir", out, document}) != 0) {
        return {};
    }
    const std::string stem = out + "/" + std::filesystem::path(document).stem().string();
    if (as == "txt") return test::readFile(stem + ".txt");
    if (runProcess({"pdftotext", "-q", stem + ".pdf", stem + ".txt"}) != 0) return {};
    return test::readFile(stem + ".txt");
}

TEST(ConvertScans, ScansBecomeDocumentsWithTheirWords) {
    test::TempDir dir;
    const std::string settings = dir.write("Settings.ini", "");
    const std::string scan = test::writeScannedPdf(dir, "scan", false);
    const std::string layered = test::writeScannedPdf(dir, "layered", true);
    ASSERT_FALSE(scan.empty());
    ASSERT_FALSE(layered.empty());
    const struct Case {
        const char* name;
        std::string source;
        std::vector<std::string> options;
        const char* readAs;
        double least;
        const char* recognised;  // the report's count of recognised pages
    } cases[] = {
        {"recognised, exact", scan, {"--format", "doc"}, "pdf", 0.95, "\"pages_recognised\":1"},
        {"recognised, flowing", scan, {"--format", "docx", "--text-box", "no"}, "txt", 0.95, "\"pages_recognised\":1"},
        {"text layer, exact", layered, {"--format", "doc"}, "pdf", 0.99, "\"pages_recognised\":0"},
        {"text layer, exact, docx", layered, {"--format", "docx"}, "pdf", 0.99, "\"pages_recognised\":0"},
        {"text layer, flowing", layered, {"--format", "odt", "--text-box", "no"}, "txt", 0.99, "\"pages_recognised\":0"},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir.file("run" + std::to_string(++run));
        std::filesystem::create_directories(folder);
        const std::string source = folder + "/page.pdf";
        std::filesystem::copy_file(c.source, source);
        std::vector<std::string> arguments = {"convert", "--settings", settings, "--report", folder + "/report.jsonl"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(source);
        test::CliResult result = test::runCli(dir, arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(test::readFile(folder + "/report.jsonl").find(c.recognised), std::string::npos)
            << test::readFile(folder + "/report.jsonl");
        const std::string document = result.out.substr(0, result.out.find('\n'));
        const std::string text = renderedText(dir, document, c.readAs);
        EXPECT_GE(test::wordF1(fixtureText(), text), c.least) << text;
    }
}

}  // namespace
// A photo-only page is no scan of text: where text flows, and in text boxes without the scan's
// look, it keeps its picture, and nothing counts as recognised.
TEST(ConvertScans, APhotoKeepsItsPicture) {
    test::TempDir dir;
    const std::string settings = dir.write("Settings.ini", "");
    const std::string photo = test::writePhotoPdf(dir, "photo");
    const struct {
        const char* name;
        std::vector<std::string> options;
    } cases[] = {
        {"flowing", {"--text-box", "no"}},
        {"text boxes, scan look off", {"--text-box", "yes", "--keep-scans", "no"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"convert", "--settings", settings, "--format", "rtf", "--ocr", "yes",
                                               "--report", dir.file("report.jsonl")};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(photo);
        test::CliResult result = test::runCli(dir, arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(test::readFile(dir.file("photo.rtf")).find("{\\pict"), std::string::npos) << "the picture is gone";
        EXPECT_NE(test::readFile(dir.file("report.jsonl")).find("\"pages_recognised\":0"), std::string::npos)
            << test::readFile(dir.file("report.jsonl"));
        EXPECT_EQ(result.err.find("Text recognised"), std::string::npos) << result.err;
    }
}

}  // namespace quillmark
